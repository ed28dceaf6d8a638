/*
 * Follows a panic from the hook to the report text, the crash slot and the log, and then the logs
 * and crash text into an exported zip, which is read back with libzip. Tests of the process-wide
 * hook run in child processes, while the others open their own LogWriter in a temporary folder.
 * Lines are stored by a separate writer thread, so those tests flush before they read a log file.
 * The clock passed to the writer fixes the day or lets a test block or enter that thread.
 */
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/crash.h"
#include "engine/log.h"
#include "support/panic.h"
#include "support/thread.h"
#include "common/test_util.h"

using namespace quil::log;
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

// An entry as read back from the archive, with its time packed again into the DOS form that the
// zip format stores.
struct ZipEntry {
  std::string name;
  std::string bytes;
  zip_uint16_t method;
  zip_uint32_t attributes;
  zip_uint8_t opsys;
  zip_uint16_t dos_time, dos_date;
};

// If the archive cannot be opened, this records a failure and returns an empty list, so the
// callers check the number of entries before they index into it.
std::vector<ZipEntry> read_zip(const std::filesystem::path& path) {
  std::vector<ZipEntry> out;
  int error = 0;
  // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive with contradictory
  // headers fails to open.
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  // Not ASSERT_NE, which returns without a value and so cannot be used in a function that returns
  // a vector.
  EXPECT_NE(z, nullptr) << "zip error " << error;
  if (z == nullptr) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    // st.size is the uncompressed size, so the buffer fits what zip_fread delivers after
    // inflating.
    ZipEntry e{st.name, std::string(st.size, '\0'), st.comp_method, 0, 0, 0, 0};
    zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &e.opsys, &e.attributes);
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    zip_fread(f, e.bytes.data(), e.bytes.size());
    zip_fclose(f);
    std::tm tm{};
    time_t mt = st.mtime;
    // libzip reads the stored DOS time as local time, so converting back with localtime_r gives
    // the stored fields in whichever zone the test runs.
    localtime_r(&mt, &tm);
    // The year counts from 1980 in the top bits, followed by the month from 1 and the day, while
    // tm_year counts from 1900. 1 January 1980 gives (0 << 9) | (1 << 5) | 1 = 33.
    e.dos_date = zip_uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // DOS time has steps of two seconds, so 59 seconds are stored as 29.
    e.dos_time = zip_uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    out.push_back(std::move(e));
  }
  zip_close(z);
  return out;
}

// Midday in UTC falls on the same calendar day in zones less than twelve hours from UTC, so the
// log file's date does not hang on the local zone there.
system_clock::time_point noon(sys_days day) { return system_clock::time_point(day + hours(12)); }

}  // namespace

TEST(CrashReport, Template) {
  // The backtrace brings its own last newline, and none is added after it.
  EXPECT_EQ(crash_report("loader", "src/a.cpp:10:5", "bad 7", "0# f\n1# g\n"),
            "thread=loader\nlocation=src/a.cpp:10:5\npayload=bad 7\nbacktrace:\n0# f\n1# g\n");
}

// The hook and the crash slot live once per process, so each scenario runs in a child.
TEST(PanicHook, WorkerAndMainThreadPanics) {
  // The scenario starts threads, so the child runs the test binary afresh instead of continuing
  // from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In this style the child runs the test from its start, so it gets a folder of its own here.
  TempDir dir;
  // The counting hook is set before init_logging, so the four calls at the end show that the later
  // hook still passes panics on: loader, unnamed, first and second. All four reach the file, but
  // the slot keeps the first one of the main thread. A thrown 42 has no message and is reported as
  // an unknown panic. The backtrace heading is 11 characters long, so a size beyond its start plus
  // 12 means that text follows it. _Exit ends the child with its verdict without running
  // destructors.
  EXPECT_EXIT(
      {
        static std::atomic<int> previous_calls{0};
        support::set_panic_hook([](const support::PanicInfo&) { previous_calls++; });
        support::set_thread_name("main");
        init_logging(dir.path());
        auto sink = global_log_writer();
        CHILD_EXPECT(sink);

        std::thread loader([] {
          // Thread names go into the report; a thread that sets none appears as unnamed.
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

// Here the main thread has no name and still fills the slot, whereas the unnamed worker in the
// test above did not. The name is therefore not what decides it.
TEST(PanicHook, WithoutSinkStillFillsSlot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No log writer is opened in this child, so the report must reach the slot without one.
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
    // The writer is recognised by its thread name, so these tests depend on that name. Calls from
    // other threads get the time at once, which keeps the test thread from blocking itself.
    if (support::thread_name() == "log-writer") on_writer();
    return system_clock::now();
  };
}

TEST(PanicReport, AStuckWriterDelaysThePanicOnlyUpToTheLimit) {
  TempDir dir;
  std::promise<void> release;
  // Shared, because the clock is copied into a std::function and may wait more than once. After
  // the release, later waits return at once.
  std::shared_future<void> released = release.get_future().share();
  auto sink = LogWriter::open(dir.path(), writer_clock([released] { released.wait(); }));
  ASSERT_TRUE(sink);
  ASSERT_TRUE((*sink)->write("before\n"));  // the writer now waits for the release

  // Runs on a thread of its own, so that a report that hangs can be noticed here.
  auto reported = std::async(std::launch::async,
                             [&] { report_panic_to_sink(**sink, "thread=main\npayload=stuck\n", 200ms); });
  // The limit given to the report is 200 ms; the 20 seconds leave room for a slow machine and are
  // reached only if the limit is not kept.
  const bool returned = reported.wait_for(20s) == std::future_status::ready;
  // Must come before the checks end the test: the future from std::async waits for its task when
  // destroyed, and the flush below needs a free writer.
  release.set_value();
  EXPECT_TRUE(returned) << "the panic waited for the stuck writer";
  EXPECT_THAT((*sink)->tail(), testing::HasSubstr("PANIC: thread=main\npayload=stuck\n"));
  (*sink)->flush();  // once free, the writer stores the report after all
  // The report comes after the line that was already queued, so the order of writing is kept.
  EXPECT_THAT(read_file(log_file_path(dir.path(), system_clock::now())),
              testing::HasSubstr("before\nPANIC: thread=main\npayload=stuck\n"));
}

TEST(PanicReport, APanicOnTheWriterThreadDoesNotWaitForItself) {
  TempDir dir;
  // Both atomics are shared with the writer thread and captured by reference, so they are declared
  // before the sink and outlive it.
  std::atomic<LogWriter*> writer{nullptr};
  std::atomic<bool> reported{false};
  auto sink = LogWriter::open(dir.path(), writer_clock([&] {
                                LogWriter* w = writer.load();
                                // Until the pointer is set below there is nothing to report to.
                                // The exchange lets one call through; otherwise the report's own
                                // line would ask the clock again and start another report.
                                if (w == nullptr || reported.exchange(true)) return;
                                // The hour is far longer than the 20 seconds allowed for the
                                // flush, so a writer waiting for itself shows up as a failed
                                // flush.
                                report_panic_to_sink(*w, "thread=log-writer\npayload=inside\n", hours(1));
                              }));
  ASSERT_TRUE(sink);
  // Set before the first write, so that this line's call to the clock triggers the report.
  writer = sink->get();
  ASSERT_TRUE((*sink)->write("line\n"));
  // Had the writer waited for its own answer, nothing would reach the file for an hour.
  ASSERT_TRUE((*sink)->flush_for(20s));
  EXPECT_TRUE(reported);
  (*sink)->flush();
  EXPECT_THAT(read_file(log_file_path(dir.path(), system_clock::now())),
              testing::HasSubstr("PANIC: thread=log-writer\npayload=inside\n"));
}

TEST(PanicReport, ABusyTailIsSkippedButTheLineStillReachesTheFile) {
  TempDir dir;
  auto sink = LogWriter::open(dir.path());
  ASSERT_TRUE(sink);
  // The first promise tells the test that the lock is held, and the second tells the exporter to
  // let go of it.
  std::promise<void> locked, release;
  std::shared_future<void> released = release.get_future().share();
  std::thread exporter([&] {
    (*sink)->with_tail([&](std::string_view) {
      locked.set_value();
      released.wait();
    });
  });
  // Without this wait the report could reach the tail before the exporter has locked it, and the
  // test would prove nothing.
  locked.get_future().wait();
  auto reported = std::async(std::launch::async,
                             [&] { report_panic_to_sink(**sink, "thread=main\npayload=busy\n", 5s); });
  const bool returned = reported.wait_for(20s) == std::future_status::ready;
  // Released and joined before the checks, because a std::thread that is destroyed while still
  // joinable ends the process.
  release.set_value();
  exporter.join();
  EXPECT_TRUE(returned) << "the panic waited for the tail's lock";
  // The tail skips this report for good; it is not added once the lock is free.
  EXPECT_EQ((*sink)->tail().find("payload=busy"), std::string::npos);
  (*sink)->flush();
  EXPECT_THAT(read_file(log_file_path(dir.path(), system_clock::now())),
              testing::HasSubstr("PANIC: thread=main\npayload=busy\n"));
}

TEST(ExportLogs, DayWindowTailAndCrashText) {
  TempDir dir;
  auto writer = LogWriter::open(dir.path() / "logs", [] { return noon(sys_days{2026y / 12 / 15}); });
  ASSERT_TRUE(writer);
  // Day 15 is left to the writer, whose clock stands on that day, and day 11 becomes a folder
  // below.
  for (int d = 8; d <= 16; ++d)
    if (d != 15 && d != 11)
      testutil::write_file(dir.path() / "logs" / fmt::format("tarvo.2026-12-{:02}.log", d),
                           fmt::format("day {}\n", d));
  // Near misses for the name pattern: no valid date, another name, text before the prefix and
  // another extension.
  for (const char* skipped :
       {"tarvo.notadate.log", "other.log", "xtarvo.2026-12-10.log", "tarvo.2026-12-10.txt"})
    testutil::write_file(dir.path() / "logs" / skipped, "no");
  std::filesystem::create_directory(dir.path() / "logs" / "tarvo.2026-12-11.log");
  ASSERT_TRUE((*writer)->write("just before export"));

  auto out = dir.path() / "export.zip";
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With the day given as the 15th, the window starts on the 9th, so day 8 is left out. Day 16 is
  // after that day and still goes in.
  auto result = export_logs(**writer, fd, "crash text", 2026y / 12 / 15);
  ASSERT_TRUE(result) << result.error().one_line();
  // export_logs takes over the descriptor and closes it. fcntl fails with -1 on a closed one, so
  // this must run before another file is opened and reuses the number.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed

  auto entries = read_zip(out);
  // The day of 2026-12-11 is a folder here, which is skipped.
  ASSERT_EQ(entries.size(), 9u);
  std::vector<std::string> day_names;
  // A folder listing has no fixed order, so the seven day names are sorted before comparing. The
  // tail and the crash text have fixed places after them.
  for (std::size_t i = 0; i < 7; ++i) day_names.push_back(entries[i].name);
  std::sort(day_names.begin(), day_names.end());
  std::vector<std::string> expected;
  for (int d = 9; d <= 16; ++d)
    if (d != 11) expected.push_back(fmt::format("tarvo.2026-12-{:02}.log", d));
  EXPECT_EQ(day_names, expected);
  EXPECT_EQ(entries[7].name, "log-tail.txt");
  EXPECT_EQ(entries[8].name, "crash.txt");
  // The writer ended the line with a newline, while the crash text below is stored exactly as
  // given.
  EXPECT_EQ(entries[7].bytes, "just before export\n");
  EXPECT_EQ(entries[8].bytes, "crash text");
  for (const ZipEntry& e : entries) {
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    EXPECT_EQ(e.opsys, ZIP_OPSYS_UNIX) << e.name;
    // For Unix entries the upper 16 bits hold the file mode: a regular file with permissions 0644.
    EXPECT_EQ(e.attributes >> 16, 0100644u) << e.name;
    // Each entry carries 1 January 1980 at midnight, the earliest DOS date, and not the time of
    // the export.
    EXPECT_EQ(e.dos_date, (0 << 9) | (1 << 5) | 1) << e.name;
    EXPECT_EQ(e.dos_time, 0) << e.name;
    if (e.name == "tarvo.2026-12-15.log") {
      EXPECT_EQ(e.bytes, "just before export\n");  // flushed before export
    } else if (e.name == "tarvo.2026-12-09.log") {
      EXPECT_EQ(e.bytes, "day 9\n");
    }
  }
}

TEST(ExportLogs, NoDayFilesAndEmptyCrashText) {
  TempDir dir;
  // The writer's clock is years before the day passed to the export, so a file of its own would
  // fall outside the window.
  auto writer = LogWriter::open(dir.path(), [] { return noon(sys_days{2020y / 1 / 1}); });
  ASSERT_TRUE(writer);
  auto out = dir.path() / "export.zip";
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_TRUE(export_logs(**writer, fd, "", 2026y / 12 / 15));
  auto entries = read_zip(out);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "log-tail.txt");
  EXPECT_EQ(entries[1].name, "crash.txt");
  // An empty crash text still gets its entry, so the archive has the same two files at its end.
  EXPECT_EQ(entries[1].bytes, "");
}

TEST(ExportLogs, ListingFailureClosesFile) {
  TempDir dir;
  auto writer = LogWriter::open(dir.path() / "logs");
  ASSERT_TRUE(writer);
  (*writer)->flush();
  // Removed after the writer has opened it, so that the listing inside the export is what fails.
  std::filesystem::remove_all(dir.path() / "logs");
  int fd = ::open((dir.path() / "export.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto result = export_logs(**writer, fd, "x");
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error().one_line(), testing::HasSubstr("cannot list"));
  // The descriptor is closed on the failing path too, so a caller must not close it again.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}
