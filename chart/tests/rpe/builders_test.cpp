#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "builders_harness.h"
#include "chart/core/tween.h"
#include "chart/parse/rpe/beats.h"
#include "chart/parse/rpe/builders.h"
#include "support/json/read.h"

using namespace engine;
using namespace chart;
using namespace rpe_builders_test;
using chart::parse::BezierCache;

namespace {

// 60 bpm: a beat is a second.
chart::core::BpmList one_per_second() {
  return support::must(chart::parse::checked_bpm_list({{0.0, 60.0}}), "bpm");
}

class Builders : public English {
 protected:
  chart::core::BpmList bpm = one_per_second();
  BezierCache cache;
};

Layer with_move_x(Events e) {
  Layer l;
  l.move_x_events = std::move(e);
  return l;
}

}  // namespace

// Beats read as three integers and become seconds through the one checked conversion,
// which refuses what would give a time that is no number.
TEST_F(Builders, BeatsConvertOrFailWithAClearText) {
  struct Case {
    const char* json;
    std::vector<std::pair<double, double>> tempo;
    std::string want;  // seconds, or the chain
  };
  const Case cases[] = {
      {"[0, 0, 1]", {{0.0, 60.0}}, "0"},
      {"[2, 3, 4]", {{0.0, 60.0}}, "2.75"},
      {"[-1, 1, 2]", {{0.0, 60.0}}, "-0.5"},
      {"[4, 0, 1]", {{0.0, 120.0}, {2.0, 60.0}}, "3"},
      {"[1, 0, 0]", {{0.0, 60.0}}, "The beat [1, 0, 0] has a denominator of 0."},
      {"[0, 0, 0]", {{0.0, 60.0}}, "The beat [0, 0, 0] has a denominator of 0."},
      {"[1, 0, 1]", {}, "The chart has no bpm, so its beats cannot be timed."},
      // A tempo so slow that one beat lasts longer than a double can count.
      {"[1, 0, 1]", {{0.0, 1e-310}}, "A time is not a finite number."},
  };
  for (const Case& c : cases) {
    auto t = support::json::read<chart::core::Triple>(c.json);
    ASSERT_TRUE(t) << c.json;
    auto list = chart::parse::checked_bpm_list(c.tempo);
    ASSERT_TRUE(list);
    auto s = chart::parse::beat_seconds(*list, *t);
    EXPECT_EQ(s ? fmt::format("{}", *s) : chain(s), c.want) << c.json;
  }
  for (const char* bad : {"[1, 2]", "[1, 2, 3, 4]", "[0, -1, 2]", "[0.5, 0, 1]"}) {
    EXPECT_FALSE(support::json::read<chart::core::Triple>(bad)) << bad;
  }
  EXPECT_NE(
      chain(support::json::read<chart::core::Triple>("[1, 2]")).find("tuple struct Triple with 3 elements"),
      std::string::npos);
  for (double bad : {0.0, -120.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(chain(chart::parse::checked_bpm_list({{0.0, bad}})), "The bpm must be a finite number above 0.")
        << bad;
  }
}

// An event list whose beats cannot be converted fails its builder; an empty tempo list is
// only an error once a beat is converted.
TEST_F(Builders, EventListsPassConversionFailuresOn) {
  chart::core::BpmList empty;
  const std::vector<std::optional<Layer>> none = {Layer{}};
  EXPECT_EQ(chain(chart::parse::layer_anim(empty, none, &Layer::move_x_events, 1.0f, cache)), "ok");
  const std::vector<std::optional<Layer>> one = {with_move_x(std::vector{ev(0, 1, 0, 1)})};
  EXPECT_EQ(chain(chart::parse::layer_anim(empty, one, &Layer::move_x_events, 1.0f, cache)),
            "The chart has no bpm, so its beats cannot be timed.");
  Ev zero = ev(0, 1, 0, 1);
  zero.end_time = beat(1, 1, 0);
  const std::vector<std::optional<Layer>> bad = {with_move_x(std::vector{zero})};
  EXPECT_EQ(chain(chart::parse::layer_anim(bpm, bad, &Layer::move_x_events, 1.0f, cache)),
            "The beat [1, 1, 0] has a denominator of 0.");
}

// The tween of one event: bezier curves from the cache, sub-ranges of easings as clamped
// tweens, everything else the shared static tweens.
TEST_F(Builders, EventTweens) {
  struct Case {
    std::int32_t easing;
    float left, right;
    chart::core::TweenKind kind;
    std::uint8_t id;
  };
  const Case cases[] = {
      {2, 0.0f, 1.0f, chart::core::TweenKind::Static, 4},
      {2, 0.2f, 0.8f, chart::core::TweenKind::Clamped, 4},
      {2, 0.8f, 0.2f, chart::core::TweenKind::Static, 4},
      {1, 0.2f, 0.8f, chart::core::TweenKind::Static, 2},
      {0, 0.2f, 0.8f, chart::core::TweenKind::Static, 2},
      {30, 0.2f, 0.8f, chart::core::TweenKind::Static, 2},
      {-5, 0.0f, 1.0f, chart::core::TweenKind::Static, 2},
      {29, -1.0f, 0.5f, chart::core::TweenKind::Clamped, 29},
      {3, 0.000001f, 1.0f, chart::core::TweenKind::Static, 3},
  };
  for (const Case& c : cases) {
    Ev e = ev(0, 1, 0, 1, c.easing);
    e.easing_left = c.left;
    e.easing_right = c.right;
    const chart::core::Tween t = chart::parse::rpe_event_tween(e, cache);
    ASSERT_EQ(t->kind(), c.kind) << c.easing << " " << c.left << " " << c.right;
    if (auto* s = t->as_any<chart::core::StaticTween>()) {
      EXPECT_EQ(s->id(), c.id);
      EXPECT_EQ(t, chart::core::static_tween(c.id)) << "shared";
    }
    if (auto* k = t->as_any<chart::core::ClampedTween>()) {
      EXPECT_EQ(k->id(), c.id);
      EXPECT_EQ(k->x0(), std::clamp(c.left, 0.0f, 1.0f));
      EXPECT_EQ(k->x1(), std::clamp(c.right, 0.0f, 1.0f));
    }
  }
  EXPECT_EQ(cache.size(), 0u);
}

// Equal control points share one curve; points that only round alike (or that once
// shared a key) get curves of their own, and every event finds its own.
TEST_F(Builders, BezierCurvesAreSharedOnlyByEqualPoints) {
  auto bez = [](std::array<float, 4> p) {
    Ev e = ev(0, 1, 0, 1, 5);
    e.bezier = 1;
    e.bezier_points = p;
    return e;
  };
  const Ev a = bez({0.25f, 0.1f, 0.25f, 1.0f});
  const Ev a2 = bez({0.25f, 0.1f, 0.25f, 1.0f});
  const Ev near = bez({0.251f, 0.1f, 0.25f, 1.0f});
  const Ev old1 = bez({0.41f, 1.0f, 0.5f, 0.5f});
  const Ev old2 = bez({0.42f, 0.0f, 0.5f, 0.5f});
  EXPECT_EQ(chart::parse::rpe_event_tween(a, cache), chart::parse::rpe_event_tween(a2, cache));
  EXPECT_NE(chart::parse::rpe_event_tween(a, cache), chart::parse::rpe_event_tween(near, cache));
  const chart::core::Tween t1 = chart::parse::rpe_event_tween(old1, cache);
  const chart::core::Tween t2 = chart::parse::rpe_event_tween(old2, cache);
  ASSERT_NE(t1, t2);
  EXPECT_EQ(t1->as_any<chart::core::BezierTween>()->p1(), (std::pair{0.41f, 1.0f}));
  EXPECT_EQ(t2->as_any<chart::core::BezierTween>()->p1(), (std::pair{0.42f, 0.0f}));
  EXPECT_EQ(cache.size(), 4u);

  // The chart's cache covers speed events too, and only events whose switch is on.
  Layer layer;
  layer.speed_events = std::vector{bez({0.1f, 0.2f, 0.3f, 0.4f})};
  layer.alpha_events = std::vector{ev(0, 1, 0, 1, 5)};
  Extended x;
  x.gif_events = std::vector{bez({0.1f, 0.2f, 0.3f, 0.4f}), bez({0.9f, 0.2f, 0.3f, 0.4f})};
  const std::vector<Line> lines = {Line{{std::nullopt, layer}, x}};
  BezierCache built = chart::parse::build_bezier_cache(lines);
  EXPECT_EQ(built.size(), 2u);
}

// Layers add up, each value scaled; a line without a list holds 0; a first layer with an
// empty list leaves the quantity without a value whatever the later layers hold.
TEST_F(Builders, LayerAnimsSumScaledLayers) {
  const std::vector<std::optional<Layer>> nulls = {std::nullopt, std::nullopt};
  for (auto list :
       {&Layer::alpha_events, &Layer::rotate_events, &Layer::move_x_events, &Layer::move_y_events}) {
    auto a = chart::parse::layer_anim(bpm, nulls, list, 2.0f, cache);
    ASSERT_TRUE(a);
    EXPECT_EQ(kfs(*a), (std::vector<Kf>{{0.0, 0.0f}}));
  }

  const std::vector<std::optional<Layer>> two = {with_move_x(std::vector{ev(0, 1, 0, 675)}), std::nullopt,
                                                 with_move_x(std::vector{ev(0, 2, 0, 1350)})};
  auto x = chart::parse::layer_anim(bpm, two, &Layer::move_x_events, chart::parse::MOVE_X_FACTOR, cache);
  ASSERT_TRUE(x);
  EXPECT_FLOAT_EQ(*value_at(*x, 1.0), 1.0f + 1.0f);
  EXPECT_FLOAT_EQ(*value_at(*x, 2.0), 1.0f + 2.0f);

  const std::vector<std::optional<Layer>> empty_first = {with_move_x(std::vector<Ev>{}),
                                                         with_move_x(std::vector{ev(0, 1, 5, 5)})};
  auto none = chart::parse::layer_anim(bpm, empty_first, &Layer::move_x_events, 1.0f, cache);
  ASSERT_TRUE(none);
  EXPECT_FALSE(value_at(*none, 0.5).has_value());
  const std::vector<std::optional<Layer>> only_empty = {with_move_x(std::vector<Ev>{})};
  EXPECT_EQ(kfs(*chart::parse::layer_anim(bpm, only_empty, &Layer::move_x_events, 1.0f, cache)),
            (std::vector<Kf>{{0.0, 0.0f}}));

  Layer alpha;
  alpha.alpha_events = std::vector{ev(0, 1, 255, 255)};
  const std::vector<std::optional<Layer>> opaque = {alpha};
  EXPECT_EQ(value_at(*chart::parse::layer_anim(bpm, opaque, &Layer::alpha_events, chart::parse::ALPHA_FACTOR,
                                               cache),
                     0.5),
            1.0f);
}

// Scale from the extended events: absent or empty lists are the factor itself.
TEST_F(Builders, ScaleAnims) {
  auto none = chart::parse::scale_anims(bpm, static_cast<const Extended*>(nullptr), 2.0f, cache);
  ASSERT_TRUE(none);
  EXPECT_EQ(kfs(none->first), (std::vector<Kf>{{0.0, 2.0f}}));
  EXPECT_EQ(kfs(none->second), (std::vector<Kf>{{0.0, 2.0f}}));

  Extended x;
  x.scale_x_events = std::vector{ev(0, 1, 1, 3)};
  x.scale_y_events = std::vector<Ev>{};
  auto s = chart::parse::scale_anims(bpm, &x, 0.5f, cache);
  ASSERT_TRUE(s);
  EXPECT_EQ(kfs(s->first), (std::vector<Kf>{{0.0, 0.5f}, {1.0, 1.5f}}));
  EXPECT_EQ(kfs(s->second), (std::vector<Kf>{{0.0, 0.5f}}));
}

// Control curves: keyed by x, a point's easing shaping the segment that ends at it; the
// neutral two-point curve gives nothing; a point without its value is refused by name.
TEST_F(Builders, ControlAnims) {
  auto pt = [](std::uint8_t easing, double x, std::string key, float v) {
    return Ctrl{easing, x, {{std::move(key), v}}};
  };
  EXPECT_TRUE(chart::parse::control_anim(std::vector<Ctrl>{}, "alpha")->empty());
  const std::vector<Ctrl> neutral = {pt(1, 0.0, "alpha", 1.0f), pt(1, 1.0, "alpha", 0.0f)};
  EXPECT_TRUE(chart::parse::control_anim(neutral, "alpha")->empty());
  // The second point of the neutral curve is never looked at.
  const std::vector<Ctrl> neutral_bare = {pt(1, 0.0, "alpha", 1.0f), Ctrl{1, 1.0, {}}};
  EXPECT_TRUE(chart::parse::control_anim(neutral_bare, "alpha")->empty());

  std::vector<Ctrl> three = neutral;
  three.push_back(pt(2, 2.0, "alpha", 0.5f));
  three[1].easing = 3;
  auto a = chart::parse::control_anim(three, "alpha");
  ASSERT_TRUE(a);
  EXPECT_EQ(kfs(*a), (std::vector<Kf>{{0.0, 1.0f}, {1.0, 0.0f}, {2.0, 0.5f}}));
  EXPECT_EQ(a->keyframes()[0].tween, chart::core::static_tween(chart::core::tween_id_from_easing(3)));
  EXPECT_EQ(a->keyframes()[1].tween, chart::core::static_tween(chart::core::tween_id_from_easing(2)));
  EXPECT_EQ(a->keyframes()[2].tween, chart::core::static_tween(chart::core::Easing::Stay));

  // The last value of a key wins.
  const std::vector<Ctrl> twice = {Ctrl{4, 0.0, {{"y", 1.0f}, {"y", 3.0f}}}};
  EXPECT_EQ(kfs(*chart::parse::control_anim(twice, "y")), (std::vector<Kf>{{0.0, 3.0f}}));

  const std::vector<Ctrl> missing = {pt(1, 0.0, "size", 1.0f), pt(1, 1.0, "alpha", 2.0f),
                                     pt(1, 2.0, "size", 0.0f)};
  EXPECT_EQ(chain(chart::parse::control_anim(missing, "size")),
            "Point #1 of sizeControl has no value `size`.");
}

// The speed tween of one segment: its slope follows the blend of its curve and the
// straight line, from a one-sided difference at the ends, and it is 0 outside.
TEST(BuildersSlope, SpeedTweenSlopeFollowsTheBlend) {
  const chart::core::Tween inner = chart::core::static_tween(chart::core::Easing::QuadIn);
  auto made = chart::core::SpeedTween::make(inner, 2.0f, 1.0f);
  ASSERT_TRUE(made);
  const chart::core::Tween& t = made->first;
  const float s = 1.0f + 2.0f;  // start speed + change x inner(1)
  // A central difference over 2e-6 in 32-bit floats, kept inside (0, 1) at the ends: near
  // the blend's own slope (2 x 2x + 1) / s within the rounding of such a narrow step.
  for (float x : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    const float a = std::max(x - 1e-6f, 1e-7f), b = std::min(x + 1e-6f, 0.9999999f);
    EXPECT_EQ(t->dy(x), (t->y(b) - t->y(a)) / (b - a)) << x;
    EXPECT_NEAR(t->dy(x), (2.0f * 2.0f * x + 1.0f) / s, 0.05f) << x;
  }
  EXPECT_EQ(t->dy(-1.0f), 0.0f);
  EXPECT_EQ(t->dy(2.0f), 0.0f);
}

// The floor-position curve of a linear speed change from vs to ve.
TEST(BuildersSpeedChange, SpeedChangeTween) {
  EXPECT_EQ(chart::parse::speed_change_tween(2.0f, 2.000001f),
            chart::core::static_tween(chart::core::Easing::Linear));
  const chart::core::Tween slowing = chart::parse::speed_change_tween(4.0f, 1.0f);
  auto out = slowing->as_any<chart::core::ClampedTween>();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->id(), static_cast<std::uint8_t>(chart::core::Easing::QuadOut));
  EXPECT_EQ(out->x0(), 0.0f);
  EXPECT_EQ(out->x1(), 0.75f);
  const chart::core::Tween speeding = chart::parse::speed_change_tween(1.0f, 4.0f);
  auto in = speeding->as_any<chart::core::ClampedTween>();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->id(), static_cast<std::uint8_t>(chart::core::Easing::QuadIn));
  EXPECT_EQ(in->x0(), 0.25f);
  EXPECT_EQ(in->x1(), 1.0f);
  // The distance covered halfway through a change from 4 to 1 is (4 + 2.5) / 2 / 2.5 of
  // the whole.
  EXPECT_NEAR(chart::parse::speed_change_tween(4.0f, 1.0f)->y(0.5f), (4.0f + 2.5f) / 2.0f * 0.5f / 2.5f,
              1e-5);
}
