/*
 * Checks that support::saturating_cast gives a fixed integer even where a plain cast is undefined:
 * NaN becomes 0, values outside the target's range stop at its nearer limit, and the rest lose
 * their fraction toward zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "support/saturate.h"

namespace {

TEST(SaturatingCast, EveryFloatHasAnInteger) {
  EXPECT_EQ(support::saturating_cast<std::size_t>(NAN), 0u);
  EXPECT_EQ(support::saturating_cast<std::size_t>(-1.5f), 0u);
  EXPECT_EQ(support::saturating_cast<std::size_t>(-INFINITY), 0u);
  EXPECT_EQ(support::saturating_cast<std::size_t>(3.99f), 3u);
  EXPECT_EQ(support::saturating_cast<std::size_t>(1e30f), SIZE_MAX);
  // 4294967296 is one past the limit and is clamped, 4294967295 is the limit itself, and
  // 4294967294.5 is merely truncated, so clamping must not begin early.
  EXPECT_EQ(support::saturating_cast<std::uint32_t>(4294967296.0), UINT32_MAX);
  EXPECT_EQ(support::saturating_cast<std::uint32_t>(4294967295.0), UINT32_MAX);
  EXPECT_EQ(support::saturating_cast<std::uint32_t>(4294967294.5), 4294967294u);
  EXPECT_EQ(support::saturating_cast<std::int32_t>(-3.7), -3);
  EXPECT_EQ(support::saturating_cast<std::int32_t>(NAN), 0);
  EXPECT_EQ(support::saturating_cast<std::int32_t>(-1e10), INT32_MIN);
  // INT64_MAX is about 9.22e18, so this lies just beyond it.
  EXPECT_EQ(support::saturating_cast<std::int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(support::saturating_cast<std::int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(support::saturating_cast<std::int64_t>(INFINITY), INT64_MAX);
  // Above the limit of 65535, yet truncation alone already gives that limit.
  EXPECT_EQ(support::saturating_cast<std::uint16_t>(65535.5f), 65535u);
  EXPECT_EQ(support::saturating_cast<std::uint16_t>(-0.0f), 0u);
  // Doubles into 32-bit integers, as the window's framebuffer sizes convert them.
  EXPECT_EQ(support::saturating_cast<std::int32_t>(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(support::saturating_cast<std::int32_t>(-3.9), -3);
  EXPECT_EQ(support::saturating_cast<std::int32_t>(1e20), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(support::saturating_cast<std::int32_t>(-1e20), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
