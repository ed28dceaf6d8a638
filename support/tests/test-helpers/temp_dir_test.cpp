// Temporary folders go when the test process ends, also those of child processes that end
// without running destructors.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using support::testing::TempDir;

TEST(TempDir, MakesAFreshFolderAndRemovesItWithItsContents) {
  fs::path kept;
  {
    TempDir a, b;
    EXPECT_TRUE(fs::is_directory(a.path()));
    EXPECT_NE(a.path(), b.path());
    support::testing::write_file(a / "deep" / "file", "bytes");
    EXPECT_EQ(support::testing::read_file(a / "deep" / "file"), "bytes");
    kept = a.path();
  }
  EXPECT_FALSE(fs::exists(kept));
}

// Runs only as a child of the test below: a death test's child makes a folder and ends at
// once, as gtest's children do.
TEST(TempDirProbe, AChildMakesAFolderAndEndsWithoutDestructors) {
  if (std::getenv("TARVO_TEMP_DIR_PROBE") == nullptr) GTEST_SKIP() << "runs only as a child of TempDir";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TempDir made;
        support::testing::write_file(made / "left", "behind");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TempDir, NothingOutlivesAProcessTreeWhoseChildrenSkipDestructors) {
  TempDir private_tmp;
  // A fresh process of this program, with a temporary folder of its own and no root to
  // inherit, runs the probe above.
  const std::string command = "env -u TARVO_TEST_TEMP_ROOT TARVO_TEMP_DIR_PROBE=1 TMPDIR='" +
                              private_tmp.path().string() + "' /proc/" + std::to_string(::getpid()) +
                              "/exe --gtest_filter=TempDirProbe.AChildMakesAFolderAndEndsWithoutDestructors"
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::is_empty(private_tmp.path())) << "left in " << private_tmp.path();
}

}  // namespace
