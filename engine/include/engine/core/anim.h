// Keyframe animations: a value that changes over chart time.
//
// An anim keeps a cursor on the keyframe at or before its current time, so evaluating
// while time moves forward smoothly costs a constant amount of work. Anims can be
// chained: the values of the chained anims are added to the head's value (for the value
// types that have a sum), which is how event layers stack. Chains read from files can be
// long, so every walk over a chain is a loop, never a recursion.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/panic.h"

#include "engine/core/tween.h"

namespace quil::core {

struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vector&, const Vector&) = default;
};

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

// The text between a and b at eased fraction e. Lengths count code points; prefixes are
// byte-wise; texts that both hold "%P%" interpolate as numbers.
std::string tween_text(std::string_view a, std::string_view b, float e);

// Interpolation, sum and default value of each value type. Colours and texts have no sum.
template <class T>
struct AnimTraits;

template <>
struct AnimTraits<float> {
  static float interpolate(float a, float b, float e) { return a + (b - a) * e; }
  static float sum(float a, float b) { return a + b; }
  static float default_value() { return 0.0f; }
};

template <>
struct AnimTraits<Vector> {
  static Vector interpolate(const Vector& a, const Vector& b, float e) {
    return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e};
  }
  static Vector sum(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y}; }
  static Vector default_value() { return {}; }
};

template <>
struct AnimTraits<Color> {
  static Color interpolate(const Color& a, const Color& b, float e) {
    return {a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e, a.a + (b.a - a.a) * e};
  }
  static Color default_value() { return {}; }
};

template <>
struct AnimTraits<std::string> {
  static std::string interpolate(const std::string& a, const std::string& b, float e) {
    return tween_text(a, b, e);
  }
  static std::string default_value() { return {}; }
};

template <class T>
concept Summable = requires(const T& a, const T& b) {
  {AnimTraits<T>::sum(a, b)};
};

template <class T>
struct Keyframe {
  // Curve of the segment from this keyframe to the next; unused on the last keyframe.
  Tween tween;
  double time;
  T value;

  Keyframe(double time, T value, std::uint8_t easing)
      : tween(static_tween(easing)), time(time), value(std::move(value)) {}
  Keyframe(double time, T value, Easing easing)
      : tween(static_tween(easing)), time(time), value(std::move(value)) {}
  Keyframe(double time, T value, Tween tween)
      : tween(std::move(tween)), time(time), value(std::move(value)) {}
};

template <class T>
class Anim {
 public:
  using Traits = AnimTraits<T>;

  // No keyframes: the anim has no value.
  Anim() = default;

  // Keyframes are expected in non-decreasing time order; nothing sorts or checks them.
  // An empty list is a programming error (builders return Anim() instead).
  explicit Anim(std::vector<Keyframe<T>> keyframes) : keyframes_(std::move(keyframes)) {
    support::check(!keyframes_.empty(), "assertion failed: !keyframes.is_empty()");
  }

  // A constant: one keyframe at time 0 with the Stay tween.
  static Anim fixed(T value) {
    std::vector<Keyframe<T>> k;
    k.emplace_back(0.0, std::move(value), Easing::Stay);
    return Anim(std::move(k));
  }

  // The first element, with each element chained to the one before it; whatever the
  // elements had chained before is discarded. An empty list gives Anim().
  static Anim chain(std::vector<Anim> anims) {
    if (anims.empty()) return Anim();
    anims.back().next_.reset();
    for (std::size_t i = anims.size() - 1; i > 0; --i) {
      anims[i - 1].next_ = std::make_unique<Anim>(std::move(anims[i]));
    }
    return std::move(anims.front());
  }

  Anim(const Anim& other) : Anim(Shallow{}, other) {
    Anim* dst = this;
    for (const Anim* src = other.next_.get(); src; src = src->next_.get()) {
      dst->next_.reset(new Anim(Shallow{}, *src));
      dst = dst->next_.get();
    }
  }
  Anim& operator=(const Anim& other) {
    if (this != &other) *this = Anim(other);
    return *this;
  }
  Anim(Anim&&) noexcept = default;
  Anim& operator=(Anim&&) noexcept = default;

  ~Anim() {
    // Unlink the chain one anim at a time so a long chain does not recurse.
    std::unique_ptr<Anim> p = std::move(next_);
    while (p) {
      std::unique_ptr<Anim> n = std::move(p->next_);
      p = std::move(n);
    }
  }

  // Moves the cursor of this anim and of each chained anim to time t. The walk stops at
  // an anim without keyframes or whose time already is t.
  void set_time(double t) {
    for (Anim* a = this; a; a = a->next_.get()) {
      if (a->keyframes_.empty() || t == a->time_) {
        a->time_ = t;
        return;
      }
      const std::size_t n = a->keyframes_.size();
      std::size_t c = a->cursor_;
      while (c + 1 < n && a->keyframes_[c + 1].time <= t) ++c;
      while (c > 0 && a->keyframes_[c].time > t) --c;
      a->cursor_ = c;
      a->time_ = t;
    }
  }

  // The value at the current time, or nothing without keyframes.
  std::optional<T> now_opt() const {
    if (keyframes_.empty()) return std::nullopt;
    if constexpr (Summable<T>) {
      if (next_ && !next_->keyframes_.empty()) return chain_sum();
    }
    // Colours and texts have no sum: a chain leaves the head's own value.
    return own_value();
  }

  // now_opt, or the value type's default.
  T now() const {
    if (auto v = now_opt()) return std::move(*v);
    return Traits::default_value();
  }

  bool empty() const { return keyframes_.empty(); }
  const std::vector<Keyframe<T>>& keyframes() const { return keyframes_; }
  double time() const { return time_; }
  std::size_t cursor() const { return cursor_; }
  const Anim* next() const { return next_.get(); }
  Anim* next() { return next_.get(); }

 private:
  struct Shallow {};
  Anim(Shallow, const Anim& o) : keyframes_(o.keyframes_), time_(o.time_), cursor_(o.cursor_) {}

  T own_value() const {
    const std::size_t c = cursor_;
    if (c + 1 >= keyframes_.size()) return keyframes_[c].value;
    const Keyframe<T>& k = keyframes_[c];
    const Keyframe<T>& k1 = keyframes_[c + 1];
    const double span = k1.time - k.time;
    // Two keyframes at one time: hold the first value rather than divide by zero.
    const float x = span == 0.0 ? 0.0f : static_cast<float>((time_ - k.time) / span);
    return Traits::interpolate(k.value, k1.value, k.tween->y(x));
  }

  // own + (next + (next's next + ...)), stopping at the first chained anim without
  // keyframes, summed from the far end as the definition nests.
  T chain_sum() const requires Summable<T> {
    constexpr std::size_t LOCAL = 8;
    std::array<T, LOCAL> local{};
    std::vector<T> spill;
    std::size_t n = 0;
    for (const Anim* a = this; a && !a->keyframes_.empty(); a = a->next_.get()) {
      T v = a->own_value();
      if (n < LOCAL) {
        local[n] = std::move(v);
      } else {
        if (spill.empty()) spill.assign(local.begin(), local.end());
        spill.push_back(std::move(v));
      }
      ++n;
    }
    const T* values = n <= LOCAL ? local.data() : spill.data();
    T acc = values[n - 1];
    for (std::size_t i = n - 1; i > 0; --i) acc = Traits::sum(values[i - 1], acc);
    return acc;
  }

  std::vector<Keyframe<T>> keyframes_;
  double time_ = 0.0;
  std::size_t cursor_ = 0;
  std::unique_ptr<Anim> next_;
};

using AnimFloat = Anim<float>;
using AnimVector = Anim<Vector>;
using AnimColor = Anim<Color>;
using AnimText = Anim<std::string>;

extern template class Anim<float>;
extern template class Anim<Vector>;
extern template class Anim<Color>;
extern template class Anim<std::string>;

}  // namespace quil::core
