/*
 * Evaluates easing curves and their running integrals. Two parallel tables, indexed by the same
 * easing id, hold each curve and its integral from 0; the static and clamped tweens look their
 * functions up there, while Bezier, numeric integral and speed tweens compute from their own
 * coefficients or from an inner tween. Ids pass through checked_id before they index a table.
 * integral_tween turns a tween into its integral, and SpeedTween mixes such an integral with a
 * linear part. Static tweens live in per-thread sets that are recycled and never freed, so their
 * handles need no owner.
 */
#include "chart/core/tween.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "support/panic.h"

#include "support/saturate.h"

namespace chart::core {

namespace {

constexpr float PI = 3.1415927f;

// ---- In functions of the ten families ----

float sine_in(float x) { return 1.0f - std::cos(x * PI * 0.5f); }
float quad_in(float x) { return x * x; }
float cubic_in(float x) { return x * x * x; }
float quart_in(float x) { return x * x * x * x; }
float quint_in(float x) { return x * x * x * x * x; }
float expo_in(float x) { return std::exp2((x - 1.0f) * 10.0f); }
// The root needs x in -1 to 1; beyond that the result is NaN, which flat_rise catches in the
// clamped tweens.
float circ_in(float x) { return 1.0f - std::sqrt(1.0f - x * x); }
// Dips below 0 before it rises: x = 0.5 gives (1.35079 - 1.70158) * 0.25, about -0.088.
float back_in(float x) { return (2.70158f * x - 1.70158f) * x * x; }
float elastic_in(float x) {
  return std::exp2(10.0f * x - 10.0f) * std::sin((10.0f * x - 10.75f) * -2.0943952f);
}

// The bounce-out curve; the comparisons are strict.
float bounce_b(float t) {
  // The pieces meet at 4/11, 8/11 and 10/11, where the curve reaches 1. At 4/11 the first gives
  // 7.5625 * 16/121 = 1, and the second gives 7.5625 * 4/121 + 0.75 = 1.
  if (t < 0.36363637f) return 7.5625f * t * t;
  if (t < 0.72727275f) {
    float u = t - 0.54545456f;
    return 7.5625f * u * u + 0.75f;
  }
  if (t < 0.90909094f) {
    float u = t - 0.8181818f;
    return 7.5625f * u * u + 0.9375f;
  }
  float u = t - 0.95454544f;
  return 7.5625f * u * u + 0.984375f;
}
float bounce_in(float x) { return 1.0f - bounce_b(1.0f - x); }

// ---- Integrals of the In functions, from 0 ----

float sine_int(float x) { return x + 0.63661975f * std::sin(-PI * x * 0.5f); }
float quad_int(float x) { return x * x * x / 3.0f; }
float cubic_int(float x) { return (x * x) * (x * x) * 0.25f; }
float quart_int(float x) { return x * x * x * x * x / 5.0f; }
float quint_int(float x) {
  float x2 = x * x;
  return x2 * x2 * x2 / 6.0f;
}
// 0.0009765625 is 2^-10, the value of the power at x = 0, so the integral starts at 0; 6.931472 is
// 10 ln 2.
float expo_int(float x) { return (std::exp2(10.0f * x - 10.0f) - 0.0009765625f) / 6.931472f; }
float circ_int(float x) { return x - (std::asin(x) + x * std::sqrt(1.0f - x * x)) * 0.5f; }
float back_int(float x) { return (2.70158f * x * 0.25f - 0.5671933f) * (x * x * x); }
float elastic_int(float x) {
  // The angle has the opposite sign to the one in elastic_in; the negative divisor makes up for
  // it. The constant added at the end brings the value at x = 0 to 0.
  float theta = (10.0f * x - 10.75f) * 2.0943952f;
  return std::exp2(10.0f * x - 10.0f) / -48.66944f *
             (0.6931472f * std::sin(theta) - 2.0943952f * std::cos(theta)) +
         0.000043348333f;
}
// The integral of bounce_b from 0, with the same breakpoints.
float bounce_c(float t) {
  // The constants subtracted in the later pieces keep the integral continuous: at t = 4/11 the
  // first two pieces both give about 0.1212.
  if (t < 0.36363637f) return 2.5208333f * t * t * t;
  if (t < 0.72727275f) {
    float u = t - 0.54545456f;
    return 0.75f * t + 2.5208333f * (u * u * u) - 0.13636363f;
  }
  if (t < 0.90909094f) {
    float u = t - 0.8181818f;
    return 0.9375f * t + 2.5208333f * (u * u * u) - 0.2556818f;
  }
  float u = t - 0.95454544f;
  return 0.984375f * t + 2.5208333f * (u * u * u) - 0.29616475f;
}
// bounce_in mirrors bounce_b, so its integral is x - (C(1) - C(1 - x)), where C is bounce_c and
// C(1) = 0.688447.
float bounce_int(float x) { return x - 0.688447f + bounce_c(1.0f - x); }

// ---- Variants derived from the In function f and its integral F ----

template <EasingFn F>
float out_of(float x) {
  // The In curve turned half round: for quad_in, x = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
  return 1.0f - F(1.0f - x);
}

template <EasingFn F>
float in_out_of(float x) {
  // Each half runs the In curve at double speed and half height. For quad_in, x = 0.25 gives 0.125
  // and x = 0.75 gives 0.875.
  float x2 = x + x;
  if (x2 < 1.0f) return F(x2) * 0.5f;
  return 1.0f - F(2.0f - x2) * 0.5f;
}

// F1 is F(1) as a stored constant, not recomputed.
template <EasingFn F, float F1>
float out_int_of(float x) {
  // Integrating 1 - f(1 - s) from 0 to x gives x - (F(1) - F(1 - x)). F1 must therefore match F,
  // or the result does not start at 0.
  return x - F1 + F(1.0f - x);
}

template <EasingFn F>
float in_out_int_of(float x) {
  // Halving both width and height scales the area by a quarter. In the second half the F(1) terms
  // cancel, which is why no F1 is needed here.
  float x2 = x + x;
  if (x2 < 1.0f) return F(x2) * 0.25f;
  return (x - 0.5f) + F(2.0f - x2) * 0.25f;
}

float stay(float) { return 0.0f; }
float jump(float) { return 1.0f; }
float linear(float x) { return x; }

float stay_int(float) { return 0.0f; }
float jump_int(float x) { return x; }
float linear_int(float x) { return x * x * 0.5f; }

// The order In, Out, InOut fixes the ids: family k, counted from 0, takes ids 3 + 3k to 5 + 3k, so
// quad_in is 6 and its InOut form is 8.
#define QUIL_FAMILY(f) f, out_of<f>, in_out_of<f>
#define QUIL_FAMILY_INT(F, F1) F, out_int_of<F, F1>, in_out_int_of<F>

}  // namespace

const std::array<EasingFn, EASING_COUNT> EASINGS = {
    stay,
    jump,
    linear,
    QUIL_FAMILY(sine_in),
    QUIL_FAMILY(quad_in),
    QUIL_FAMILY(cubic_in),
    QUIL_FAMILY(quart_in),
    QUIL_FAMILY(quint_in),
    QUIL_FAMILY(expo_in),
    QUIL_FAMILY(circ_in),
    QUIL_FAMILY(back_in),
    QUIL_FAMILY(elastic_in),
    QUIL_FAMILY(bounce_in),
};

// Must keep the order of EASINGS, because ClampedIntegralTween reads both tables with one id. The
// second macro argument is the integral at x = 1, for example 1/3 for quad_int.
const std::array<EasingFn, EASING_COUNT> EASING_INTEGRALS = {
    stay_int,
    jump_int,
    linear_int,
    QUIL_FAMILY_INT(sine_int, 0.36338025f),
    QUIL_FAMILY_INT(quad_int, 0.33333334f),
    QUIL_FAMILY_INT(cubic_int, 0.25f),
    QUIL_FAMILY_INT(quart_int, 0.2f),
    QUIL_FAMILY_INT(quint_int, 0.16666667f),
    QUIL_FAMILY_INT(expo_int, 0.14412862f),
    QUIL_FAMILY_INT(circ_int, 0.21460181f),
    QUIL_FAMILY_INT(back_int, 0.10820168f),
    QUIL_FAMILY_INT(elastic_int, 0.014285284f),
    QUIL_FAMILY_INT(bounce_int, 0.311553f),
};

#undef QUIL_FAMILY
#undef QUIL_FAMILY_INT

// Indexed by the RPE easing number and holding ids of EASINGS: 2 maps to 4 (Out of sine_in) and 3
// maps to 3 (sine_in). Reordering EASINGS breaks this table too.
const std::array<std::uint8_t, 30> RPE_EASING_MAP = {
    2,  2,  4,  3,  7,  6,  5,  8,  10, 9,  13, 12, 11, 14, 16,
    15, 19, 18, 22, 21, 25, 24, 23, 26, 28, 27, 31, 30, 32, 29,
};

std::uint8_t tween_id_from_easing(std::int32_t n) {
  if (n < 0 || n > 29) return static_cast<std::uint8_t>(Easing::Linear);
  return RPE_EASING_MAP[static_cast<std::size_t>(n)];
}

namespace {

std::uint8_t checked_id(std::uint8_t id) {
  if (id > MAX_EASING_ID) PANIC("easing id {} is out of range (at most 32)", id);
  return id;
}

}  // namespace

// Slope by a central difference. Both sample points are held strictly inside 0 to 1, so the
// difference becomes one-sided at the ends, and an x well outside leaves lo >= hi and gives 0.
// Dividing by hi - lo uses the step that remains after clamping and rounding.
float TweenFunction::dy(float x) const {
  float lo = std::max(x - 0.000001f, 0.0000001f);
  float hi = std::min(x + 0.000001f, 0.9999999f);
  if (lo >= hi) return 0.0f;
  return (y(hi) - y(lo)) / (hi - lo);
}

template <TweenKind K>
TableTween<K>::TableTween(std::uint8_t id)
    : id_(checked_id(id)), fn_((K == TweenKind::Static ? EASINGS : EASING_INTEGRALS)[id_]) {}

// The constructor template is defined only in this source file, so both kinds are instantiated
// here for other translation units to link against.
template class TableTween<TweenKind::Static>;
template class TableTween<TweenKind::StaticIntegral>;

ClampedTween::ClampedTween(std::uint8_t id, float x0, float x1)
    : x0_(x0), x1_(x1), y0_(0), y1_(0), id_(checked_id(id)) {
  // Read in the body, after the initializer list has checked the id.
  y0_ = EASINGS[id_](x0);
  y1_ = EASINGS[id_](x1);
}

namespace {

// A rise too small (or not finite) to divide by: the curve is taken as a straight line.
bool flat_rise(float d) { return !std::isfinite(d) || std::fabs(d) < 0.00000001f; }

}  // namespace

// Stretches the part of the curve between x0 and x1 to run from 0 to 1. With quad_in on 0.5 to 1,
// x = 0.5 gives u = 0.75 and (0.5625 - 0.25) / 0.75, about 0.417.
float ClampedTween::y(float x) const {
  float d = y1_ - y0_;
  if (flat_rise(d)) return x;
  float u = x0_ + x * (x1_ - x0_);
  return (EASINGS[id_](u) - y0_) / d;
}

ClampedIntegralTween::ClampedIntegralTween(std::uint8_t id, float x0, float x1)
    : x0_(x0), x1_(x1), y0_(0), y1_(0), i0_(0), id_(checked_id(id)) {
  y0_ = EASINGS[id_](x0);
  y1_ = EASINGS[id_](x1);
  i0_ = EASING_INTEGRALS[id_](x0);
}

float ClampedIntegralTween::y(float x) const {
  float d = y1_ - y0_;
  // The integral of the straight line that ClampedTween::y falls back to; the two fallbacks must
  // agree. Equal x0 and x1 also end here, so w is not 0 in the division below.
  if (flat_rise(d)) return x * x * 0.5f;
  float w = x1_ - x0_;
  float u = x0_ + x * w;
  // Integrates (f(u) - y0) / d with u = x0 + x * w, which brings in the extra factor 1 / w. For
  // quad_in on 0.5 to 1, x = 1 gives (0.3333 - 0.0417 - 0.125) / 0.375, about 0.444.
  return (EASING_INTEGRALS[id_](u) - i0_ - y0_ * (u - x0_)) / (d * w);
}

BezierTween::BezierTween(std::pair<float, float> p1, std::pair<float, float> p2)
    : x1_(p1.first), y1_(p1.second), x2_(p2.first), y2_(p2.second) {
  // Power-form coefficients of a cubic from (0, 0) to (1, 1). Those fixed ends leave no constant
  // term, and the three coefficients of each axis sum to 1.
  cx_ = (x1_ - x2_) * 3.0f + 1.0f;
  dx_ = -6.0f * x1_ + 3.0f * x2_;
  ex_ = 3.0f * x1_;
  cy_ = (y1_ - y2_) * 3.0f + 1.0f;
  dy_ = -6.0f * y1_ + 3.0f * y2_;
  ey_ = 3.0f * y1_;
  for (std::size_t i = 0; i + 1 < SAMPLES; ++i) {
    samples_[i] = sample_x(static_cast<float>(i) * 0.05f);
  }
  // x at t = 1 is just the sum of the coefficients, so the last sample avoids rounding in the step
  // product.
  samples_[SAMPLES - 1] = cx_ + dx_ + ex_;
}

float BezierTween::t_for_x(float x) const {
  if (x == 0.0f || x == 1.0f) return x;

  // The cap at 19 keeps i + 1 within the samples when x / 0.05 comes out as 20 or more.
  std::size_t i = std::min<std::size_t>(support::saturating_cast<std::size_t>(std::floor(x / 0.05f)), 19);
  float s0 = samples_[i];
  float s1 = samples_[i + 1];
  float fi = static_cast<float>(i);
  float t = ((x - s0) / (s1 - s0) + fi) * 0.05f;

  auto slope_at = [&](float tt) { return (3.0f * cx_ * tt + 2.0f * dx_) * tt + ex_; };
  float slope = slope_at(t);
  // A slope near zero or negative is not divided by; the current estimate is returned.
  if (slope <= 0.0000001f) return t;

  if (slope >= 0.001f) {
    // Four Newton steps. The slope is refreshed between steps but not after the last, where
    // nothing would use it.
    for (int step = 0; step < 4; ++step) {
      t -= (sample_x(t) - x) / slope;
      if (step == 3) break;
      slope = slope_at(t);
      if (slope <= 0.0000001f) return t;
    }
    return t;
  }

  float lower = 0.05f * fi;
  float upper = 0.05f * (fi + 1.0f);
  t = (lower + upper) * 0.5f;
  for (int iter = 0; iter < 10; ++iter) {
    float err = sample_x(t) - x;
    if (std::fabs(err) <= 0.0000001f) return t;
    if (err > 0.0f) {
      upper = t;
    } else {
      lower = t;
    }
    t = (lower + upper) * 0.5f;
  }
  return t;
}

float BezierTween::y(float x) const {
  float t = t_for_x(x);
  return ((cy_ * t + dy_) * t + ey_) * t;
}

// Three-point Gauss-Legendre quadrature over 0 to x: nodes at h * (1 ± sqrt(0.6)) and h, weights
// 5/9, 8/9 and 5/9. It is exact, up to rounding, for polynomials up to degree 5; a linear inner
// tween gives 0.5 at x = 1.
float IntegralTween::y(float x) const {
  float h = x * 0.5f;
  return (0.5555556f * inner_->y(0.2254033f * h) + 0.8888889f * inner_->y(h) +
          0.5555556f * inner_->y(1.7745967f * h)) *
         h;
}

// Treats inner as the integral of a speed curve, so total is the distance covered at x = 1. y
// divides by it, hence no tween for a total near zero or not finite; otherwise total is returned
// too, since the tween itself is scaled to end at 1.
std::optional<std::pair<Tween, float>> SpeedTween::make(Tween inner, float speed_change, float start_speed) {
  float total = start_speed + speed_change * inner->y(1.0f);
  if (!std::isfinite(total) || std::fabs(total) < 0.00001f) return std::nullopt;
  Tween tween = std::make_shared<const SpeedTween>(Key{}, std::move(inner), speed_change, start_speed, total);
  return std::pair{std::move(tween), total};
}

float SpeedTween::y(float x) const {
  if (x <= 0.0f) return 0.0f;
  if (x >= 1.0f) return 1.0f;
  // With start 1, change 2 and linear_int inside, total is 2, and x = 0.5 gives (2 * 0.125 + 0.5)
  // / 2 = 0.375.
  float r = (speed_change_ * inner_->y(x) + start_speed_ * x) / total_;
  return std::isfinite(r) ? r : x;
}

namespace {

// The static tweens of one thread. A keyframe holds one by a handle that counts nothing
// (an aliasing pointer without an owner), so copying it costs no atomic operation; a
// chart has millions of keyframes. The tweens are immutable and a set is never freed, so
// an anim built on a thread that has since ended keeps valid tweens; when its thread ends,
// the set is handed to the next thread that needs one, which bounds their number by the
// threads alive at once.
struct StaticTables {
  template <class T, std::size_t... I>
  static std::array<T, EASING_COUNT> build(std::index_sequence<I...>) {
    return {T(static_cast<std::uint8_t>(I))...};
  }
  template <class T>
  static std::array<Tween, EASING_COUNT> handles(const std::array<T, EASING_COUNT>& tweens) {
    std::array<Tween, EASING_COUNT> h;
    // The handle holds the address of an array element, so a set must stay where it was built;
    // copying or moving one would leave handles pointing into the old object.
    for (std::size_t id = 0; id < EASING_COUNT; ++id) h[id] = Tween(std::shared_ptr<void>(), &tweens[id]);
    return h;
  }

  std::array<StaticTween, EASING_COUNT> tweens = build<StaticTween>(std::make_index_sequence<EASING_COUNT>());
  std::array<StaticIntegralTween, EASING_COUNT> integrals =
      build<StaticIntegralTween>(std::make_index_sequence<EASING_COUNT>());
  // Declared after the arrays they point into, because members are initialized in declaration
  // order.
  std::array<Tween, EASING_COUNT> tween_handles = handles(tweens);
  std::array<Tween, EASING_COUNT> integral_handles = handles(integrals);
};

// Sets whose threads have ended. Never destroyed: a thread may end after static
// destruction has begun.
struct SparePool {
  std::mutex mutex;
  std::vector<StaticTables*> spare;
};
SparePool& spare_pool() {
  static SparePool* pool = new SparePool;
  return *pool;
}

// Borrows one set for the life of a thread: the constructor takes a spare or builds one, the
// destructor gives it back. A copy would return the same set twice, so copying is deleted.
struct ThreadTables {
  StaticTables* tables;
  ThreadTables() {
    SparePool& pool = spare_pool();
    std::lock_guard lock(pool.mutex);
    if (pool.spare.empty()) {
      tables = new StaticTables;
    } else {
      tables = pool.spare.back();
      pool.spare.pop_back();
    }
  }
  ~ThreadTables() {
    SparePool& pool = spare_pool();
    std::lock_guard lock(pool.mutex);
    pool.spare.push_back(tables);
  }
  ThreadTables(const ThreadTables&) = delete;
  ThreadTables& operator=(const ThreadTables&) = delete;
};

const StaticTables& thread_tables() {
  // Built at a thread's first call, so later calls take no lock.
  thread_local const ThreadTables tables;
  return *tables.tables;
}

}  // namespace

Tween static_tween(std::uint8_t id) { return thread_tables().tween_handles[checked_id(id)]; }

Tween static_integral_tween(std::uint8_t id) { return thread_tables().integral_handles[checked_id(id)]; }

// Table easings have closed-form integrals, so static and clamped tweens use those; any other
// tween is kept inside an IntegralTween and sampled on each evaluation.
Tween integral_tween(const Tween& tween) {
  if (auto s = tween->as_any<StaticTween>()) return static_integral_tween(s->id());
  if (auto c = tween->as_any<ClampedTween>()) {
    return std::make_shared<const ClampedIntegralTween>(c->id(), c->x0(), c->x1());
  }
  return std::make_shared<const IntegralTween>(tween);
}

}  // namespace chart::core
