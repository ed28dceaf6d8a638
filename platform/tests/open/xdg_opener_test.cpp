#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop_open.h"
#include "support/testing/eventually.h"
#include "support/testing/temp_dir.h"

namespace {

// Puts a stand-in xdg-open first on PATH that writes its arguments, one a line, to a file.
class XdgOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    if (const char* p = std::getenv("PATH")) saved_path_ = p;
    std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                        "\"$0.part\" && mv \"$0.part\" \"$0.args\"\n";
    ::chmod((dir_ / "xdg-open").c_str(), 0755);
    ::setenv("PATH", (dir_.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  std::optional<std::string> arguments() {
    const auto file = dir_ / "xdg-open.args";
    // The script writes aside and renames, so a file that is there is whole.
    if (!support::testing::eventually([&] { return std::filesystem::exists(file); })) return std::nullopt;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  support::testing::TempDir temp_;
  std::filesystem::path dir_;
  std::string saved_path_;
};

TEST_F(XdgOpenerTest, TheTargetIsOneArgumentAndNoShellSeesIt) {
  const std::string url = "https://example.com/a b?q=$(touch x)&r='1';touch y";
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  auto r = platform::xdg_opener().open(url);
  const auto args = arguments();
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(args, url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "y"));
}

TEST_F(XdgOpenerTest, AMissingHandlerIsAnError) {
  ::setenv("PATH", dir_.c_str(), 1);
  std::filesystem::remove(dir_ / "xdg-open");
  auto r = platform::xdg_opener().open("https://example.com");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("xdg-open"), std::string::npos);
  EXPECT_EQ(r.error().kind(), support::ErrorKind::Io);
}

}  // namespace
