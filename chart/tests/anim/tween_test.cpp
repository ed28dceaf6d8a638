#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "support/panic.h"

#include "chart/core/tween.h"

using namespace chart::core;

namespace {

float ease(Easing e, float x) { return EASINGS[static_cast<std::size_t>(e)](x); }
float integral(std::size_t id, float x) { return EASING_INTEGRALS[id](x); }

// Composite Simpson over [0, x] in double, from float samples.
double simpson(const std::function<float(float)>& f, float x, int panels = 4000) {
  const double h = static_cast<double>(x) / panels;
  double sum = f(0.0f) + f(x);
  for (int i = 1; i < panels; ++i) {
    sum += (i % 2 ? 4.0 : 2.0) * f(static_cast<float>(i * h));
  }
  return sum * h / 3.0;
}

// Equal, or both NaN.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::size_t variant_of(std::size_t id) { return (id - 3) % 3; }

}  // namespace

TEST(Easings, WorkedValues) {
  struct Case {
    Easing e;
    float x;
    float y;
  };
  // Exact values.
  const Case exact[] = {
      {Easing::ExpoIn, 0.0f, 0.0009765625f},
      {Easing::ExpoOut, 1.0f, 1.0f - 0.0009765625f},
      {Easing::ExpoInOut, 0.0f, 0.00048828125f},
      {Easing::Linear, -0.5f, -0.5f},
      {Easing::Linear, 1.5f, 1.5f},
      {Easing::QuadIn, 0.5f, 0.25f},
      {Easing::CubicOut, 0.5f, 0.875f},
      {Easing::QuadInOut, 0.25f, 0.125f},
      // x = 0.5 takes the second InOut branch: 1 - f(1) * 0.5.
      {Easing::ExpoInOut, 0.5f, 0.5f},
      {Easing::BounceOut, 1.0f, 1.0f},
      {Easing::BounceIn, 0.0f, 0.0f},
  };
  for (const auto& c : exact) {
    EXPECT_EQ(ease(c.e, c.x), c.y) << "id " << int(c.e) << " at " << c.x;
  }
  // Stay and Jump ignore x, also outside [0, 1].
  for (float x : {-3.0f, -0.5f, 0.0f, 0.3f, 1.0f, 7.0f}) {
    EXPECT_EQ(ease(Easing::Stay, x), 0.0f);
    EXPECT_EQ(ease(Easing::Jump, x), 1.0f);
  }
  EXPECT_NEAR(ease(Easing::ElasticIn, 0.0f), -0.00048828f, 1e-8f);
  EXPECT_NEAR(ease(Easing::ElasticOut, 1.0f), 1.00048828f, 1e-7f);
  EXPECT_NEAR(ease(Easing::SineIn, 0.5f), 1.0f - std::cos(0.25 * M_PI), 1e-6);
  EXPECT_NEAR(ease(Easing::CircOut, 0.5f), std::sqrt(0.75), 1e-6);

  // Back and elastic overshoot inside the segment; bounce stays inside [0, 1].
  float back_in_min = 1, back_out_max = 0, elastic_min = 1, elastic_max = 0;
  for (int i = 1; i < 100; ++i) {
    float x = i / 100.0f;
    back_in_min = std::min(back_in_min, ease(Easing::BackIn, x));
    back_out_max = std::max(back_out_max, ease(Easing::BackOut, x));
    elastic_min = std::min(elastic_min, ease(Easing::ElasticOut, x));
    elastic_max = std::max(elastic_max, ease(Easing::ElasticOut, x));
    for (Easing b : {Easing::BounceIn, Easing::BounceOut, Easing::BounceInOut}) {
      float y = ease(b, x);
      EXPECT_GE(y, 0.0f) << int(b) << " at " << x;
      EXPECT_LE(y, 1.0f) << int(b) << " at " << x;
    }
  }
  EXPECT_LT(back_in_min, 0.0f);
  EXPECT_GT(back_out_max, 1.0f);
  EXPECT_GT(elastic_max, 1.0f);
  EXPECT_LT(elastic_min, 1.0f);
}

TEST(Easings, OutAndInOutFollowFromIn) {
  for (std::size_t id = 3; id < EASING_COUNT; id += 3) {
    for (int i = -4; i <= 24; ++i) {
      float x = i / 20.0f;
      EXPECT_TRUE(same(EASINGS[id + 1](x), 1.0f - EASINGS[id](1.0f - x))) << id << " at " << x;
      float x2 = x + x;
      float in_out = x2 < 1.0f ? EASINGS[id](x2) * 0.5f : 1.0f - EASINGS[id](2.0f - x2) * 0.5f;
      EXPECT_TRUE(same(EASINGS[id + 2](x), in_out)) << id << " at " << x;
    }
  }
}

// The integral table and its stored constants, against the easing table.
TEST(Easings, IntegralsMatchEasings) {
  for (std::size_t id = 0; id < EASING_COUNT; ++id) {
    EXPECT_NEAR(integral(id, 0.0f), 0.0f, 1e-9f) << "id " << id;

    // I_k(1): F(1) for In, 1 - F(1) for Out, 0.5 for InOut. (The Out integral is
    // built on the stored F(1), which the check at 0 above compares with F.)
    float at_one = integral(id, 1.0f);
    if (id == 0) {
      EXPECT_EQ(at_one, 0.0f);
    } else if (id == 1) {
      EXPECT_EQ(at_one, 1.0f);
    } else if (id == 2) {
      EXPECT_EQ(at_one, 0.5f);
    } else if (variant_of(id) == 1) {
      EXPECT_FLOAT_EQ(at_one, 1.0f - integral(id - 1, 1.0f)) << "id " << id;
    } else if (variant_of(id) == 2) {
      EXPECT_FLOAT_EQ(at_one, 0.5f) << "id " << id;
    }

    // Central difference of I_k against E_k, on a grid that keeps clear of the
    // kinks of the bounce curves and of the circle's vertical tangents.
    const float h = 0.001f;
    for (int i = 1; i < 20; ++i) {
      if (i == 10) continue;
      float x = i * 0.05f;
      double cd = (static_cast<double>(integral(id, x + h)) - integral(id, x - h)) /
                  (static_cast<double>(x + h) - (x - h));
      EXPECT_NEAR(cd, EASINGS[id](x), 3e-3) << "id " << id << " at " << x;
    }

    // And the integral itself against a numeric one, which also sees additive
    // constants that a difference cannot. The circle's infinite slope at the end
    // costs the quadrature some accuracy.
    const bool circ = id >= 21 && id <= 23;
    for (float x : {0.3f, 0.5f, 0.8f, 1.0f}) {
      double num = simpson(EASINGS[id], x);
      EXPECT_NEAR(integral(id, x), num, circ ? 1e-6 : 1.5e-7) << "id " << id << " at " << x;
    }
  }
}

TEST(Easings, InIntegralsAtOneAreTheTableConstants) {
  const float f1[] = {0.36338025f, 0.33333334f, 0.25f,       0.2f,         0.16666667f,
                      0.14412862f, 0.21460181f, 0.10820168f, 0.014285284f, 0.311553f};
  for (std::size_t family = 0; family < 10; ++family) {
    EXPECT_FLOAT_EQ(integral(3 + 3 * family, 1.0f), f1[family]) << "family " << family;
  }
}

TEST(Easings, RpeEasingMap) {
  struct Case {
    std::int32_t n;
    Easing id;
  };
  const Case cases[] = {
      {0, Easing::Linear},       {1, Easing::Linear},        {-5, Easing::Linear},
      {30, Easing::Linear},      {1000, Easing::Linear},     {2, Easing::SineOut},
      {3, Easing::SineIn},       {8, Easing::CubicOut},      {26, Easing::BounceOut},
      {28, Easing::BounceInOut}, {29, Easing::ElasticInOut}, {INT32_MIN, Easing::Linear},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tween_id_from_easing(c.n), static_cast<std::uint8_t>(c.id)) << c.n;
  }
  // Every In/Out pair is swapped and no RPE type reaches QuintInOut or ExpoInOut.
  for (std::int32_t n = -2; n < 32; ++n) {
    auto id = tween_id_from_easing(n);
    EXPECT_LE(id, MAX_EASING_ID);
    EXPECT_NE(id, static_cast<std::uint8_t>(Easing::QuintInOut));
    EXPECT_NE(id, static_cast<std::uint8_t>(Easing::ExpoInOut));
  }
}

TEST(Tweens, StaticTablesArePerThreadAndShared) {
  auto a = static_tween(Easing::CubicOut);
  EXPECT_EQ(a.get(), static_tween(10).get());
  EXPECT_EQ(a->as_any<StaticTween>()->id(), 10);
  EXPECT_EQ(a->y(0.5f), 0.875f);
  EXPECT_EQ(a->as_any<BezierTween>(), nullptr);
  EXPECT_EQ(static_integral_tween(2)->y(1.0f), 0.5f);

  const TweenFunction* other = nullptr;
  std::thread([&] { other = static_tween(10).get(); }).join();
  EXPECT_NE(other, a.get());
}

TEST(Tweens, IdsAboveTheTablePanic) {
  EXPECT_THROW(static_tween(33), support::Panic);
  EXPECT_THROW(static_integral_tween(255), support::Panic);
  EXPECT_THROW(ClampedTween(33, 0.0f, 1.0f), support::Panic);
  EXPECT_THROW(ClampedIntegralTween(40, 0.0f, 1.0f), support::Panic);
  EXPECT_NO_THROW(static_tween(32));
}

TEST(Tweens, SlopeWindow) {
  auto linear = static_tween(Easing::Linear);
  EXPECT_EQ(linear->dy(0.5f), 1.0f);
  // At 0 the window is [1e-7, 1e-6]: the quad slope there is their sum.
  EXPECT_NEAR(static_tween(Easing::QuadIn)->dy(0.0f), 0.0000011f, 1e-9f);
  EXPECT_NEAR(static_tween(Easing::QuadIn)->dy(0.5f), 1.0f, 1e-3f);
  EXPECT_NEAR(static_tween(Easing::QuadIn)->dy(1.0f), 2.0f, 1e-3f);
  // Outside the window the slope is 0.
  for (float x : {-0.5f, -0.000001f, 1.000001f, 2.0f}) {
    EXPECT_EQ(linear->dy(x), 0.0f) << x;
  }
  EXPECT_GT(linear->dy(-0.0000008f), 0.0f);
}

TEST(Tweens, Clamped) {
  ClampedTween quad(static_cast<std::uint8_t>(Easing::QuadIn), 0.2f, 0.8f);
  EXPECT_EQ(quad.y(0.0f), 0.0f);
  EXPECT_EQ(quad.y(1.0f), 1.0f);
  EXPECT_NEAR(quad.y(0.5f), 0.35f, 1e-6f);
  EXPECT_FLOAT_EQ(quad.y0(), 0.04f);
  EXPECT_FLOAT_EQ(quad.y1(), 0.64f);

  // A flat range (Stay, or an empty range) is a straight line, not NaN.
  ClampedTween stay(0, 0.2f, 0.8f);
  ClampedTween empty(static_cast<std::uint8_t>(Easing::QuadIn), 0.5f, 0.5f);
  for (float x : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(stay.y(x), x);
    EXPECT_EQ(empty.y(x), x);
  }
}

TEST(Tweens, ClampedIntegralMatchesNumericIntegralOfClamped) {
  struct Case {
    Easing e;
    float x0, x1;
  };
  const Case cases[] = {
      {Easing::QuadIn, 0.2f, 0.8f},    {Easing::SineOut, 0.0f, 0.5f},      {Easing::ExpoIn, 0.1f, 0.9f},
      {Easing::BackInOut, 0.3f, 1.0f}, {Easing::ElasticOut, 0.25f, 0.75f}, {Easing::BounceIn, 0.0f, 0.6f},
      {Easing::CircInOut, 0.2f, 0.7f}, {Easing::Stay, 0.2f, 0.8f},         {Easing::QuartOut, 0.4f, 0.4f},
  };
  for (const auto& c : cases) {
    const auto id = static_cast<std::uint8_t>(c.e);
    ClampedTween clamped(id, c.x0, c.x1);
    ClampedIntegralTween integral(id, c.x0, c.x1);
    for (float x : {0.0f, 0.25f, 0.5f, 1.0f}) {
      double num = simpson([&](float u) { return clamped.y(u); }, x);
      EXPECT_NEAR(integral.y(x), num, 2e-5) << int(id) << " [" << c.x0 << ", " << c.x1 << "] at " << x;
    }
  }
  // A flat range integrates the straight line exactly.
  ClampedIntegralTween flat(0, 0.2f, 0.8f);
  EXPECT_EQ(flat.y(0.5f), 0.125f);
}

TEST(Tweens, Bezier) {
  // (0, 0) and (1, 1) is the identity up to the inversion's accuracy.
  BezierTween identity({0.0f, 0.0f}, {1.0f, 1.0f});
  for (int i = 0; i <= 40; ++i) {
    float x = i / 40.0f;
    EXPECT_NEAR(identity.y(x), x, 2e-6f) << x;
  }
  struct Curve {
    std::pair<float, float> p1, p2;
    bool smooth;  // Newton converges everywhere
  };
  const Curve curves[] = {
      {{0.25f, 0.1f}, {0.25f, 1.0f}, true},
      {{0.42f, 0.0f}, {0.58f, 1.0f}, true},
      {{0.9f, -0.6f}, {0.1f, 1.6f}, false},
      {{1.0f, 0.0f}, {0.0f, 1.0f}, false},  // flat at x = 0.5: bisection there
      {{0.0f, 0.5f}, {0.0f, 0.5f}, false},  // flat at x = 0: early return
  };
  for (const auto& [p1, p2, smooth] : curves) {
    BezierTween b(p1, p2);
    EXPECT_EQ(b.y(0.0f), 0.0f);
    EXPECT_NEAR(b.y(1.0f), 1.0f, 1e-6f);
    const float c = (p1.first - p2.first) * 3 + 1, d = -6 * p1.first + 3 * p2.first, e = 3 * p1.first;
    auto x_of = [&](float t) { return ((c * t + d) * t + e) * t; };
    for (int i = 1; i < 50 && smooth; ++i) {
      float x = i / 50.0f;
      EXPECT_NEAR(x_of(b.t_for_x(x)), x, 1e-5f) << p1.first << "," << p2.first << " at " << x;
    }
    // Near the flat point of the S curve the bisection keeps within its bracket.
    if (p1.first == 1.0f) {
      for (float x : {0.4999f, 0.5f, 0.5001f}) {
        EXPECT_NEAR(x_of(b.t_for_x(x)), x, 1e-4f) << x;
      }
    }
  }
  // Outside 0..1 the inversion extrapolates the first or the last sample segment: the
  // segment index is clamped, so no sample past the table is read.
  auto identity_x = [](float t) { return ((-2.0f * t + 3.0f) * t + 0.0f) * t; };
  const float s1 = identity_x(0.05f), s19 = identity_x(19.0f * 0.05f);
  EXPECT_FLOAT_EQ(identity.t_for_x(-1.0f), (-1.0f / s1) * 0.05f);
  EXPECT_FLOAT_EQ(identity.t_for_x(2.0f), ((2.0f - s19) / (1.0f - s19) + 19.0f) * 0.05f);
  EXPECT_EQ(identity.t_for_x(INFINITY), INFINITY);
  EXPECT_EQ(identity.t_for_x(-INFINITY), -INFINITY);
  EXPECT_TRUE(std::isfinite(identity.y(-1.0f)));
  EXPECT_TRUE(std::isfinite(identity.y(2.0f)));
  // NaN reads the first segment and, no comparison holding, bisects within it.
  const float t_nan = identity.t_for_x(NAN);
  EXPECT_GE(t_nan, 0.0f);
  EXPECT_LE(t_nan, 0.05f);
}

TEST(Tweens, IntegralAndSpeed) {
  // Gauss-Legendre on three points is exact for cubics.
  IntegralTween cubic(static_tween(Easing::CubicIn));
  EXPECT_NEAR(cubic.y(1.0f), 0.25f, 1e-6f);
  EXPECT_NEAR(cubic.y(0.5f), 0.015625f, 1e-7f);

  // Speed 1 + 2x: distance x + x^2 over a total of 2.
  auto made = SpeedTween::make(static_integral_tween(Easing::Linear), 2.0f, 1.0f);
  ASSERT_TRUE(made);
  auto& [speed, total] = *made;
  EXPECT_EQ(total, 2.0f);
  EXPECT_EQ(speed->y(0.0f), 0.0f);
  EXPECT_EQ(speed->y(1.0f), 1.0f);
  EXPECT_EQ(speed->y(-1.0f), 0.0f);
  EXPECT_EQ(speed->y(3.0f), 1.0f);
  EXPECT_FLOAT_EQ(speed->y(0.5f), 0.375f);
  EXPECT_NEAR(speed->dy(0.5f) * total, 2.0f, 1e-3f);

  // No speed change gives the straight line.
  auto steady = SpeedTween::make(static_integral_tween(Easing::QuadIn), 0.0f, 3.0f);
  ASSERT_TRUE(steady);
  for (float x : {0.1f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(steady->first->y(x), x);

  // A total of zero, almost zero or not finite gives no tween.
  EXPECT_FALSE(SpeedTween::make(static_integral_tween(Easing::Linear), -2.0f, 1.0f));
  EXPECT_FALSE(SpeedTween::make(static_tween(Easing::Linear), 0.0f, 0.000009f));
  EXPECT_FALSE(SpeedTween::make(static_tween(Easing::Linear), INFINITY, 1.0f));
  EXPECT_FALSE(SpeedTween::make(static_tween(Easing::Linear), NAN, 1.0f));
  EXPECT_TRUE(SpeedTween::make(static_tween(Easing::Linear), 0.0f, 0.00002f));
}

TEST(Tweens, IntegralCounterpartByKind) {
  auto s = static_tween(Easing::SineOut);
  EXPECT_EQ(integral_tween(s).get(), static_integral_tween(Easing::SineOut).get());

  Tween clamped = std::make_shared<const ClampedTween>(6, 0.2f, 0.8f);
  auto ci = integral_tween(clamped);
  ASSERT_NE(ci->as_any<ClampedIntegralTween>(), nullptr);
  EXPECT_EQ(ci->as_any<ClampedIntegralTween>()->id(), 6);
  EXPECT_FLOAT_EQ(ci->y(1.0f), ClampedIntegralTween(6, 0.2f, 0.8f).y(1.0f));

  Tween bezier = std::make_shared<const BezierTween>(std::pair{0.3f, 0.0f}, std::pair{0.7f, 1.0f});
  auto bi = integral_tween(bezier);
  ASSERT_NE(bi->as_any<IntegralTween>(), nullptr);
  EXPECT_EQ(bi->as_any<IntegralTween>()->inner().get(), bezier.get());
}
