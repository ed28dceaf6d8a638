#pragma once
// A fresh folder per test, and whole-file reads and writes.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testing/temp_dir.h"

namespace app_test {

using support::testing::read_file;
using support::testing::TempDir;
using support::testing::write_file;

// The names of the entries of `folder`, sorted; none when it is missing.
inline std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace app_test
