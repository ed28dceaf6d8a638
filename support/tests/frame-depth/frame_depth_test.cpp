// Frame tasks keep the stack flat however they nest. This file is built without
// optimisation (see support/CMakeLists.txt), where no resume becomes a tail call, so it
// shows the depth in every build, not only in the unoptimised sanitizer ones.

#include <gtest/gtest.h>

#include <cstdint>

#include "support/frame_task.h"

namespace {

constexpr std::uint64_t kDepth = 100'000;

// `depth` routines each awaiting the next; the innermost waits for one frame first, so the
// whole chain is suspended once and then completes from the innermost outwards.
support::FrameTask<std::uint64_t> nested(std::uint64_t depth) {
  if (depth == 0) {
    co_await support::next_frame();
    co_return 0;
  }
  auto inner = nested(depth - 1);
  const std::uint64_t below = co_await std::move(inner);
  co_return below + 1;
}

support::FrameTask<std::uint64_t> one(std::uint64_t i) { co_return i; }

// `count` routines awaited one after another, each completing at once within the same poll.
support::FrameTask<std::uint64_t> in_a_row(std::uint64_t count) {
  std::uint64_t sum = 0;
  for (std::uint64_t i = 1; i <= count; ++i) {
    auto step = one(i);
    sum += co_await std::move(step);
  }
  co_return sum;
}

TEST(FrameTaskDepth, AHundredThousandNestedRoutinesKeepTheStackFlat) {
  auto task = nested(kDepth);
  EXPECT_FALSE(task.poll());  // down to the innermost, which waits a frame
  ASSERT_TRUE(task.poll());   // and back out through every level
  EXPECT_EQ(task.take_result(), kDepth);
}

TEST(FrameTaskDepth, AHundredThousandRoutinesInARowRunInOnePoll) {
  auto task = in_a_row(kDepth);
  ASSERT_TRUE(task.poll());
  EXPECT_EQ(task.take_result(), kDepth * (kDepth + 1) / 2);
}

}  // namespace
