// Extracts arbitrary bytes into a temporary folder that holds a link pointing out of it;
// afterwards nothing may exist outside the folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "engine/fs.h"
#include "engine/unzip.h"
#include "support/testing/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

struct Place {
  support::testing::TempDir folder;  // removed when the fuzzer exits
  stdfs::path root, target, canary;
  Place() {
    root = folder.path();
    target = root / "target";
    canary = root / "canary";
    stdfs::create_directories(canary);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Place place;
  std::error_code ec;
  stdfs::remove_all(place.target, ec);
  stdfs::create_directories(place.target);
  stdfs::create_directory_symlink("../canary", place.target / "out", ec);
  auto dir = engine::fs::Dir::open(place.target);
  if (!dir) std::abort();
  // Small caps keep each run quick; the rules under test do not depend on the sizes.
  const engine::ext::UnzipLimits limits{.entries = 4096, .file_bytes = 4 << 20, .total_bytes = 16 << 20};
  (void)engine::ext::unzip_into(std::span(data, size), *dir, size % 2 == 1, limits);
  std::size_t outside = 0;
  for (const auto& e : stdfs::directory_iterator(place.root))
    outside += e.path() != place.target && e.path() != place.canary;
  if (outside != 0 || !stdfs::is_empty(place.canary)) std::abort();
  return 0;
}
