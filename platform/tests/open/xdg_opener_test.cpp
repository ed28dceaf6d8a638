#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <thread>

#include "log/log.h"
#include "platform/desktop_open.h"
#include "platform/fd.h"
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

// A handler that complains (xdg-open without a file manager writes a score of lines) puts
// its lines into our log at Debug; our standard error holds none of them.
TEST_F(XdgOpenerTest, WhatTheHandlerWritesGoesToTheLogNotToOurStandardError) {
  std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\n"
                                      "echo 'xdg-open: no method available for opening' >&2\n"
                                      "printf '\\033[31mred\\n' >&2\n"
                                      "echo 'on standard output'\n"
                                      "printf 'no newline' >&2\n"
                                      "touch \"$0.args\"\n";
  tarvo_log::LogCapture log;
  const auto errors_file = dir_ / "stderr";
  ::platform::UniqueFd errors(::open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(errors);
  // Our standard error, for the length of the open, is the file: a handler that inherits it
  // writes there.
  const int saved = ::dup(2);
  ASSERT_GE(saved, 0);
  ::dup2(errors.get(), 2);
  auto r = platform::xdg_opener().open("/nonexistent/folder");
  ::dup2(saved, 2);
  ::close(saved);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_TRUE(arguments()) << "the handler did not run";

  const std::vector<std::string> expected{"xdg-open: no method available for opening", "\\x1B[31mred",
                                          "on standard output", "no newline"};
  const auto logged = [&] {
    std::vector<std::string> lines;
    for (const auto& rec : log.records())
      if (rec.target == "platform::xdg_open" && rec.level == tarvo_log::Level::Debug)
        lines.push_back(rec.message.value_or(""));
    return lines;
  };
  EXPECT_TRUE(support::testing::eventually([&] { return logged().size() == expected.size(); }))
      << "logged: " << ::testing::PrintToString(logged());
  EXPECT_EQ(logged(), expected);
  std::ifstream in(errors_file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "") << "the handler wrote to our standard error";
}

}  // namespace
