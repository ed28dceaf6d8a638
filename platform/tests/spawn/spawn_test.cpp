/*
 * Starts real programs, mostly /bin/sh with short scripts, through the two entry points: spawn,
 * which hands back a child to wait for or drop, and run, which waits and returns the output with
 * the exit status. The tests fix which failures to start map to which error kind, what a child
 * inherits, how output is capped, and that a dropped child does not stay behind as a zombie. A
 * program that starts and then exits with a failure is a result, not an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "platform/spawn.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace {

using support::ErrorKind;
using support::testing::TempDir;
using ::testing::HasSubstr;

TEST(Spawn, ProgramsThatCannotBeStartedAreErrorsOfTheirKind) {
  TempDir dir;
  support::testing::write_file(dir / "plain", "#!/bin/sh\nexit 0\n");  // not executable
  // The literal is split because \x takes as many hex digits as follow, and the E of ELF is one.
  // These 6 bytes have the ELF magic but no complete header, so the kernel refuses to run them.
  support::testing::write_file(dir / "garbage", std::string("\x7f"
                                                            "ELF\x01\x02",
                                                            6));
  ::chmod((dir / "garbage").c_str(), 0755);
  const std::string folder = dir.path().string();
  struct Row {
    std::vector<std::string> argv;
    bool search_path;
    ErrorKind kind;
    std::string text;
  };
  // The first four rows are refused for the form of the arguments. "sh" needs search_path, while
  // "bin/sh" is refused even with it, as it has a slash but is not absolute. The explicit length 7
  // keeps the NUL inside "-c\0true" (2 + 1 + 4 bytes); without it the string would end at "-c".
  const Row rows[] = {
      {{}, false, ErrorKind::InvalidInput, "no program to start"},
      {{"sh", "-c", "true"}, false, ErrorKind::InvalidInput, "not an absolute path"},
      {{"bin/sh"}, true, ErrorKind::InvalidInput, "not an absolute path"},
      {{"/bin/sh", std::string("-c\0true", 7)}, false, ErrorKind::InvalidInput, "holds a NUL"},
      {{folder + "/missing"}, false, ErrorKind::NotFound, "cannot start " + folder + "/missing: "},
      {{"tarvo-no-such-program"}, true, ErrorKind::NotFound, "cannot start tarvo-no-such-program"},
      {{folder + "/plain"}, false, ErrorKind::PermissionDenied, "Permission denied"},
      {{folder}, false, ErrorKind::PermissionDenied, "Permission denied"},
      {{folder + "/garbage"}, false, ErrorKind::Io, "Exec format error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto child = platform::spawn(row.argv, {.search_path = row.search_path});
    // A program that cannot be executed is reported by spawn itself, so the caller need not wait
    // for the child to learn of it.
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().kind(), row.kind);
    EXPECT_THAT(child.error().message(), HasSubstr(row.text));
    // A failed run fails alike, before anything is read.
    auto run = platform::run(row.argv, {.search_path = row.search_path});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind(), row.kind);
  }
}

TEST(Run, CapturesStandardOutputOnlyAndReportsTheExitStatus) {
  struct Row {
    std::string script;
    std::string output;
    int status;
  };
  // A status of -1 means that a signal ended the program, and what it had written before is kept.
  // Other statuses are the script's own exit code, as with 3 in the first row.
  const Row rows[] = {
      {"printf 'a b'; exit 3", "a b", 3},
      {"echo out; echo err >&2", "out\n", 0},
      // Standard input is /dev/null: a reader ends at once instead of waiting for a terminal.
      {"cat; echo done", "done\n", 0},
      {"read line || echo eof", "eof\n", 0},
      {"echo before; kill -9 $$", "before\n", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    auto run = platform::run(std::vector<std::string>{"/bin/sh", "-c", row.script});
    ASSERT_TRUE(run) << run.error().one_line();
    EXPECT_EQ(run->output, row.output);
    EXPECT_EQ(run->status, row.status);
  }
  // With search_path a bare name is looked up on PATH; the same "sh" without it is InvalidInput.
  auto found = platform::run(std::vector<std::string>{"sh", "-c", "echo found"}, {.search_path = true});
  ASSERT_TRUE(found) << found.error().one_line();
  EXPECT_EQ(found->output, "found\n");
}

TEST(Run, OutputAboveTheCapIsDrainedAndRefused) {
  const std::vector<std::string> at_cap{"/bin/sh", "-c", "head -c 70000 /dev/zero"};
  // Output of exactly the limit is accepted: 70000 bytes fit, and only a byte more would be
  // refused. The figure is above the 64 KiB a pipe holds by default, so the output must be read
  // while the program runs.
  auto fits = platform::run(at_cap, {.output_limit = 70000});
  ASSERT_TRUE(fits) << fits.error().one_line();
  EXPECT_EQ(fits->output.size(), 70000u);
  // Far more than a pipe holds: the program must still get to its end rather than block.
  const std::vector<std::string> flood{"/bin/sh", "-c", "head -c 1000000 /dev/zero; exit 4"};
  // Too much output is an error in place of a result, so neither the first 70000 bytes nor the
  // exit status 4 reaches the caller.
  auto over = platform::run(flood, {.output_limit = 70000});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind(), ErrorKind::TooLarge);
  EXPECT_EQ(over.error().message(), "/bin/sh wrote more than 70000 bytes");
}

TEST(Spawn, TheChildInheritsNoDescriptorBeyondTheStandardStreams) {
  // Opened without close-on-exec, as a careless library might.
  platform::UniqueFd leaked(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaked);
  // The descriptor's number is written into the script, and the child looks for that number in its
  // own table. An inherited descriptor keeps its number, so it would be found there.
  const std::string probe =
      "test -e /proc/self/fd/" + std::to_string(leaked.get()) + " && echo open || echo closed";
  auto run = platform::run(std::vector<std::string>{"/bin/sh", "-c", probe});
  ASSERT_TRUE(run) << run.error().one_line();
  EXPECT_EQ(run->output, "closed\n");
}

TEST(Spawn, AChildThatIsNotWaitedForIsReapedInTheBackground) {
  pid_t pid = -1;
  {
    auto child = platform::spawn(std::vector<std::string>{"/bin/sh", "-c", "exit 0"});
    ASSERT_TRUE(child) << child.error().one_line();
    // Copied out, because the child object is gone after the brace and the pid is needed to ask
    // the kernel about it.
    pid = child->pid();
  }  // dropped: detached
  // Once reaped the pid is no child of ours any more; a zombie would stay waitable.
  int status = 0;
  EXPECT_TRUE(support::testing::eventually([&] { return ::waitpid(pid, &status, WNOHANG) == -1; }));
  // Called once more so that errno comes from this very call; the polling above may have run other
  // calls since its last waitpid.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  auto waited = platform::spawn(std::vector<std::string>{"/bin/sh", "-c", "exit 7"});
  ASSERT_TRUE(waited);
  auto status_of = waited->wait();
  ASSERT_TRUE(status_of) << status_of.error().one_line();
  EXPECT_EQ(*status_of, 7);
  // The exit status can be collected once; a second wait gives an error rather than 7 again.
  EXPECT_FALSE(waited->wait());  // already waited for
}

}  // namespace
