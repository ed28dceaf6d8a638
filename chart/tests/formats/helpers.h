// Helpers of the chart-format tests: error chains as one text and anims as keyframe lists.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "chart/core/anim.h"
#include "l10n/global.h"
#include "l10n/langid.h"
#include "support/error.h"

namespace formats_test {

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

inline float value_at(chart::core::AnimFloat a, double t) {
  a.set_time(t);
  return a.now();
}

class English : public ::testing::Test {
 protected:
  void SetUp() override { l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US")); }
};

}  // namespace formats_test
