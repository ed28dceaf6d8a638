// Any bytes as a downloaded update, staged beside a program in a temporary folder: it must
// end with a staged file or an error, and write nothing outside that folder.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "app/updater.h"
#include "support/testing/temp_dir.h"

namespace {
std::filesystem::path root;
std::filesystem::path outside;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed when the fuzzer exits.
  static const support::testing::TempDir dir;
  outside = dir.path();
  root = outside / "app";
  std::filesystem::create_directory(root);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto staged = tarvo::updater::stage_update(std::span(data, size), root / "tarvo");
  if (staged && *staged != root / "update-staged" / "tarvo") std::abort();
  // Only the staging folder and what it holds may exist.
  for (const auto& e : std::filesystem::recursive_directory_iterator(outside)) {
    const auto rel = std::filesystem::relative(e.path(), root / "update-staged");
    if (e.path() != root && (rel.empty() || rel.native().starts_with(".."))) std::abort();
  }
  std::filesystem::remove_all(root / "update-staged");
  return 0;
}
