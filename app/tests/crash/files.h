#pragma once
// What the crash tests ask of the files they find.

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace crashtest {

// The permission bits of the file or folder at `path`.
inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace crashtest
