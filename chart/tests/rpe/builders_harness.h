// Records shaped like the RPE reader's, for the builders, and helpers that show anims
// and error chains as plain values.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/anim.h"
#include "chart/core/bpm.h"
#include "l10n/global.h"
#include "l10n/langid.h"
#include "support/error.h"

namespace rpe_builders_test {

using chart::core::Triple;

template <class V>
struct Event {
  float easing_left = 0.0f;
  float easing_right = 1.0f;
  std::uint8_t bezier = 0;
  std::array<float, 4> bezier_points{};
  std::int32_t easing_type = 1;
  V start{};
  V end{};
  Triple start_time;
  Triple end_time;
};
using Ev = Event<float>;
using Events = std::optional<std::vector<Ev>>;

struct Layer {
  Events alpha_events, move_x_events, move_y_events, rotate_events, speed_events;
};
struct Extended {
  Events color_events, text_events, scale_x_events, scale_y_events, incline_events, paint_events, gif_events;
};
struct Line {
  std::vector<std::optional<Layer>> event_layers;
  std::optional<Extended> extended;
};
struct Ctrl {
  std::uint8_t easing = 1;
  double x = 0.0;
  std::vector<std::pair<std::string, float>> values;
};

// A beat as a Triple: whole beats, or n / d.
inline Triple beat(std::int32_t bar, std::uint32_t n = 0, std::uint32_t d = 1) { return Triple{bar, n, d}; }

// An event over whole beats.
inline Ev ev(std::int32_t from, std::int32_t to, float start, float end, std::int32_t easing = 1) {
  Ev e;
  e.start_time = beat(from);
  e.end_time = beat(to);
  e.start = start;
  e.end = end;
  e.easing_type = easing;
  return e;
}

// "ok", or the error's layers, outermost first, joined by " | ".
template <class T>
std::string chain(const support::Result<T>& r) {
  if (r) return "ok";
  std::string out;
  for (auto layer : r.error().chain()) out += (out.empty() ? "" : " | ") + std::string(layer);
  return out;
}

struct Kf {
  double time;
  float value;
  friend bool operator==(const Kf&, const Kf&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Kf& k) {
    return os << "(" << k.time << ", " << k.value << ")";
  }
};

inline std::vector<Kf> kfs(const chart::core::AnimFloat& a) {
  std::vector<Kf> out;
  for (const auto& k : a.keyframes()) out.push_back({k.time, k.value});
  return out;
}

// Keyframe lists equal within `eps` in value and time.
inline void expect_near(const std::vector<Kf>& got, const std::vector<Kf>& want, double eps = 1e-4) {
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].time, want[i].time, eps) << "keyframe " << i;
    EXPECT_NEAR(got[i].value, want[i].value, eps) << "keyframe " << i;
  }
}

template <class V>
std::optional<V> value_at(chart::core::Anim<V> a, double t) {
  a.set_time(t);
  return a.now_opt();
}

class English : public ::testing::Test {
 protected:
  void SetUp() override { l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US")); }
};

}  // namespace rpe_builders_test
