/*
 * Checks how DataRoot turns a root folder into paths and makes folders on request, with real files
 * in a temporary working folder. A relative result such as "./data" or "first/x" resolves there,
 * so is_dir can look at what was made. The working folder belongs to the whole process, which is
 * why the fixture puts the old one back after each test.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "service/paths.h"
#include "support/testing.h"
#include "support/testing/temp_dir.h"

namespace stdfs = std::filesystem;
using tarvo::DataRoot;

namespace {

// Runs each test in a fresh working folder, removed afterwards.
class DataRootTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    old_ = stdfs::current_path();
    stdfs::current_path(dir_);
  }
  // Runs before temp_ is destroyed with the fixture, so the process has left the folder by the
  // time it is removed.
  void TearDown() override { stdfs::current_path(old_); }
  support::testing::TempDir temp_;
  stdfs::path dir_, old_;
};

bool is_dir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(DataRootTest, WorkingFolderWithoutRoot) {
  DataRoot root;
  auto data = root.ensure_dir("data");
  ASSERT_TRUE(data) << data.error().one_line();
  EXPECT_EQ(*data, "./data");
  EXPECT_TRUE(is_dir(dir_ / "data"));
}

// A Windows data root is one folder name here: what matters is that every join uses "/".
TEST_F(DataRootTest, FoldersBelowTheRoot) {
  // Backslashes and the colon are ordinary characters in a POSIX file name, so base is a single
  // relative component.
  const std::string base = "C:\\Users\\u\\AppData\\Local\\Tarvo";
  DataRoot root;
  root.set(base);
  struct Case {
    support::Result<std::string> (DataRoot::*accessor)() const;
    const char* relative;
  };
  const std::vector<Case> cases = {
      {&DataRoot::data_dir, "/data"},
      {&DataRoot::charts_dir, "/data/charts"},
      {&DataRoot::custom_charts_dir, "/data/charts/custom"},
      {&DataRoot::downloaded_charts_dir, "/data/charts/download"},
      {&DataRoot::collections_dir, "/data/collections"},
      {&DataRoot::respack_dir, "/data/respack"},
      {&DataRoot::cache_dir, "/cache"},
      {&DataRoot::image_cache_dir, "/cache/image"},
  };
  for (const Case& c : cases) {
    auto path = (root.*c.accessor)();
    ASSERT_TRUE(path) << c.relative << ": " << path.error().one_line();
    EXPECT_EQ(*path, base + c.relative);
    EXPECT_TRUE(is_dir(dir_ / (base + c.relative))) << c.relative;
  }
  // The loop above has made at least one folder, so the iterator can be dereferenced; its entry
  // carries the whole base as one name.
  EXPECT_EQ(stdfs::directory_iterator(dir_)->path().filename(), base);

  // A file path: its folder is made, the file is not.
  auto bold = root.bold_font_path();
  ASSERT_TRUE(bold) << bold.error().one_line();
  EXPECT_EQ(*bold, base + "/data/bold.ttf");
  EXPECT_FALSE(stdfs::exists(dir_ / *bold));
}

TEST_F(DataRootTest, SetOnce) {
  support::testing::QuietPanics quiet;
  DataRoot root;
  root.set("first");
  EXPECT_EQ(support::testing::panic_message([&] { root.set("second"); }), "the data root is set once");
  EXPECT_EQ(*root.ensure_dir("x"), "first/x");
}

TEST_F(DataRootTest, ExistingFileIsReturnedUntouched) {
  // The temporary stream closes at the semicolon, so the file is on disk before ensure_dir looks.
  std::ofstream("data") << "x";
  DataRoot root;
  auto data = root.ensure_dir("data");
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, "./data");
  EXPECT_FALSE(is_dir("data"));

  // Below a plain file nothing can be made: the system's error, without a context.
  auto charts = root.charts_dir();
  ASSERT_FALSE(charts);
  EXPECT_EQ(charts.error().depth(), 1u);
  EXPECT_NE(charts.error().message().find("os error"), std::string::npos) << charts.error().message();
}

TEST_F(DataRootTest, HttpCacheFixedOnceAcrossThreads) {
  DataRoot root;
  root.set("r");
  // Holds both threads until the second arrives, so that their first calls overlap as closely as
  // possible.
  std::barrier start(2);
  std::string seen[2];
  std::vector<std::jthread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[i] = root.http_cache_dir();
    });
  // Destroying a jthread joins it; reading seen before that would be a data race.
  threads.clear();
  EXPECT_EQ(seen[0], "r/cache/http-cache");
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_TRUE(is_dir("r/cache"));
  EXPECT_FALSE(stdfs::exists("r/cache/http-cache"));
}

TEST_F(DataRootTest, HttpCacheFallbackIsKept) {
  std::ofstream("blocked") << "x";
  DataRoot root;
  root.set("blocked");
  // With a plain file as root, blocked/cache cannot be made, so the path falls back to the working
  // folder.
  EXPECT_EQ(root.http_cache_dir(), "./http-cache");
  stdfs::remove("blocked");
  EXPECT_TRUE(root.cache_dir());
  // The cache folder can be made by now, but the first answer stays.
  EXPECT_EQ(root.http_cache_dir(), "./http-cache");
}

}  // namespace
