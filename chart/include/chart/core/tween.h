// Easing functions, their antiderivatives and the tween curves built on them.
//
// All curve arithmetic is 32-bit floating point and the decimal constants are the
// float values the charts were authored against, so they are written out as they are
// rather than recomputed from the fractions they approximate.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace chart::core {

// Easing ids: 0 to 32. Ids 3 to 32 are ten families (sine, quad, cubic, quart, quint,
// expo, circ, back, elastic, bounce) of three variants each, In, Out and InOut.
enum class Easing : std::uint8_t {
  Stay = 0,
  Jump,
  Linear,
  SineIn,
  SineOut,
  SineInOut,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  QuartIn,
  QuartOut,
  QuartInOut,
  QuintIn,
  QuintOut,
  QuintInOut,
  ExpoIn,
  ExpoOut,
  ExpoInOut,
  CircIn,
  CircOut,
  CircInOut,
  BackIn,
  BackOut,
  BackInOut,
  ElasticIn,
  ElasticOut,
  ElasticInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
};

inline constexpr std::size_t EASING_COUNT = 33;
inline constexpr std::uint8_t MAX_EASING_ID = 32;

using EasingFn = float (*)(float);

// E_k(x), indexed by easing id. The functions never clamp argument or result.
extern const std::array<EasingFn, EASING_COUNT> EASINGS;
// I_k(x), the antiderivative of E_k taken from 0.
extern const std::array<EasingFn, EASING_COUNT> EASING_INTEGRALS;
// RPE easingType (0 to 29) to easing id. Entry 0 is never read.
extern const std::array<std::uint8_t, 30> RPE_EASING_MAP;

// Maps an easing number written in an RPE, PEC or extras file to an easing id:
// 0 to 29 through RPE_EASING_MAP, anything else is Linear.
std::uint8_t tween_id_from_easing(std::int32_t n);

enum class TweenKind : std::uint8_t {
  Static,
  StaticIntegral,
  Clamped,
  ClampedIntegral,
  Bezier,
  Integral,
  Speed,
};

// A curve mapping the fraction x of a segment to an eased fraction. Immutable once built
// and shared between keyframes.
class TweenFunction {
 public:
  virtual ~TweenFunction() = default;

  virtual float y(float x) const = 0;

  // The concrete kind, for as_any.
  virtual TweenKind kind() const = 0;

  // The object as its concrete type T, or nullptr when it is of another kind.
  template <class T>
  const T* as_any() const {
    return kind() == T::KIND ? static_cast<const T*>(this) : nullptr;
  }

  // Slope at x by a small difference window that stays inside (0, 1); every kind
  // uses the same rule.
  float dy(float x) const;
};

using Tween = std::shared_ptr<const TweenFunction>;

// E_id (Static) or I_id (StaticIntegral) straight from the tables.
template <TweenKind K>
class TableTween final : public TweenFunction {
  static_assert(K == TweenKind::Static || K == TweenKind::StaticIntegral);

 public:
  static constexpr TweenKind KIND = K;
  explicit TableTween(std::uint8_t id);
  float y(float x) const override { return fn_(x); }
  TweenKind kind() const override { return KIND; }
  std::uint8_t id() const { return id_; }

 private:
  std::uint8_t id_;
  EasingFn fn_;
};

using StaticTween = TableTween<TweenKind::Static>;
using StaticIntegralTween = TableTween<TweenKind::StaticIntegral>;
extern template class TableTween<TweenKind::Static>;
extern template class TableTween<TweenKind::StaticIntegral>;

// The part [x0, x1] of an easing, rescaled to run from 0 to 1.
class ClampedTween final : public TweenFunction {
 public:
  static constexpr TweenKind KIND = TweenKind::Clamped;
  ClampedTween(std::uint8_t id, float x0, float x1);
  float y(float x) const override;
  TweenKind kind() const override { return KIND; }

  std::uint8_t id() const { return id_; }
  float x0() const { return x0_; }
  float x1() const { return x1_; }
  float y0() const { return y0_; }
  float y1() const { return y1_; }

 private:
  float x0_, x1_, y0_, y1_;
  std::uint8_t id_;
};

// The integral from 0 of the ClampedTween with the same id and range.
class ClampedIntegralTween final : public TweenFunction {
 public:
  static constexpr TweenKind KIND = TweenKind::ClampedIntegral;
  ClampedIntegralTween(std::uint8_t id, float x0, float x1);
  float y(float x) const override;
  TweenKind kind() const override { return KIND; }

  std::uint8_t id() const { return id_; }

 private:
  float x0_, x1_, y0_, y1_, i0_;
  std::uint8_t id_;
};

// A cubic bezier timing curve from (0, 0) to (1, 1) with two control points.
class BezierTween final : public TweenFunction {
 public:
  static constexpr TweenKind KIND = TweenKind::Bezier;
  static constexpr std::size_t SAMPLES = 21;

  BezierTween(std::pair<float, float> p1, std::pair<float, float> p2);
  float y(float x) const override;
  TweenKind kind() const override { return KIND; }

  // The curve parameter t at which the curve's x is the given x.
  float t_for_x(float x) const;

  std::pair<float, float> p1() const { return {x1_, y1_}; }
  std::pair<float, float> p2() const { return {x2_, y2_}; }

 private:
  float sample_x(float t) const { return ((cx_ * t + dx_) * t + ex_) * t; }

  float x1_, y1_, x2_, y2_;
  float cx_, dx_, ex_;  // x(t) = ((c t + d) t + e) t
  float cy_, dy_, ey_;  // likewise for y(t)
  std::array<float, SAMPLES> samples_;
};

// The integral from 0 of an inner curve, by three-point Gauss-Legendre quadrature.
class IntegralTween final : public TweenFunction {
 public:
  static constexpr TweenKind KIND = TweenKind::Integral;
  explicit IntegralTween(Tween inner) : inner_(std::move(inner)) {}
  float y(float x) const override;
  TweenKind kind() const override { return KIND; }
  const Tween& inner() const { return inner_; }

 private:
  Tween inner_;
};

// One segment of a speed change: the speed at x is start_speed + speed_change times the
// slope of inner at x, and y is the distance covered up to x over the whole segment's.
class SpeedTween final : public TweenFunction {
 public:
  static constexpr TweenKind KIND = TweenKind::Speed;

  // The tween and its total distance, or nothing when the total is not finite or too
  // small to divide by (the caller then takes another way).
  static std::optional<std::pair<Tween, float>> make(Tween inner, float speed_change, float start_speed);

  float y(float x) const override;
  TweenKind kind() const override { return KIND; }

  float speed_change() const { return speed_change_; }
  float start_speed() const { return start_speed_; }
  float total() const { return total_; }

 private:
  struct Key {};

 public:
  SpeedTween(Key, Tween inner, float speed_change, float start_speed, float total)
      : inner_(std::move(inner)), speed_change_(speed_change), start_speed_(start_speed), total_(total) {}

 private:
  Tween inner_;
  float speed_change_, start_speed_, total_;
};

// The shared StaticTween for an easing id, from a table built once per thread. The handle
// counts no reference (copying it is two plain loads and stores); the table is never freed,
// so it stays valid after its thread ends. An id above 32 is a programming error and panics.
Tween static_tween(std::uint8_t id);
inline Tween static_tween(Easing e) { return static_tween(static_cast<std::uint8_t>(e)); }

// Likewise for StaticIntegralTween.
Tween static_integral_tween(std::uint8_t id);
inline Tween static_integral_tween(Easing e) { return static_integral_tween(static_cast<std::uint8_t>(e)); }

// The integral counterpart of a tween: static and clamped tweens have exact ones, any
// other kind is integrated numerically.
Tween integral_tween(const Tween& tween);

}  // namespace chart::core
