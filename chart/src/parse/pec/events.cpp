#include "chart/parse/pec/events.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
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

PecKeyframes::PecKeyframes(std::size_t expected) : expected_(expected) {}

core::KeyframeStore<float>& PecKeyframes::store() {
  if (!store_) {
    store_ = std::make_shared<core::KeyframeStore<float>>();
    store_->reserve(expected_);
  }
  return *store_;
}

PecKeyframes::Slot PecKeyframes::add_easing(std::uint8_t id) {
  const core::Tween tween = core::static_tween(id);
  return slots_[id] = {store().add_tween(tween), tween.get()};
}

void PecKeyframes::begin(std::size_t expected) {
  store().begin_run(expected);
  room_ = store_->room(std::max<std::size_t>(expected, 1));
  used_ = 0;
}

void PecKeyframes::more_room() {
  // More keyframes than the run asked room for: the store moves the run to a larger block
  // when the one it is in is full.
  store_->added(used_);
  room_ = store_->room(std::max<std::size_t>(used_, 16));
  used_ = 0;
}

core::AnimFloat PecKeyframes::end() {
  store_->added(used_);
  room_ = {};
  used_ = 0;
  return core::AnimFloat::stored(store_, store_->run());
}

support::Result<core::AnimFloat> pec_spans_to_anim(std::vector<PecSpan> spans, std::string_view name,
                                                   PecKeyframes& into) {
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
  std::size_t count = 0;  // the keyframes the events make once clipped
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
    count += s.start == s.end ? 1 : 2;
  }

  if (spans.empty()) return core::AnimFloat();
  // Written straight into the store, the room for the run taken at once: these lists are
  // most of a chart's memory.
  into.begin(count);
  const PecKeyframes::Slot stay = into.easing(core::Easing::Stay);
  bool any = false;
  float last = 0.0f;  // the value of the last keyframe
  for (const PecSpan& s : spans) {
    if (s.start == s.end) {
      into.put(s.start, s.value, stay);
    } else if (!any) {
      return support::failf(
          "failed to parse {} events: interpolating event found before a concrete value "
          "appears",
          name);
    } else {
      into.put(s.start, last, into.easing(s.easing));
      into.put(s.end, s.value, stay);
    }
    any = true;
    last = s.value;
  }
  return into.end();
}

support::Result<core::AnimFloat> pec_spans_to_anim(std::vector<PecSpan> spans, std::string_view name) {
  // Two keyframes per event at most.
  PecKeyframes into(2 * spans.size());
  return pec_spans_to_anim(std::move(spans), name, into);
}

}  // namespace chart::parse
