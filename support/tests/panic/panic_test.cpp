/*
 * Checks how panics are reported and contained. A panic first runs the installed hook on the
 * panicking thread, and catch_panic then turns it into an error with its text and location. The
 * hook is shared by all threads, so tests that replace it must put the old one back. The death
 * tests run their statement in a child process, because it ends by a signal.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "support/panic.h"
#include "support/thread.h"

namespace {

// Installs a recording hook in front of the current one for the test's duration.
struct RecordingHook {
  std::vector<std::string> payloads;
  std::vector<std::string> threads;
  support::PanicHook previous;
  RecordingHook() {
    // The recorder takes the place of the earlier hook without calling it, and keeps it only so
    // that the destructor can put it back. The new hook captures this, so the object must stay
    // where it is until then.
    previous = support::take_panic_hook();
    support::set_panic_hook([this](const support::PanicInfo& info) {
      // No lock guards the two vectors, so panics recorded by one object must not overlap.
      payloads.emplace_back(info.payload_or("<none>"));
      threads.emplace_back(support::thread_name().value_or("unnamed"));
    });
  }
  ~RecordingHook() { support::set_panic_hook(std::move(previous)); }
};

}  // namespace

TEST(Panic, CaughtOnTheCallingThreadWithPayloadAndLocation) {
  RecordingHook hook;
  // Holds the line of the PANIC below, so the two lines must stay next to each other.
  const auto line = __LINE__ + 1;
  auto r = support::catch_panic([]() -> int { PANIC("chart {} has no lines", 7); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().payload_or_unknown(), "chart 7 has no lines");
  EXPECT_EQ(r.error().location.line, line);
  EXPECT_NE(r.error().location.file.find("panic_test.cpp"), std::string::npos);
  EXPECT_EQ(hook.payloads, std::vector<std::string>{"chart 7 has no lines"});

  auto fine = support::catch_panic([] { return 3; });
  EXPECT_EQ(fine.value(), 3);
}

TEST(Panic, CheckUsesTheExactMessage) {
  RecordingHook hook;
  EXPECT_NO_THROW(support::check(true, "unused"));
  // Caught by hand to compare the whole message; FAIL covers the case where check returns.
  try {
    support::check(false, "assertion failed: !keyframes.is_empty()");
    FAIL() << "check did not panic";
  } catch (const support::Panic& p) {
    EXPECT_STREQ(p.what(), "assertion failed: !keyframes.is_empty()");
  }
}

TEST(Panic, HooksChainInFrontOfThePreviousOne) {
  RecordingHook inner;
  std::vector<std::string> order;
  auto previous = support::take_panic_hook();
  // The previous hook is captured by copy, so it can still be called here and installed again
  // after the panic. It is the recorder's, which is why the text reaches inner after "outer" is
  // noted.
  support::set_panic_hook([&, previous](const support::PanicInfo& info) {
    order.emplace_back("outer");
    previous(info);
  });
  (void)support::catch_panic([] { support::panic("x"); });
  // Drops the outer hook while order, which it holds by reference, is still alive.
  support::set_panic_hook(previous);
  EXPECT_EQ(order, std::vector<std::string>{"outer"});
  EXPECT_EQ(inner.payloads, std::vector<std::string>{"x"});
}

TEST(Panic, ForeignExceptionsAtABoundaryAreReportedAsPanics) {
  RecordingHook hook;
  auto a = support::catch_panic([] { throw std::runtime_error("disk on fire"); });
  auto b = support::catch_panic([] { throw 42; });
  ASSERT_FALSE(a);
  ASSERT_FALSE(b);
  EXPECT_EQ(a.error().payload_or_unknown(), "disk on fire");
  EXPECT_EQ(b.error().payload_or_unknown(), "unknown panic");
  EXPECT_EQ(hook.payloads, (std::vector<std::string>{"disk on fire", "<none>"}));
}

TEST(Panic, HookRunsOnThePanickingThreadWithItsName) {
  RecordingHook hook;
  std::thread t([] {
    EXPECT_EQ(support::thread_name(), std::nullopt);
    support::set_thread_name("loader");
    EXPECT_EQ(support::thread_name(), "loader");
    (void)support::catch_panic([] { support::panic("boom"); });
  });
  // Joining before the second thread starts fixes the order of the records and keeps the two
  // panics from writing at once. The second thread shows that a name belongs to the thread that
  // set it.
  t.join();
  std::thread unnamed([] { (void)support::catch_panic([] { support::panic("boom"); }); });
  unnamed.join();
  EXPECT_EQ(hook.threads, (std::vector<std::string>{"loader", "unnamed"}));
}

TEST(PanicDeathTest, FatalSignalRunsTheHooksBeforeDying) {
#if defined(__SANITIZE_THREAD__)
  // The report after the signal-safe hooks is knowingly not signal-safe, which
  // ThreadSanitizer reports; the behaviour is covered by the other builds.
  GTEST_SKIP();
#endif
  // This style runs the test binary afresh for the child instead of carrying on from a bare fork,
  // which matters when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        support::install_fatal_handlers();
        support::add_fatal_signal_hook([](int) noexcept {
          // An array and a direct write are used because stdio is not safe in a signal handler.
          // sizeof counts the closing zero, so 21 of the 22 bytes are written.
          const char note[] = "signal-safe hook ran\n";
          (void)!write(2, note, sizeof note - 1);
        });
        std::raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV),
      "fatal signal SIGSEGV\nsignal-safe hook ran\nthread 'unnamed' panicked at .*fatal signal SIGSEGV");
}

TEST(PanicDeathTest, UncaughtExceptionGoesThroughTerminate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        support::install_fatal_handlers();
        std::thread([] { throw std::logic_error("escaped"); }).join();
      },
      testing::KilledBySignal(SIGABRT), "panicked at .*\nescaped");
}

TEST(Panic, MustGivesTheValueOrPanicsWithTheTextAndTheError) {
  RecordingHook hook;
  EXPECT_EQ(support::must(support::Result<std::string>("font"), "unused"), "font");
  EXPECT_NO_THROW(support::must(support::Result<void>(), "unused"));

  auto broken = [] {
    return support::with_context(support::Result<int>(support::fail("bad table")),
                                 "loading the default font");
  };
  const auto line = __LINE__ + 1;
  // The payload is the fixed text, then ": ", then the error's layers on one line, outermost
  // first. This call must stay directly below the __LINE__ it is compared with.
  auto r = support::catch_panic([&] { return support::must(broken(), support::panic_text::unwrap_err); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().payload_or_unknown(),
            "called `Result::unwrap()` on an `Err` value: loading the default font: bad table");
  EXPECT_EQ(r.error().location.line, line);  // the caller's line, not the helper's
}
