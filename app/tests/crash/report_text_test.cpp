// The crash report text of an export, at fixed moments of the wall clock.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app/crash.h"

namespace {

using std::chrono::system_clock;

// The nanosecond argument converts to the clock's own duration without a cast, so a system_clock
// with coarser ticks would not compile here.
system_clock::time_point at(std::chrono::nanoseconds since_1970) {
  return system_clock::time_point(since_1970);
}

TEST(CrashReportText, CountsHundredNanosecondIntervalsSince1601) {
  using namespace std::chrono_literals;
  struct Case {
    std::chrono::nanoseconds since_1970;
    const char* intervals;
  };
  // The first case is the offset between 1601 and 1970. The others show the rounding: 1 s + 250 ns
  // adds 10,000,000 + 2 intervals, and -50 ns gives one interval less than the offset, so part
  // intervals go down even before 1970.
  for (const Case& c : {Case{0ns, "116444736000000000"}, Case{1s + 250ns, "116444736010000002"},
                        Case{-1s, "116444735990000000"}, Case{-50ns, "116444735999999999"}}) {
    const std::string text = tarvo::crash::crash_report_text("s", "r", at(c.since_1970));
    EXPECT_NE(text.find(std::string("\ntime=SystemTime { intervals: ") + c.intervals + " }\n"),
              std::string::npos)
        << text;
  }
}

TEST(CrashReportText, HasTheFixedFormAroundSummaryAndReport) {
  // 1,700,000,000 s are 17,000,000,000,000,000 intervals, which with the 1601 offset make the
  // 133444736000000000 expected below.
  const std::string text =
      tarvo::crash::crash_report_text("boom", "R", at(std::chrono::seconds(1'700'000'000)));
#if defined(__x86_64__)
  const char* arch = "x86_64";
#elif defined(__aarch64__)
  const char* arch = "aarch64";
#endif
  EXPECT_EQ(text, std::string("Tarvo 0.8.4 (unknown)\nos=linux arch=") + arch +
                      "\ntime=SystemTime { intervals: 133444736000000000 }\nsummary=boom\n\nR");
}

}  // namespace
