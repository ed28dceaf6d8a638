#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "builders_harness.h"
#include "chart/parse/rpe/beats.h"
#include "chart/parse/rpe/builders.h"

using namespace engine;
using namespace chart;
using namespace rpe_builders_test;
using chart::parse::SPEED_UNIT;

namespace {

class Floor : public English {
 protected:
  chart::core::BpmList bpm = support::must(chart::parse::checked_bpm_list({{0.0, 60.0}}), "bpm");
  chart::parse::BezierCache cache;

  static std::vector<std::optional<Layer>> speeds(std::vector<Ev> events) {
    Layer l;
    l.speed_events = std::move(events);
    return {l};
  }
  support::Result<chart::core::AnimFloat> sampled(const std::vector<std::optional<Layer>>& layers,
                                                  double end) {
    return chart::parse::floor_position_sampled(bpm, layers, end);
  }
  support::Result<chart::core::AnimFloat> per_event(const std::vector<std::optional<Layer>>& layers,
                                                    double end, bool v170 = false) {
    return chart::parse::floor_position_per_event(bpm, layers, cache, end, v170);
  }
};

}  // namespace

// Lines whose layers hold no speed events get a floor position without keyframes.
TEST_F(Floor, NoSpeedEventsNoKeyframes) {
  const std::vector<std::optional<Layer>> nulls = {std::nullopt, Layer{}};
  EXPECT_TRUE(sampled(nulls, 10.0)->empty());
  EXPECT_TRUE(per_event(nulls, 10.0)->empty());
  EXPECT_TRUE(sampled(speeds({}), 10.0)->empty());
}

// A speed running from 10 to -10 is split where it is 0, and the position turns back.
TEST_F(Floor, PerEventSplitsASignChange) {
  auto a = per_event(speeds({ev(0, 2, 10, -10)}), 4.0);
  ASSERT_TRUE(a);
  const float u = SPEED_UNIT;
  expect_near(kfs(*a), {{0.0, 0.0f}, {1.0, 5 * u}, {2.0, 0.0f}, {4.0, -20 * u}});
  EXPECT_NEAR(*value_at(*a, 0.5), 0.75f * 5 * u, 1e-4);
  EXPECT_NEAR(*value_at(*a, 1.5), 0.75f * 5 * u, 1e-4);
}

// The sampled builder makes every speed event linear, whatever its easing; the
// per-event builder follows the easing, differently before and from version 170.
TEST_F(Floor, EasingsAndVersions) {
  auto linear = sampled(speeds({ev(0, 2, 0, 10, 1)}), 2.0);
  auto eased = sampled(speeds({ev(0, 2, 0, 10, 5)}), 2.0);
  ASSERT_TRUE(linear && eased);
  EXPECT_EQ(kfs(*linear), kfs(*eased));
  EXPECT_NEAR(*value_at(*linear, 2.0), 10.0f * SPEED_UNIT, 1e-3);

  // easingType 3 is the sine-in curve: from 1 to 3 over 2 s.
  const auto layers = speeds({ev(0, 2, 1, 3, 3)});
  auto before = per_event(layers, 2.0, false);
  auto from = per_event(layers, 2.0, true);
  ASSERT_TRUE(before && from);
  const double u = SPEED_UNIT;
  // The speed follows the curve itself: 2 s x (1 + 2 x the curve's mean, 1 - 2/pi).
  EXPECT_NEAR(from->keyframes().back().value, 2 * u * (1 + 2 * (1 - 2 / std::numbers::pi)), 2e-3);
  // It follows the curve's slope, scaled to run from 1 to 3 by the slopes at the ends
  // (one-sided differences in 32-bit floats): 2 s x (start speed + the scale x T(1)).
  const chart::core::Tween sine = chart::core::static_tween(chart::core::tween_id_from_easing(3));
  const float d0 = sine->dy(0.0f), d1 = sine->dy(1.0f);
  const float k = (3 * SPEED_UNIT - SPEED_UNIT) / (d1 - d0);
  EXPECT_NEAR(before->keyframes().back().value, 2 * (SPEED_UNIT - d0 * k + k), 1e-4);
  EXPECT_GT(std::fabs(before->keyframes().back().value - from->keyframes().back().value), 0.1f);
}

// Speed events do not count in the chart's end time: the keyframe at the end time comes
// last, after later ones, holding the position reached where the events end.
TEST_F(Floor, EndTimeKeyframeComesLast) {
  const auto layers = speeds({ev(0, 130, 1, 1, 0), ev(130, 150, 2, 2, 0)});
  const float u = SPEED_UNIT;
  auto s = sampled(layers, 121.0);
  ASSERT_TRUE(s);
  expect_near(kfs(*s), {{0.0, 0.0f}, {121.0, 121 * u}, {130.0, 130 * u}, {121.0, 170 * u}}, 1e-3);
  auto p = per_event(layers, 121.0);
  ASSERT_TRUE(p);
  expect_near(kfs(*p), {{0.0, 0.0f}, {130.0, 130 * u}, {121.0, 170 * u}}, 1e-3);

  // With the end after the events, both hold the last speed to it.
  auto longer = per_event(speeds({ev(0, 2, 1, 1, 0)}), 10.0);
  expect_near(kfs(*longer), {{0.0, 0.0f}, {2.0, 2 * u}, {10.0, 10 * u}});
}

// The sampled builder adds the time where the summed speed changes sign, and leaves out
// a change between +0 and -0, whose time would be 0 / 0.
TEST_F(Floor, SampledZeroCrossings) {
  Layer a, b;
  a.speed_events = std::vector{ev(0, 2, 4, 4, 0)};
  b.speed_events = std::vector{ev(0, 2, -6, 2, 1)};
  auto s = sampled({a, b}, 2.0);
  ASSERT_TRUE(s);
  // -2 at 0 s, +6 at 2 s: 0 at 0.5 s, where the position turns.
  const auto k = kfs(*s);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_NEAR(k[1].time, 0.5, 1e-4);
  EXPECT_NEAR(k[1].value, -0.5f * SPEED_UNIT, 1e-4);
  EXPECT_NEAR(k[2].value, (-0.5f + 4.5f) * SPEED_UNIT, 1e-3);

  // +0 up to 1 s, then -0 falling: at 1 s the speed is -0, just before it +0. The next
  // sample time is nearer than the look-back, so that pair meets both zeros.
  Ev plus = ev(0, 1, 0.0f, 0.0f, 1);
  Ev minus = ev(1, 2, -0.0f, -5.0f, 1);
  Ev later = ev(1, 2, -0.0f, -0.0f, 1);
  later.start_time = beat(1, 1, 20000);  // 1.00005 s
  Layer zeros;
  zeros.speed_events = std::vector{plus, minus};
  Layer marks;
  marks.speed_events = std::vector{later};
  auto z = sampled({zeros, marks}, 3.0);
  ASSERT_TRUE(z) << chain(z);
  for (const auto& kf : z->keyframes()) EXPECT_TRUE(std::isfinite(kf.time));
  EXPECT_EQ(z->keyframes().size(), 5u);
}

// Beats of speed events go through the checked conversion; positions beyond the float
// range fail the line.
TEST_F(Floor, Failures) {
  Ev bad = ev(0, 1, 1, 1);
  bad.start_time = beat(0, 0, 0);
  EXPECT_EQ(chain(sampled(speeds({bad}), 2.0)), "The beat [0, 0, 0] has a denominator of 0.");
  EXPECT_EQ(chain(per_event(speeds({bad}), 2.0)), "The beat [0, 0, 0] has a denominator of 0.");
  const auto huge = speeds({ev(0, 1000000, 3e38f, 3e38f, 0)});
  EXPECT_EQ(chain(sampled(huge, 2e6)), "floor position is not a finite number");
  EXPECT_EQ(chain(per_event(huge, 2e6)), "floor position is not a finite number");
}

// Gif progress: 0 to 1 once per loop from time 0 up to 2,000 s; gif events set it.
TEST_F(Floor, GifProgress) {
  const std::vector<Ev> none;
  auto loop = chart::parse::gif_progress_anim(bpm, &none, 1000, cache);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->keyframes().size(), 1u + 2 * 2000);
  EXPECT_EQ(loop->keyframes().back().time, 1999.0);
  EXPECT_NEAR(*value_at(*loop, 0.25), 0.25f, 1e-5);
  EXPECT_NEAR(*value_at(*loop, 1.5), 0.5f, 1e-5);
  EXPECT_NEAR(*value_at(*loop, 1998.75), 0.75f, 1e-5);

  // An event from 0.5 s to 1 s moving from 0.2 to 0.8: the loop goes on from there.
  Ev e = ev(0, 1, 0.2f, 0.8f, 1);
  e.start_time = beat(0, 1, 2);
  const std::vector<Ev> one = {e};
  auto set = chart::parse::gif_progress_anim(bpm, &one, 1000, cache);
  ASSERT_TRUE(set);
  EXPECT_NEAR(*value_at(*set, 0.25), 0.25f, 1e-5);
  EXPECT_NEAR(*value_at(*set, 0.75), 0.5f, 1e-5);
  EXPECT_NEAR(*value_at(*set, 1.1), 0.9f, 1e-4);
  EXPECT_NEAR(*value_at(*set, 1.3), 0.1f, 1e-4);

  // Frames without delays: a constant 0. A 1 ms loop stops at the keyframe cap and holds.
  EXPECT_EQ(kfs(*chart::parse::gif_progress_anim(bpm, &none, 0, cache)), (std::vector<Kf>{{0.0, 0.0f}}));
  auto fast = chart::parse::gif_progress_anim(bpm, &none, 1, cache);
  ASSERT_TRUE(fast);
  EXPECT_EQ(fast->keyframes().size(), chart::parse::MAX_GIF_PROGRESS_KEYFRAMES);
  const float held = fast->keyframes().back().value;
  EXPECT_EQ(value_at(*fast, 1e6), held);

  // An event far in the future cannot make the loops before it run on unbounded.
  Ev far = ev(100000000, 100000001, 0, 1, 1);
  const std::vector<Ev> late = {far};
  auto capped = chart::parse::gif_progress_anim(bpm, &late, 1, cache);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->keyframes().size(), chart::parse::MAX_GIF_PROGRESS_KEYFRAMES);

  Ev bad = e;
  bad.end_time = beat(1, 1, 0);
  const std::vector<Ev> broken = {bad};
  EXPECT_EQ(chain(chart::parse::gif_progress_anim(bpm, &broken, 1000, cache)),
            "The beat [1, 1, 0] has a denominator of 0.");
}
