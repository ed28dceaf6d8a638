// Any bytes as a downloaded update, staged beside a program in a temporary folder: it must
// end with a staged file or an error, and write nothing outside that folder.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "app/updater.h"

namespace {
std::filesystem::path root;
std::filesystem::path outside;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = "/tmp/tarvo-update-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  outside = tmpl;
  root = outside / "app";
  std::filesystem::create_directory(root);
  std::atexit([] { std::filesystem::remove_all(outside); });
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
