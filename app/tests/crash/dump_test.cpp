// Crash dumps, from child processes that run the program's crash hooks over a temporary
// data root and then panic or die. Each child is started from a death test, which checks
// how it ended and what it said on standard error; the test then reads the dump folder.

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "crash/files.h"
#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using crashtest::mode_of;
using support::testing::read_file;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kMarker = "marker-7f3a91c0-secret";

struct ChildRoot {
  support::testing::TempDir dir;
  fs::path dumps() const { return dir.path() / "data" / "logs" / "minidumps"; }

  std::vector<fs::path> dump_files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dumps(), ec)) out.push_back(entry.path());
    return out;
  }
};

// Runs the child in place of the death test's own child, so gtest sees it end.
[[noreturn]] void exec_child(const char* mode, const fs::path& root) {
  const std::string root_text = root.string();
  ::setenv("TARVO_CRASH_MARKER", kMarker, 1);
  const char* argv[] = {CRASH_CHILD, mode, root_text.c_str(), kMarker, nullptr};
  ::execv(CRASH_CHILD, const_cast<char* const*>(argv));
  std::_Exit(127);
}

// The dump's name, and the folders and the file private to the user.
void expect_private_dump(const ChildRoot& root, const fs::path& dump) {
  EXPECT_TRUE(std::regex_match(dump.filename().string(), std::regex(R"(tarvo-[0-9]{10}\.dmp)")))
      << dump.filename();
  EXPECT_EQ(mode_of(dump), 0600u);
  EXPECT_EQ(mode_of(root.dumps()), 0700u);
  EXPECT_THAT(read_file(dump), Not(HasSubstr(kMarker)));
}

std::size_t count_frame_addresses(const std::string& dump) {
  const auto begin = dump.find("backtrace:\n");
  const auto end = dump.find("mappings:\n");
  if (begin == std::string::npos || end == std::string::npos) return 0;
  const std::string frames = dump.substr(begin, end - begin);
  const std::regex address("\n0x[0-9a-f]+");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(frames.begin(), frames.end(), address), std::sregex_iterator()));
}

class CrashDump : public ::testing::Test {
 protected:
  // The death test's child only forks to exec the crashing program, so it must see this
  // process's temporary root: a re-run of the test binary would make a root of its own.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  ChildRoot root;
};

TEST_F(CrashDump, PanicsLeaveADumpAndOnlyTheWindowThreadStoresAReport) {
  struct Case {
    const char* mode;
    const char* said;  // on standard error, after surviving the panic
    const char* thread;
    const char* summary;
  };
  for (const Case& c : {Case{"worker-panic", "no report", "thread=tarvo-worker-", "summary=worker panic"},
                        Case{"main-panic", "report stored", "thread=main\n", "summary=main panic"}}) {
    SCOPED_TRACE(c.mode);
    ChildRoot fresh;
    EXPECT_EXIT(exec_child(c.mode, fresh.dir.path()), ::testing::ExitedWithCode(0), c.said);
    const auto dumps = fresh.dump_files();
    ASSERT_EQ(dumps.size(), 1u);
    const std::string dump = read_file(dumps[0]);
    EXPECT_THAT(dump, ::testing::StartsWith("Tarvo 0.8.4 (unknown)\nkind=panic\n"));
    EXPECT_THAT(dump, HasSubstr(c.thread));
    EXPECT_THAT(dump, HasSubstr(c.summary));
    EXPECT_THAT(dump, HasSubstr("location="));
    EXPECT_THAT(dump, ::testing::ContainsRegex("backtrace:\n 0# [^\n]+\n 1# "));  // symbolised frames
    expect_private_dump(fresh, dumps[0]);
  }
}

TEST_F(CrashDump, FatalSignalsLeaveOneRawDumpAndTheProcessDiesOfTheSignal) {
  struct Case {
    const char* mode;
    int signal;
    const char* kind;
  };
  for (const Case& c : {Case{"segv", SIGSEGV, "kind=signal 11 (SIGSEGV) addr=0x40\n"},
                        Case{"abort", SIGABRT, "kind=signal 6 (SIGABRT) addr=0x0\n"},
                        Case{"terminate", SIGABRT, "kind=signal 6 (SIGABRT) addr=0x0\n"}}) {
    SCOPED_TRACE(c.mode);
    ChildRoot fresh;
    EXPECT_EXIT(exec_child(c.mode, fresh.dir.path()), ::testing::KilledBySignal(c.signal),
                "fatal signal|terminate");
    const auto dumps = fresh.dump_files();
    ASSERT_EQ(dumps.size(), 1u) << "the panic chain after the signal hook writes no second dump";
    const std::string dump = read_file(dumps[0]);
    EXPECT_THAT(dump, ::testing::StartsWith(std::string("Tarvo 0.8.4 (unknown)\n") + c.kind));
    EXPECT_THAT(dump, HasSubstr("thread=main\n"));
    EXPECT_GE(count_frame_addresses(dump), 3u) << dump;
    // The executable's own mapping, so that its frames can be symbolised later.
    EXPECT_THAT(dump, ::testing::ContainsRegex("\n[0-9a-f]+-[0-9a-f]+ r-xp [^\n]*app_crash_child\n"));
    EXPECT_THAT(dump, Not(HasSubstr("rw-p")));
    expect_private_dump(fresh, dumps[0]);
  }
}

TEST_F(CrashDump, AnUncaughtPanicKeepsItsPanicDumpAlone) {
  EXPECT_EXIT(exec_child("uncaught", root.dir.path()), ::testing::KilledBySignal(SIGABRT),
              "terminate after an uncaught panic");
  const auto dumps = root.dump_files();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string dump = read_file(dumps[0]);
  EXPECT_THAT(dump, HasSubstr("kind=panic\n"));
  EXPECT_THAT(dump, HasSubstr("summary=uncaught panic\n"));
  EXPECT_THAT(dump, ::testing::ContainsRegex("location=[^\n]*crash_child.cpp:[0-9]+"));
  expect_private_dump(root, dumps[0]);
}

TEST_F(CrashDump, BeforeTheRootIsSetNothingIsWrittenAndTheDefaultReportStillRuns) {
  EXPECT_EXIT(exec_child("early-panic", root.dir.path()), ::testing::ExitedWithCode(0),
              "thread 'main' panicked at .*\nmain panic");
  EXPECT_FALSE(fs::exists(root.dumps()));
}

TEST_F(CrashDump, TwoPanicsInOneSecondShareOneFileWithTheLaterContent) {
  EXPECT_EXIT(exec_child("twice", root.dir.path()), ::testing::ExitedWithCode(0), "report stored");
  const auto dumps = root.dump_files();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string dump = read_file(dumps[0]);
  EXPECT_THAT(dump, HasSubstr("summary=second panic\n"));
  EXPECT_THAT(dump, Not(HasSubstr("first panic")));
}

}  // namespace
