#include "chart/parse/pec/events.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "log/log.h"

namespace chart::parse {

namespace {

// A strict weak order on times with every NaN after every number.
bool nan_last_less(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// The shortest text that reads back as v, always in plain decimal notation (1e-05 is
// written 0.00001).
std::string decimal(double v) {
  std::string s = fmt::format("{}", v);
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exponent);
  std::string sign;
  std::string digits;
  for (char c : std::string_view(s).substr(0, e)) {
    if (c == '-')
      sign = "-";
    else if (c != '.')
      digits += c;
  }
  // The decimal point sits after the first digit, moved by the exponent.
  const long point = 1L + exponent;
  const long n = static_cast<long>(digits.size());
  if (point <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  if (point >= n) return sign + digits + std::string(static_cast<std::size_t>(point - n), '0');
  return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
         digits.substr(static_cast<std::size_t>(point));
}

}  // namespace

support::Result<core::AnimFloat> pec_spans_to_anim(std::vector<PecSpan> spans, std::string_view name) {
  const auto earlier = [](const PecSpan& a, const PecSpan& b) {
    if (nan_last_less(a.end, b.end)) return true;
    if (nan_last_less(b.end, a.end)) return false;
    return nan_last_less(a.start, b.start);
  };
  // Files mostly list events in order, which a stable sort would leave as they are.
  if (!std::is_sorted(spans.begin(), spans.end(), earlier))
    std::stable_sort(spans.begin(), spans.end(), earlier);

  double prev_start = 0.0;
  double prev_end = -std::numeric_limits<double>::infinity();
  for (PecSpan& s : spans) {
    if (prev_end > s.start) {
      QUIL_WARN("quil::parse::pec",
                "Overlap detected in {} events: [{}, {}) and [{}, {}). Clipping the last "
                "one to [{}, {})",
                name, decimal(prev_start), decimal(prev_end), decimal(s.start), decimal(s.end),
                decimal(prev_end), decimal(s.end));
      s.start = prev_end;
    }
    prev_start = s.start;
    prev_end = s.end;
  }

  if (spans.empty()) return core::AnimFloat();
  std::vector<core::Keyframe<float>> keyframes;
  // An instant set makes one keyframe, any other event two: reserved exactly, as these
  // lists are most of a chart's memory.
  std::size_t count = 0;
  for (const PecSpan& s : spans) count += s.start == s.end ? 1 : 2;
  keyframes.reserve(count);
  // The shared tweens looked up once per easing rather than once per keyframe.
  std::array<core::Tween, core::EASING_COUNT> tweens;
  const auto tween = [&](std::uint8_t id) -> core::Tween {
    if (id > core::MAX_EASING_ID) return core::static_tween(id);  // out of contract: it panics
    core::Tween& t = tweens[id];
    if (!t) t = core::static_tween(id);
    return t;
  };
  const core::Tween stay = tween(static_cast<std::uint8_t>(core::Easing::Stay));
  for (const PecSpan& s : spans) {
    if (s.start == s.end) {
      keyframes.emplace_back(s.start, s.value, stay);
    } else if (keyframes.empty()) {
      return support::failf(
          "failed to parse {} events: interpolating event found before a concrete value "
          "appears",
          name);
    } else {
      const float from = keyframes.back().value;
      keyframes.emplace_back(s.start, from, tween(s.easing));
      keyframes.emplace_back(s.end, s.value, stay);
    }
  }
  return core::AnimFloat(std::move(keyframes));
}

}  // namespace chart::parse
