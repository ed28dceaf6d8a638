/*
 * Checks what a panic leaves behind: the report text, the stored crash info, the log file and the
 * in-memory tail. The PanicHook tests run in child processes that end with an exit code, which is
 * how a failed CHILD_EXPECT reaches the parent. The PanicReport tests stay in this process and
 * open their own LogWriter, two of them with a clock that holds up or re-enters the writer thread,
 * to see that reporting a panic does not hang.
 */
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log/crash.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/thread.h"
#include "log/testing/test_util.h"

using namespace tarvo_log;
using namespace std::chrono;
using testutil::read_file;
using testutil::TempDir;

namespace {

// In a child process: prints what failed and exits non-zero.
#define CHILD_EXPECT(cond)                                \
  do {                                                    \
    if (!(cond)) {                                        \
      fprintf(stderr, "child check failed: %s\n", #cond); \
      std::_Exit(1);                                      \
    }                                                     \
  } while (0)

}  // namespace

// Pins the layout exactly; the tests below search logs and reports for pieces of it, such as
// "\npayload=first\nbacktrace:\n".
TEST(CrashReport, Template) {
  EXPECT_EQ(crash_report("loader", "src/a.cpp:10:5", "bad 7", "0# f\n1# g\n"),
            "thread=loader\nlocation=src/a.cpp:10:5\npayload=bad 7\nbacktrace:\n0# f\n1# g\n");
}

// The hook and the crash slot live once per process, so each scenario runs in a child.
TEST(PanicHook, WorkerAndMainThreadPanics) {
  // This style starts the test program anew for the child, so the child does not depend on threads
  // or state of the parent. The scenario has four panics (the loader's, the thrown 42, "first" and
  // "second"), hence the expected 4 calls of the earlier hook.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_EXIT(
      {
        static std::atomic<int> previous_calls{0};
        support::set_panic_hook([](const support::PanicInfo&) { previous_calls++; });
        support::set_thread_name("main");
        init_logging(dir.path());
        auto sink = global_log_writer();
        CHILD_EXPECT(sink);

        std::thread loader([] {
          support::set_thread_name("loader");
          (void)support::catch_panic([] { PANIC("bad chart {}", 7); });
        });
        loader.join();
        CHILD_EXPECT(!crash_info());  // a worker's panic is logged, not stored
        std::thread unnamed([] { (void)support::catch_panic([] { throw 42; }); });
        unnamed.join();

        (void)support::catch_panic([] { support::panic("first"); });
        (void)support::catch_panic([] { support::panic("second"); });
        auto crash = crash_info();
        CHILD_EXPECT(crash && crash->payload == "first");
        CHILD_EXPECT(crash->report.starts_with("thread=main\nlocation="));
        CHILD_EXPECT(crash->report.find("crash_test.cpp:") != std::string::npos);
        CHILD_EXPECT(crash->report.find("\npayload=first\nbacktrace:\n") != std::string::npos);
        CHILD_EXPECT(crash->report.size() > crash->report.find("backtrace:\n") + 12);  // frames follow

        std::string file = read_file(log_file_path(dir.path(), system_clock::now()));
        CHILD_EXPECT(file.find("PANIC: thread=loader\nlocation=") != std::string::npos);
        CHILD_EXPECT(file.find("\npayload=bad chart 7\nbacktrace:\n") != std::string::npos);
        CHILD_EXPECT(file.find("PANIC: thread=unnamed\n") != std::string::npos);
        CHILD_EXPECT(file.find("\npayload=unknown panic\n") != std::string::npos);
        CHILD_EXPECT(file.find("payload=first\n") != std::string::npos);
        CHILD_EXPECT(file.find("payload=second\n") != std::string::npos);
        CHILD_EXPECT(sink->tail().find("payload=second\n") != std::string::npos);
        CHILD_EXPECT(previous_calls == 4);

        // Later installs change nothing; the fallback of the main routine does not replace
        // the stored report.
        install_panic_hook();
        set_crash_info(CrashInfo{"fallback", "fallback"});
        CHILD_EXPECT(crash_info()->payload == "first");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Logging is not set up here, so the report has no file to go to. The thread has no name either,
// and its report is still stored, while that of the unnamed worker in the test above is not.
TEST(PanicHook, WithoutSinkStillFillsSlot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_panic_hook();
        (void)support::catch_panic([] { support::panic("no sink"); });
        auto crash = crash_info();
        CHILD_EXPECT(crash && crash->payload == "no sink");
        CHILD_EXPECT(crash->report.starts_with("thread=unnamed\n"));
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// A clock whose calls on the writer thread run `on_writer` first: the writer asks it for
// the day of every line, so a test can hold the writer or act from inside it.
WallClock writer_clock(std::function<void()> on_writer) {
  return [on_writer = std::move(on_writer)] {
    // LogWriter::open asks the clock once on the caller's thread to open the first file. Without
    // this check `on_writer` would run there too, and a blocking one would hang the test before
    // the writer exists. The name must match the one open() gives its thread.
    if (support::thread_name() == "log-writer") on_writer();
    return system_clock::now();
  };
}

TEST(PanicReport, AStuckWriterDelaysThePanicOnlyUpToTheLimit) {
  TempDir dir;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The future is captured by value, so the clock keeps its own copy for as long as the writer
  // thread uses it.
  auto sink = LogWriter::open(dir.path(), writer_clock([released] { released.wait(); }));
  ASSERT_TRUE(sink);
  ASSERT_TRUE((*sink)->write("before\n"));  // the writer now waits for the release

  // Runs on another thread so that an endless wait shows up as a failed check. The report may take
  // 200 ms; the 20 s below leave ample room for a slow machine.
  auto reported = std::async(std::launch::async,
                             [&] { report_panic_to_sink(**sink, "thread=main\npayload=stuck\n", 200ms); });
  const bool returned = reported.wait_for(20s) == std::future_status::ready;
  // Comes before the checks: the destructor of `reported` waits for its task, so a report stuck
  // behind the writer would otherwise block the end of the test.
  release.set_value();
  EXPECT_TRUE(returned) << "the panic waited for the stuck writer";
  // The tail is filled by the thread that calls write(), so the report is there whatever the
  // writer thread is doing.
  EXPECT_THAT((*sink)->tail(), testing::HasSubstr("PANIC: thread=main\npayload=stuck\n"));
  (*sink)->flush();  // once free, the writer stores the report after all
  EXPECT_THAT(read_file(log_file_path(dir.path(), system_clock::now())),
              testing::HasSubstr("before\nPANIC: thread=main\npayload=stuck\n"));
}

TEST(PanicReport, APanicOnTheWriterThreadDoesNotWaitForItself) {
  TempDir dir;
  std::atomic<LogWriter*> writer{nullptr};
  std::atomic<bool> reported{false};
  auto sink = LogWriter::open(dir.path(), writer_clock([&] {
                                LogWriter* w = writer.load();
                                // `writer` is null until open() has returned. The exchange lets
                                // one report through: the report is itself a line, whose write
                                // asks the clock again and would otherwise produce another report,
                                // and so on.
                                if (w == nullptr || reported.exchange(true)) return;
                                // The limit of an hour is far beyond the 20 s of flush_for, so a
                                // report that waited for the writer would make that check fail.
                                report_panic_to_sink(*w, "thread=log-writer\npayload=inside\n", hours(1));
                              }));
  ASSERT_TRUE(sink);
  writer = sink->get();
  ASSERT_TRUE((*sink)->write("line\n"));
  // Had the writer waited for its own answer, nothing would reach the file for an hour.
  ASSERT_TRUE((*sink)->flush_for(20s));
  EXPECT_TRUE(reported);
  (*sink)->flush();
  // The report is sent while the batch with "line" is being handled, so it may go out only in the
  // next batch; the second flush waits for that one.
  EXPECT_THAT(read_file(log_file_path(dir.path(), system_clock::now())),
              testing::HasSubstr("PANIC: thread=log-writer\npayload=inside\n"));
}

TEST(PanicReport, ABusyTailIsSkippedButTheLineStillReachesTheFile) {
  TempDir dir;
  auto sink = LogWriter::open(dir.path());
  ASSERT_TRUE(sink);
  std::promise<void> locked, release;
  std::shared_future<void> released = release.get_future().share();
  // Stands for a slow reader of the tail: with_tail keeps the lock until `released` is set.
  std::thread exporter([&] {
    (*sink)->with_tail([&](std::string_view) {
      locked.set_value();
      released.wait();
    });
  });
  // Without this wait the report could take the tail's lock first, and the busy case would not be
  // tested.
  locked.get_future().wait();
  auto reported = std::async(std::launch::async,
                             [&] { report_panic_to_sink(**sink, "thread=main\npayload=busy\n", 5s); });
  const bool returned = reported.wait_for(20s) == std::future_status::ready;
  // The exporter has to be let go before join, and before tail() below, which needs the same lock.
  release.set_value();
  exporter.join();
  EXPECT_TRUE(returned) << "the panic waited for the tail's lock";
  // The skipped line is not added to the tail later, so the file is the one place that has it.
  EXPECT_EQ((*sink)->tail().find("payload=busy"), std::string::npos);
  (*sink)->flush();
  EXPECT_THAT(read_file(log_file_path(dir.path(), system_clock::now())),
              testing::HasSubstr("PANIC: thread=main\npayload=busy\n"));
}
