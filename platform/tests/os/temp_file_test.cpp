/*
 * Checks that temporary files are private to their owner and nameless from the start, and that a
 * folder which is not there gives an error. The first test points TMPDIR at a fresh folder, so
 * that anything left behind would be seen in it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fd.h"
#include "platform/temp_file.h"
#include "support/testing/temp_dir.h"

namespace {

bool empty_folder(const std::filesystem::path& p) { return std::filesystem::is_empty(p); }

TEST(TempFiles, AFileOfItsOwnerOnlyThatLeavesNoNameBehind) {
  support::testing::TempDir dir;
  std::optional<std::string> saved;
  // Copied into a string, since the pointer from getenv may not outlive the setenv that follows.
  if (const char* v = std::getenv("TMPDIR")) saved = v;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  auto file = platform::system_temp_files().create();
  // Restored before the first assertion, so a failed create cannot leave TMPDIR changed for later
  // tests.
  saved ? ::setenv("TMPDIR", saved->c_str(), 1) : ::unsetenv("TMPDIR");
  ASSERT_TRUE(file) << file.error().one_line();

  struct stat st{};
  ASSERT_EQ(::fstat(file->get(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_nlink, 0u);  // no name anywhere: gone with its descriptor
  EXPECT_TRUE(empty_folder(dir.path()));
  ASSERT_TRUE(platform::write_all(file->get(), "bytes"));
  // Writing moved the shared file offset to 5; without going back to 0 the read would find
  // nothing.
  ASSERT_EQ(::lseek(file->get(), 0, SEEK_SET), 0);
  auto back = platform::read_capped(file->get(), 5);
  ASSERT_TRUE(back) << back.error().one_line();
  EXPECT_EQ(*back, "bytes");
}

TEST(TempFiles, AFolderThatCannotHoldOneIsAnError) {
  support::testing::TempDir dir;
  auto missing = platform::anonymous_file_in(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), support::ErrorKind::NotFound);
  EXPECT_EQ(missing.error().message(), "create temporary file: No such file or directory (os error 2)");
}

}  // namespace
