// The loop's own bookkeeping allocates nothing per frame, and with INFO lines turned off
// the frame-rate text is never formatted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/testing/allocation_count.h"
#include "log/log.h"
#include "loop_fixture.h"
#include "support/testing/temp_dir.h"

namespace {
using support::testing::allocations_on_this_thread;
}  // namespace

namespace {

// 1,000 frames at 50 per second: 20 whole seconds, so 19 or 20 frame-rate lines are due.
std::size_t allocations_over_1000_frames() {
  appmain::LoopRig rig;
  rig.now = 100;
  rig.stack->on_render = [] { return support::Result<void>{}; };
  rig.dpi_frames.reserve(64);  // the rig's own record of the DPI refreshes
  const std::size_t before = allocations_on_this_thread();
  for (int i = 0; i < 1000; ++i) {
    if (!rig.loop->frame()) std::abort();
    rig.now += 0.02;
  }
  return allocations_on_this_thread() - before;
}

TEST(Bookkeeping, AllocatesNothingOver1000Frames) { EXPECT_EQ(allocations_over_1000_frames(), 0u); }

// Logging is set up once per process, so each filter runs in a child of its own.
TEST(Bookkeeping, WithInfoOffTheFrameRateTextIsNeverFormatted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* filter;
    bool formats;
  };
  for (const Case& c : {Case{"warn", false}, Case{"info", true}}) {
    SCOPED_TRACE(c.filter);
    support::testing::TempDir logs;
    EXPECT_EXIT(
        {
          ::setenv("TARVO_LOG", c.filter, 1);
          tarvo_log::init_logging(logs.path());
          const bool formatted = allocations_over_1000_frames() > 0;
          std::_Exit(formatted == c.formats ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
