// Any bytes as a picked archive: the chart-or-batch test and the resource-pack import over
// a temporary pack folder. Each must end with a result or an error, and the pack import
// may write only inside the pack folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "app/scene/main.h"
#include "video/ffmpeg.h"
#include "support/testing/temp_dir.h"

namespace {
std::filesystem::path outside;
std::filesystem::path packs;
std::filesystem::path archive;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  // Removed when the fuzzer exits.
  static const support::testing::TempDir dir;
  outside = dir.path();
  packs = outside / "packs";
  archive = outside / "picked.zip";
  std::filesystem::create_directory(packs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  (void)tarvo::scene::inspect_import_archive(archive.string());

  auto dir = engine::fs::Dir::open(packs);
  if (!dir) std::abort();
  std::optional<std::string> created;
  tarvo::scene::RespackImportOptions options;
  options.register_pack = [](const std::string&) -> support::Result<void> { return {}; };
  auto imported = tarvo::scene::import_respack(archive.string(), *dir, packs.string(), created, options);
  if (imported && (!created || imported->path != packs.string() + "/" + *created)) std::abort();

  // Only the archive, the pack folder and what it holds may exist.
  for (const auto& e : std::filesystem::recursive_directory_iterator(outside)) {
    if (e.path() == archive || e.path() == packs) continue;
    const auto rel = std::filesystem::relative(e.path(), packs);
    if (rel.empty() || rel.native().starts_with("..")) std::abort();
  }
  if (created && !dir->remove_dir_all(*created)) std::abort();
  return 0;
}
