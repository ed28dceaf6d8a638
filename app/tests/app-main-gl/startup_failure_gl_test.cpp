// The built game over a copy of its assets with one file missing or broken: start-up ends
// with one "global error" naming the file, the window closes, and the exit status is 1.
// And a first start without a data file leaves one with every key of the record.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "service/data/data.h"
#include "program_run.h"
#include "support/json/read.h"

namespace {

using namespace std::chrono_literals;
using appmaingl::ProgramRun;
using appmaingl::read_text;

// A program tree of its own: the built program (linked, or copied when it cannot be) beside
// an "assets" folder whose entries link to the built ones, except what the test changes.
struct ProgramTree {
  support::testing::TempDir dir;
  std::filesystem::path exe = dir.path() / "tarvo";
  std::filesystem::path assets = dir.path() / "assets";

  ProgramTree() {
    const std::filesystem::path built = TARVO_EXE;
    std::error_code ec;
    std::filesystem::create_hard_link(built, exe, ec);
    if (ec) std::filesystem::copy_file(built, exe);
    std::filesystem::create_directory(assets);
    for (const auto& entry : std::filesystem::directory_iterator(built.parent_path() / "assets"))
      std::filesystem::create_symlink(entry.path(), assets / entry.path().filename());
  }
  void remove(const std::string& name) { std::filesystem::remove(assets / name); }
  void replace(const std::string& name, const std::string& bytes) {
    remove(name);
    std::ofstream(assets / name, std::ios::binary) << bytes;
  }
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The log record that ends in `what`: from its level word on (the err field spans lines).
std::string record_with(const std::string& text, const std::string& what) {
  const auto at = text.find(what);
  if (at == std::string::npos) return {};
  const auto begin = text.rfind(" ERROR ", at);
  return text.substr(begin == std::string::npos ? 0 : begin,
                     at + what.size() - (begin == std::string::npos ? 0 : begin));
}

class StartupFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  }
};

TEST_F(StartupFailure, AMissingOrBrokenAssetEndsTheStartWithOneGlobalErrorAndStatus1) {
  struct Case {
    const char* file;
    bool junk;  // replaced by bytes that are no sound; otherwise removed
  };
  for (const Case& c : {Case{"font.ttf", false}, Case{"button.ogg", true}, Case{"back.png", false},
                        Case{"info.png", false}}) {
    SCOPED_TRACE(c.file);
    ProgramTree tree;
    if (c.junk)
      tree.replace(c.file, "this is not an Ogg stream");
    else
      tree.remove(c.file);
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(run.start(tree.exe.string()));
    const auto code = run.wait_exit(30s);
    const std::string errors = run.stderr_text();
    ASSERT_TRUE(code) << "the program did not end by itself; standard error:\n" << errors;
    EXPECT_EQ(*code, 1) << errors;
    EXPECT_EQ(count(errors, "global error"), 1u) << errors;
    EXPECT_NE(record_with(errors, "global error").find(c.file), std::string::npos)
        << "the error does not name the file: " << record_with(errors, "global error");
    EXPECT_EQ(errors.find("home page shown"), std::string::npos);
  }
}

TEST_F(StartupFailure, AFirstStartWithoutADataFileLeavesOneWithEveryKey) {
  ProgramTree tree;
  // Without a toast icon, the last file start-up reads, the program ends by itself; the
  // data file is written long before that.
  tree.remove("info.png");
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.start(tree.exe.string()));
  ASSERT_TRUE(run.wait_exit(30s)) << run.stderr_text();
  const auto path = run.data_home / "Tarvo" / "data" / "data.json";
  ASSERT_TRUE(std::filesystem::exists(path)) << run.stderr_text();
  const std::string text = read_text(path);
  auto data = tarvo::data::Data::deserialize(text);
  ASSERT_TRUE(data) << data.error().display();
  auto value = support::json::read_value(text);
  ASSERT_TRUE(value) << text;
  ASSERT_TRUE(value->is_object());
  EXPECT_EQ(value->as_object().size(), 23u) << text;
}

}  // namespace
