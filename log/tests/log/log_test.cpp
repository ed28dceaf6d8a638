/*
 * Checks the logging code from single events up to a whole process. Events pass a Filter, then
 * become a LogRecord or a line of text; a LogWriter takes such lines, keeps a recent tail, and has
 * a thread of its own put them into one file per UTC day. Because that thread works behind the
 * caller, tests call flush() before they read a file back. Tests that depend on the date hand the
 * writer a clock of their own, and time zones are set per scope. Process-wide set-up and a
 * deliberate crash run in child processes, judged by exit status and stderr.
 */
#include <atomic>
#include <csignal>
#include <regex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log/log.h"
#include "support/panic.h"
#include "support/thread.h"
#include "log/testing/test_util.h"

using namespace tarvo_log;
using namespace std::chrono;
using testutil::read_file;
using testutil::TempDir;

namespace {

// The line with its leading timestamp replaced by "<ts>".
std::string without_timestamp(const std::string& line) {
  // Anchored at the start, and takes a fraction of exactly three, six or nine digits or none. A
  // line stamped with ".12" therefore fails the expectation below and keeps its timestamp.
  static const std::regex ts(
      R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?[+-]\d\d:\d\d(:\d\d)?)");
  EXPECT_TRUE(std::regex_search(line, ts)) << line;
  return std::regex_replace(line, ts, "<ts>", std::regex_constants::format_first_only);
}

// Makes no check of its own: if no timestamp is found the line comes back unchanged and the
// caller's comparison fails. The pattern has no "^" because a coloured line begins with an escape
// sequence.
std::string strip_colour_timestamp(const std::string& line) {
  // The timestamp sits inside the first grey piece.
  static const std::regex ts(R"(\d{4}-\d\d-\d\dT[0-9:.]+[+-]\d\d:\d\d(:\d\d)?)");
  return std::regex_replace(line, ts, "<ts>", std::regex_constants::format_first_only);
}

// Counts from midnight UTC, since sys_days has no time zone.
sys_time<nanoseconds> at(sys_days day, nanoseconds since_midnight) { return day + since_midnight; }

}  // namespace

TEST(LogRecord, FieldsMessageAndTargetOverride) {
  std::vector<Field> fields{
      field("line", 3),
      field("log.target", "net"),
      field("log.module_path", "quil::x"),
      field("name", std::string("a b")),
      field("ok", true),
      field("message", "hello"),
  };
  LogRecord r = LogRecord::from_event(Event{Level::Warn, "quil::core::chart", fields});
  EXPECT_EQ(r.target, "net");
  // ElementsAre checks order as well as content: the fields that remain keep the order of the
  // event, while the two "log." entries and the message are gone. Values are held as plain text,
  // so 3 becomes "3" and the string gets no quotes.
  EXPECT_THAT(r.fields, testing::ElementsAre(testing::Pair("line", "3"), testing::Pair("name", "a b"),
                                             testing::Pair("ok", "true")));
  EXPECT_EQ(r.message, "hello");

  // A message that is not text is shown by its debug form; a non-text log.target is dropped.
  std::vector<Field> odd{field("message", 42), field("log.target", 7)};
  LogRecord o = LogRecord::from_event(Event{Level::Info, "t", odd});
  EXPECT_EQ(o.message, "42");
  EXPECT_EQ(o.target, "t");
  EXPECT_TRUE(o.fields.empty());
}

TEST(LogLine, PlainForms) {
  struct Case {
    Level level;
    std::vector<Field> fields;
    std::string expected;
  };
  // The level is right-aligned in five columns, so INFO and WARN have two spaces before them,
  // TRACE and ERROR one. Braces appear only when there are fields other than the message, and the
  // colon only when there is a message.
  std::vector<Case> cases{
      {Level::Info, {}, "<ts>  INFO quil::core::chart"},
      {Level::Trace, {field("a", 1), field("b", "x")}, "<ts> TRACE quil::core::chart {a=1 b=x}"},
      {Level::Error, {field("message", "boom")}, "<ts> ERROR quil::core::chart: boom"},
      {Level::Warn,
       {field("line", 3), field("message", "bad note")},
       "<ts>  WARN quil::core::chart {line=3}: bad note"},
      // Values are not escaped.
      {Level::Debug,
       {field("v", "a}\nb"), field("message", "m{")},
       "<ts> DEBUG quil::core::chart {v=a}\nb}: m{"},
  };
  for (const Case& c : cases) {
    auto line = format_log_line(Event{c.level, "quil::core::chart", c.fields});
    // An assertion rather than an expectation, because the result can be empty and is dereferenced
    // next.
    ASSERT_TRUE(line);
    EXPECT_EQ(without_timestamp(*line), c.expected);
  }
}

TEST(LogLine, ConsoleColours) {
  std::vector<Field> fields{field("line", 3), field("k", "v"), field("message", "bad")};
  auto coloured = format_console_line(Event{Level::Warn, "quil::core", fields}, true);
  ASSERT_TRUE(coloured);
  // Each styled piece closes with its own reset, so no style runs on into the "=3" or the message.
  // The level's padding space lies inside the yellow piece.
  EXPECT_EQ(strip_colour_timestamp(*coloured),
            "\x1b[90m<ts> \x1b[0m\x1b[33m WARN\x1b[0m \x1b[90mquil::core\x1b[0m"
            "\x1b[1m{\x1b[0m\x1b[3mline\x1b[0m=3 \x1b[3mk\x1b[0m=v\x1b[1m}\x1b[0m: bad");
  auto plain = format_console_line(Event{Level::Warn, "quil::core", fields}, false);
  // The console form has no space between target and brace, unlike the file form, which gives
  // "quil::core::chart {line=3}".
  EXPECT_EQ(strip_colour_timestamp(*plain), "<ts>  WARN quil::core{line=3 k=v}: bad");

  struct LevelColour {
    Level level;
    const char* piece;
  };
  // Warn is left out here because its colour is part of the full line compared above.
  for (auto [level, piece] :
       {LevelColour{Level::Trace, "\x1b[90mTRACE"}, LevelColour{Level::Debug, "\x1b[35mDEBUG"},
        LevelColour{Level::Info, "\x1b[32m INFO"}, LevelColour{Level::Error, "\x1b[31mERROR"}}) {
    auto l = format_console_line(Event{level, "x", {}}, true);
    EXPECT_NE(l->find(piece), std::string::npos) << *l;
  }
}

// The formatters themselves hold these lines back by returning nothing, with no Filter involved,
// so a caller must test the result before using it. Warn is the first level that passes.
TEST(LogLine, JniBelowWarnSuppressed) {
  EXPECT_FALSE(format_log_line(Event{Level::Info, "jni::env", {}}));
  EXPECT_FALSE(format_console_line(Event{Level::Info, "jni::env", {}}, false));
  EXPECT_TRUE(format_log_line(Event{Level::Warn, "jni::env", {}}));
  EXPECT_TRUE(format_console_line(Event{Level::Warn, "jni::env", {}}, false));
}

TEST(LogTimestamp, FractionAndOffset) {
  sys_days day = sys_days{2026y / 12 / 15};
  struct Case {
    const char* tz;
    nanoseconds t;
    const char* expected;
  };
  // POSIX zone strings count hours west of Greenwich, so "UTC-1" is one hour east: 10:44 UTC
  // prints as 11:44+01:00. "UTC5" takes 02:00 back to 21:00 on the day before. The fraction uses
  // the shortest of zero, three, six or nine digits that loses nothing, so 123456700 ns needs all
  // nine. Offset seconds appear only when they are not zero.
  std::vector<Case> cases{
      {"UTC-1", hours(10) + minutes(44), "2026-12-15T11:44:00+01:00"},
      {"UTC-1", hours(10) + minutes(44) + milliseconds(123), "2026-12-15T11:44:00.123+01:00"},
      {"UTC-1", hours(10) + minutes(44) + microseconds(123456), "2026-12-15T11:44:00.123456+01:00"},
      {"UTC-1", hours(10) + minutes(44) + nanoseconds(123456700), "2026-12-15T11:44:00.123456700+01:00"},
      {"UTC5", hours(2), "2026-12-14T21:00:00-05:00"},
      {"<+0530>-5:30", hours(0), "2026-12-15T05:30:00+05:30"},
      {"<+010030>-1:00:30", hours(0), "2026-12-15T01:00:30+01:00:30"},
  };
  for (const Case& c : cases) {
    testutil::ScopedTz tz(c.tz);
    // The cast is needed because at() counts nanoseconds and the clock's own unit may be coarser;
    // the row with nine digits needs a clock that counts nanoseconds.
    EXPECT_EQ(format_timestamp(time_point_cast<system_clock::duration>(at(day, c.t))), c.expected) << c.tz;
  }
}

TEST(LogFilter, DirectivesAndDefault) {
  Filter def = Filter::default_filter();
  EXPECT_TRUE(def.enabled(Level::Debug, "tarvo::scene::song"));
  EXPECT_FALSE(def.enabled(Level::Trace, "tarvo::scene::song"));
  // Debug is on for the tarvo target but not for these libraries, which still pass at Info.
  EXPECT_FALSE(def.enabled(Level::Debug, "http"));
  EXPECT_FALSE(def.enabled(Level::Debug, "tls::handshake"));
  EXPECT_TRUE(def.enabled(Level::Info, "http"));
  EXPECT_EQ(def.most_verbose(), Level::Debug);

  // Mixes good directives with ones to be skipped, stray spaces and an upper-case level. "=info"
  // must not count as a bare level: if it replaced "warn", the row for Info on "tarvo" would come
  // out true.
  Filter f = Filter::parse(" warn , quil=trace,quil::core=error,,bogus,x=nope,=info, tarvo::net = OFF ");
  struct Case {
    Level level;
    const char* target;
    bool on;
  };
  for (auto [level, target, on] : std::vector<Case>{
           {Level::Trace, "quil::judge", true},
           {Level::Warn, "quil::core::chart", false},  // longest prefix wins
           {Level::Error, "quil::core::chart", true},
           {Level::Info, "tarvo", false},  // bare level for the rest
           {Level::Warn, "tarvo", true},
           {Level::Error, "tarvo::net::x", false},  // off
           {Level::Error, "x", true},               // "x=nope" skipped
       })
    EXPECT_EQ(f.enabled(level, target), on) << target << " " << level_name(level);
  // Comes from "quil=trace" alone, though the bare level is only warn: the result is the widest
  // level over all targets, not the default one.
  EXPECT_EQ(f.most_verbose(), Level::Trace);

  // Nothing readable: only errors.
  Filter junk = Filter::parse("loud,=,a=b");
  EXPECT_TRUE(junk.enabled(Level::Error, "a"));
  EXPECT_FALSE(junk.enabled(Level::Warn, "a"));
  // With everything off there is no most verbose level, so the result is empty rather than Error.
  EXPECT_EQ(Filter::parse("off").most_verbose(), std::nullopt);
}

TEST(LogFilter, FromEnvironment) {
  // Clears a value inherited from the shell, which would otherwise decide the next two checks.
  unsetenv("TARVO_TEST_FILTER");
  EXPECT_FALSE(Filter::from_env("TARVO_TEST_FILTER").enabled(Level::Debug, "http::client"));
  EXPECT_TRUE(Filter::from_env("TARVO_TEST_FILTER").enabled(Level::Debug, "quil::core"));
  setenv("TARVO_TEST_FILTER", "error", 1);
  EXPECT_FALSE(Filter::from_env("TARVO_TEST_FILTER").enabled(Level::Warn, "quil::core"));
  // Not valid text (a stray byte, an encoded surrogate, an overlong slash): default applies.
  for (const char* bad : {"error,\xff", "error,\xed\xa0\x80", "error,\xe0\x80\xaf"}) {
    // Each bad value starts with a readable "error,". If that part were honoured, Debug would be
    // off, so the check shows that the whole value is rejected and not just its broken end.
    setenv("TARVO_TEST_FILTER", bad, 1);
    EXPECT_TRUE(Filter::from_env("TARVO_TEST_FILTER").enabled(Level::Debug, "quil::core")) << bad;
  }
  unsetenv("TARVO_TEST_FILTER");
}

TEST(LogCapture, SeesMacroEvents) {
  // Has to exist before the events below are logged, as it is what collects them.
  LogCapture capture;
  QUIL_DEBUG("quil::core::anim", {field("frame", 12)}, "keyframe {} out of order", 3);
  QUIL_WARN("quil::core::anim", "plain {}", "text");
  QUIL_INFO("quil::core::anim", {field("only", "fields")});
  auto records = capture.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, Level::Debug);
  EXPECT_EQ(records[0].target, "quil::core::anim");
  EXPECT_THAT(records[0].fields, testing::ElementsAre(testing::Pair("frame", "12")));
  EXPECT_EQ(records[0].message, "keyframe 3 out of order");
  EXPECT_TRUE(capture.contains(Level::Warn, "plain text"));
  EXPECT_FALSE(capture.contains(Level::Error, "plain text"));
  // An event logged with fields alone has no message at all, which differs from an empty one.
  EXPECT_FALSE(records[2].message);
}

TEST(LogWriter, TailAndFileLines) {
  TempDir dir;
  // A fixed noon keeps the file name known in advance, whatever day the test runs.
  auto clock = [] { return system_clock::time_point(sys_days{2026y / 12 / 15} + hours(12)); };
  // Neither "logs" nor "nested" exists yet, so open() has to create the whole path.
  auto writer = LogWriter::open(dir.path() / "logs" / "nested", clock);
  ASSERT_TRUE(writer) << writer.error().one_line();
  auto& w = **writer;
  ASSERT_TRUE(w.write("abc"));
  ASSERT_TRUE(w.write("def\n"));
  ASSERT_TRUE(w.write(""));
  // A newline is added only where the text lacks one: "abc" gains one, "def\n" stays as it is, and
  // "" becomes an empty line. The tail is read before the flush, so it must not depend on the file
  // being up to date.
  EXPECT_EQ(w.tail(), "abc\ndef\n\n");
  w.flush();
  EXPECT_EQ(read_file(dir.path() / "logs/nested/tarvo.2026-12-15.log"), "abc\ndef\n\n");
}

TEST(LogWriter, TailTrimsToWholeLines) {
  TempDir dir;
  auto writer = LogWriter::open(dir.path());
  ASSERT_TRUE(writer);
  std::string line(99, 'x');
  for (int i = 0; i < 700; ++i) ASSERT_TRUE((*writer)->write(line));  // 70,000 bytes
  std::string tail = (*writer)->tail();
  // Each stored line is 100 bytes with its newline. 655 of them make 65,500 bytes and one more
  // would make 65,600, so the cap lies between the two and the oldest lines go whole, never cut in
  // the middle.
  EXPECT_EQ(tail.size(), 65500u);
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 655);

  // A single line above the cap is still accepted by write(), but the tail cannot hold it whole,
  // and the older lines before it have been pushed out, so nothing remains.
  ASSERT_TRUE((*writer)->write(std::string(70000, 'y')));
  EXPECT_EQ((*writer)->tail(), "");
}

TEST(LogWriter, DayFileFollowsUtcDateAndRotates) {
  testutil::ScopedTz tz("UTC-2");  // local date runs two hours ahead
  TempDir dir;
  // Atomic because the writer's thread reads the clock while the test moves it forward.
  std::atomic<system_clock::rep> now{
      duration_cast<system_clock::duration>(
          (sys_days{2026y / 12 / 15} + hours(22) + minutes(30)).time_since_epoch())
          .count()};
  auto clock = [&] { return system_clock::time_point(system_clock::duration(now.load())); };
  auto writer = LogWriter::open(dir.path(), clock);
  ASSERT_TRUE(writer);
  // Local time is already 2026-12-16 00:30.
  ASSERT_TRUE((*writer)->write("late"));
  (*writer)->flush();
  // The flush above must come before this change. The writer takes the day from the clock as it
  // handles a line, so a "late" still waiting could otherwise land in the file of the 16th.
  now = duration_cast<system_clock::duration>((sys_days{2026y / 12 / 16} + minutes(1)).time_since_epoch())
            .count();
  ASSERT_TRUE((*writer)->write("next day"));
  (*writer)->flush();
  EXPECT_EQ(read_file(dir.path() / "tarvo.2026-12-15.log"), "late\n");
  EXPECT_EQ(read_file(dir.path() / "tarvo.2026-12-16.log"), "next day\n");
  EXPECT_EQ(log_file_path(dir.path(), clock()), dir.path() / "tarvo.2026-12-16.log");
}

TEST(LogWriter, AppendsAndKeepsSevenDayFiles) {
  TempDir dir;
  // Days 1 to 9 exist, and the clock below stands on the 9th. Keeping seven, today's included,
  // leaves the 3rd to the 9th.
  for (int d = 1; d <= 9; ++d)
    testutil::write_file(dir.path() / fmt::format("tarvo.2026-12-{:02}.log", d), "old\n");
  // Not day files: left alone whatever their names look like.
  for (const char* other :
       {"tarvo.log", "tarvo-notes.log", "tarvo.2026-13-01.log", "tarvo.2026-12-1.log", "x.txt"})
    testutil::write_file(dir.path() / other, "keep");
  // This folder and the link below carry valid day-file names older than the rest, so a clean-up
  // that went by name alone would remove them first.
  std::filesystem::create_directory(dir.path() / "tarvo.2026-11-01.log");
  std::filesystem::create_symlink(dir.path() / "x.txt", dir.path() / "tarvo.2026-11-02.log");

  auto clock = [] { return system_clock::time_point(sys_days{2026y / 12 / 9} + hours(1)); };
  auto writer = LogWriter::open(dir.path(), clock);
  ASSERT_TRUE(writer);
  ASSERT_TRUE((*writer)->write("new"));
  (*writer)->flush();

  std::vector<std::string> day_files;
  // The name test would let the folder and the link through. is_regular_file() follows links and
  // is true for the one to x.txt, hence the separate is_symlink() check. Iteration order is
  // unspecified, so the names are sorted before comparison.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    if (parse_day_file_name(e.path().filename().string()) && e.is_regular_file() && !e.is_symlink())
      day_files.push_back(e.path().filename().string());
  std::sort(day_files.begin(), day_files.end());
  EXPECT_THAT(day_files,
              testing::ElementsAre("tarvo.2026-12-03.log", "tarvo.2026-12-04.log", "tarvo.2026-12-05.log",
                                   "tarvo.2026-12-06.log", "tarvo.2026-12-07.log", "tarvo.2026-12-08.log",
                                   "tarvo.2026-12-09.log"));
  // The file of the 9th existed before open(), so the new line must be appended after "old", not
  // replace it.
  EXPECT_EQ(read_file(dir.path() / "tarvo.2026-12-09.log"), "old\nnew\n");
  for (const char* other :
       {"tarvo.log", "tarvo-notes.log", "tarvo.2026-13-01.log", "tarvo.2026-12-1.log", "x.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / other)) << other;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tarvo.2026-11-01.log"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "tarvo.2026-11-02.log"));
}

TEST(LogWriter, ThreadsKeepTheirOrder) {
  TempDir dir;
  auto writer = LogWriter::open(dir.path());
  ASSERT_TRUE(writer);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // t is captured by value, because the outer loop changes it while the threads run.
      for (int i = 0; i < 500; ++i) ASSERT_TRUE((*writer)->write(fmt::format("t{} {}", t, i)));
    });
  for (auto& th : threads) th.join();
  (*writer)->flush();
  std::istringstream in(read_file(log_file_path(dir.path(), system_clock::now())));
  std::vector<int> next(4, 0);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    int t = 0, i = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "t%d %d", &t, &i), 2) << line;
    // Only the order within one thread is fixed: each thread's numbers must run 0, 1, 2 and so on,
    // however the threads interleave.
    EXPECT_EQ(i, next[t]++);
    ++lines;
  }
  EXPECT_EQ(lines, 2000);
}

// Lines from several threads gather into shared batches: each line arrives whole and in
// its thread's order, lines longer than a batch included, and a flush made while others
// keep writing returns only once the flushing thread's own lines are in the file.
TEST(LogWriter, BatchesFromSeveralThreadsArriveWholeAndFlushesWaitForThem) {
  TempDir dir;
  auto writer = LogWriter::open(dir.path());
  ASSERT_TRUE(writer);
  const auto file = log_file_path(dir.path(), system_clock::now());
  constexpr int kThreads = 4, kLines = 400;
  auto line_of = [](int t, int i) {
    // Every 97th line is longer than a whole batch.
    const std::size_t pad = i % 97 == 50 ? 100'000 : std::size_t(i % 13) * 9;
    return fmt::format("t{} {} {}", t, i, std::string(pad, char('a' + t)));
  };
  std::atomic<int> flush_misses{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        ASSERT_TRUE((*writer)->write(line_of(t, i)));
        // One thread, eight times in all, since each check reads the whole file back while the
        // others keep writing.
        if (t == 0 && i % 50 == 0) {
          (*writer)->flush();
          // The newline is part of the search, so a line of which only the beginning has reached
          // the file counts as a miss.
          if (read_file(file).find(line_of(t, i) + "\n") == std::string::npos) ++flush_misses;
        }
      }
    });
  for (auto& th : threads) th.join();
  (*writer)->flush();
  EXPECT_EQ(flush_misses.load(), 0);
  std::istringstream in(read_file(file));
  std::vector<int> next(kThreads, 0);
  std::string line;
  while (std::getline(in, line)) {
    int t = 0, i = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "t%d %d", &t, &i), 2) << line.substr(0, 40);
    // Guards the index into next, as t comes from text that could be damaged.
    ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 40);
    // Stops at the first gap, because every later line of that thread would then be out of step
    // too.
    ASSERT_EQ(i, next[t]) << "thread " << t;
    // Rebuilds the full line and compares it. The padding letter differs by thread, so a piece of
    // another thread's line in the middle shows up even when the two numbers at the front are
    // right.
    EXPECT_EQ(line, line_of(t, i));
    ++next[t];
  }
  // The loop proves order but not completeness; this catches lines lost at a thread's end.
  EXPECT_THAT(next, testing::Each(kLines));
}

TEST(LogWriter, OpenFailsWithoutFolder) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so creating "logs" fails whatever
  // rights the user running the test has.
  testutil::write_file(dir.path() / "file", "x");
  EXPECT_FALSE(LogWriter::open(dir.path() / "file" / "logs"));
}

// Set-up is once per process, so it runs in a child.
TEST(InitLogging, FilterFileAndConsole) {
  // This style starts the test program anew for the child instead of only forking, so the child
  // has no logging state or half-copied threads from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  // Exit code 3 means something was set up too early, 2 that no writer came up, 1 that a later
  // check failed. count() must run exactly once: the filtered http::client call may not evaluate
  // its arguments. _Exit skips normal shutdown, hence the explicit flush before the file is read.
  // The pattern at the end is matched against the child's stderr, which covers the console side.
  EXPECT_EXIT(
      {
        unsetenv("TARVO_LOG");
        // Nothing before set-up: no writer and no level enabled. The child's exit code is
        // all that counts, so every check ends in it.
        if (global_log_writer() != nullptr || enabled(Level::Error, "tarvo")) std::_Exit(3);
        init_logging(dir.path() / "logs");
        auto sink = global_log_writer();
        if (!sink) std::_Exit(2);
        int evaluated = 0;
        auto count = [&] { return ++evaluated; };
        QUIL_DEBUG("tarvo::scene::song", {field("n", count())}, "entered");
        QUIL_DEBUG("http::client", "skipped {}", count());
        QUIL_INFO("jni::env", "hidden");
        QUIL_WARN("jni::env", "shown");
        log_bridge("tls", Level::Info, "bridged");
        log_bridge("tls", Level::Debug, "dropped");
        sink->flush();
        std::string file = read_file(log_file_path(dir.path() / "logs", system_clock::now()));
        bool ok = evaluated == 1 &&
                  file.find("DEBUG tarvo::scene::song {n=1}: entered\n") != std::string::npos &&
                  file.find("skipped") == std::string::npos && file.find("hidden") == std::string::npos &&
                  file.find(" WARN jni::env: shown\n") != std::string::npos &&
                  file.find(" INFO tls: bridged\n") != std::string::npos &&
                  file.find("dropped") == std::string::npos && max_level() == Level::Debug;
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "DEBUG.*tarvo::scene::song");
}

TEST(InitLogging, UnusableFolderLeavesConsoleOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  testutil::write_file(dir.path() / "file", "x");
  // The exit code shows that there is no writer, the pattern that the warning still reached
  // stderr. The pattern matches only the uncoloured form, since colour codes would stand between
  // level and target.
  EXPECT_EXIT(
      {
        setenv("TARVO_LOG", "warn", 1);
        init_logging(dir.path() / "file" / "logs");
        QUIL_INFO("tarvo", "not shown");
        QUIL_WARN("tarvo", "console only");
        std::_Exit(global_log_writer() == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "WARN tarvo: console only");
}

namespace {

// Volatile, so the compiler cannot assume it stays false and treat the recursion as endless.
volatile bool g_stop_recursing = false;

// Adding pad[0] after the recursive call keeps it from being a tail call, which could be turned
// into a loop that uses no stack. The volatile array makes each frame take at least 1024 bytes.
[[gnu::noinline]] int overflow_stack(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (g_stop_recursing) return pad[0];
  return overflow_stack(depth + 1) + pad[0];
}

}  // namespace

// The writer asks the clock for the day of every line, so a clock that runs the thread out
// of stack makes the writer thread overflow; the report must still come out.
TEST(LogWriterDeathTest, AStackOverflowOnTheWriterThreadIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP();  // the sanitizers catch the overflow with handlers of their own
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  // The clock overflows only on the thread named "log-writer", so a call from any other thread
  // gets the real time. The long sleep keeps the process alive while the writer thread reaches the
  // line; if nothing crashes, exit code 3 fails the test, which accepts only death by SIGSEGV with
  // the report on stderr.
  EXPECT_EXIT(
      {
        support::install_fatal_handlers();
        auto clock = [] {
          if (support::thread_name() == "log-writer") overflow_stack(0);
          return system_clock::now();
        };
        auto writer = LogWriter::open(dir.path() / "logs", clock);
        if (!writer) std::_Exit(2);
        (void)(*writer)->write("line\n");
        std::this_thread::sleep_for(10s);
        std::_Exit(3);
      },
      testing::KilledBySignal(SIGSEGV), "fatal signal SIGSEGV\n.*thread 'log-writer' panicked");
}
