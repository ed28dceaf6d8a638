// Extraction throughput, in bytes written: a 64 MiB chart-pack-like archive of 16 deflated
// 4 MiB entries (music-like data that deflate shrinks a little) and 500 small files in a
// few folders, unpacked into a fresh folder each time.
#include <filesystem>
#include <random>
#include <span>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/fs.h"
#include "engine/testing/zip_writer.h"
#include "engine/unzip.h"
#include "support/testing/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using engine::testing::ZipEntry;

struct Archive {
  std::string bytes;
  // Sum of the entries' uncompressed sizes, which the throughput is based on; the 16 large entries
  // alone give 64 MiB.
  std::uint64_t output = 0;
};

// Built on the first call and kept, so repetitions share one archive; the fixed seed makes its
// contents repeatable.
const Archive& archive() {
  static const Archive a = [] {
    Archive out;
    std::mt19937 rng(11);
    engine::testing::ZipWriter w;
    w.add(ZipEntry{.name = "Pack/", .method = 0});
    for (int i = 0; i < 16; ++i) {
      std::string data(4u << 20, '\0');
      // 96 equally likely values carry about 6.6 bits per byte, so deflate can save roughly 18% by
      // entropy coding alone.
      for (char& c : data) c = char(rng() % 96);
      // Counted before the move below, which leaves `data` unspecified.
      out.output += data.size();
      w.add(ZipEntry{.name = "Pack/song" + std::to_string(i) + ".ogg", .data = std::move(data)});
    }
    for (int i = 0; i < 500; ++i) {
      std::string data;
      // The bound (1024 to 4095) is drawn anew at each check, so sizes lean towards the short end.
      while (data.size() < 1024 + rng() % 3072)
        data += "{\"startTime\":[" + std::to_string(rng() % 500) + ",0,1],\"end\":" + std::to_string(rng()) +
                "},";
      out.output += data.size();
      // File 437 becomes Pack/charts/17/437.json; these folders have no entries of their own.
      w.add(ZipEntry{.name = "Pack/charts/" + std::to_string(i % 20) + "/" + std::to_string(i) + ".json",
                     .data = std::move(data)});
    }
    out.bytes = w.finish();
    return out;
  }();
  return a;
}

void BM_UnzipInto(benchmark::State& state) {
  const Archive& a = archive();
  const support::testing::TempDir scratch;
  const stdfs::path target = scratch / "out";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(a.bytes.data()), a.bytes.size());
  for (auto _ : state) {
    // Clearing the previous output stays out of the measured time.
    state.PauseTiming();
    stdfs::remove_all(target);
    stdfs::create_directories(target);
    auto dir = engine::fs::Dir::open(target);
    state.ResumeTiming();
    auto r = engine::ext::unzip_into(bytes, *dir, true);
    if (!r) state.SkipWithError(r.error().one_line().c_str());
  }
  stdfs::remove_all(target);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.output));
  state.counters["archive_MiB"] = double(a.bytes.size()) / (1 << 20);
}
// Five repetitions of three iterations make 15 timed extractions, measured by wall clock so that
// waiting on the disk counts.
BENCHMARK(BM_UnzipInto)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
