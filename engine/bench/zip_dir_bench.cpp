// Packing throughput, in bytes of input: a 64 MiB chart folder (a 60 MiB music file of
// incompressible data, as encoded audio is, and small chart-like text files in a few
// folders) packed by zip_dir into a file through the 8 KiB buffered writer.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/zip.h"
#include "platform/fd.h"
#include "support/testing/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

struct Folder {
  support::testing::TempDir dir;
  std::uint64_t input = 0;
};

void write(const stdfs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

const Folder& folder() {
  static const Folder* f = [] {
    auto* out = new Folder;
    std::mt19937 rng(5);
    const stdfs::path root = out->dir / "chart";
    stdfs::create_directories(root / "extra" / "deep");
    std::string music(60u << 20, '\0');
    for (char& c : music) c = char(rng());
    write(root / "music.ogg", music);
    out->input += music.size();
    const char* folders[] = {"", "extra/", "extra/deep/"};
    for (int i = 0; out->input < (64u << 20); ++i) {
      std::string text;
      while (text.size() < 8192 + rng() % 16384)
        text += "{\"startTime\":[" + std::to_string(rng() % 500) +
                ",0,1],\"value\":" + std::to_string(rng()) + "},";
      write(root / (std::string(folders[i % 3]) + "part" + std::to_string(i) + ".json"), text);
      out->input += text.size();
    }
    return out;
  }();
  return *f;
}

void BM_ZipDirToFile(benchmark::State& state) {
  const Folder& f = folder();
  const stdfs::path target = f.dir / "out.zip";
  for (auto _ : state) {
    ::platform::UniqueFd fd(::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    auto packed = engine::ext::zip_dir_to_file(f.dir / "chart", fd.get());
    if (!packed) state.SkipWithError(packed.error().message().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.input));
}
BENCHMARK(BM_ZipDirToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
