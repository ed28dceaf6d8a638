// Event-to-keyframe builder of the PEC text format.
#pragma once

#include <concepts>
#include <cstdint>
#include <ranges>
#include <string_view>
#include <vector>

#include "support/error.h"

#include "chart/core/anim.h"

namespace chart::parse {

// A PEC event: start and end in seconds, the value reached at the end and the easing id
// (at most 32; the reader checks). start = end is an instant set.
template <class E>
concept PecEvent = requires(const E& e) {
  { e.start } -> std::convertible_to<double>;
  { e.end } -> std::convertible_to<double>;
  { e.value } -> std::convertible_to<float>;
  { e.easing } -> std::convertible_to<std::uint8_t>;
};

// The builder's own copy of an event, which it sorts and clips.
struct PecSpan {
  double start;
  double end;
  float value;
  std::uint8_t easing;
  friend bool operator==(const PecSpan&, const PecSpan&) = default;
};

// The non-template core of pec_events_to_anim.
support::Result<core::AnimFloat> pec_spans_to_anim(std::vector<PecSpan> spans, std::string_view name);

// Sorts the events (stable) by end and then start time, NaN last; clips each event that
// starts before the previous one ends to start there (with a warning); then an instant
// set becomes one Stay keyframe, and any other event eases from the last keyframe's value
// to its own value over its range and holds. An interpolating event before any value is
// set is an error naming the anim (`name`: "alpha", "move X", "move Y", "rotate").
// No events: an anim without value.
template <std::ranges::input_range R>
  requires PecEvent<std::ranges::range_value_t<R>>
support::Result<core::AnimFloat> pec_events_to_anim(const R& events, std::string_view name) {
  std::vector<PecSpan> spans;
  if constexpr (std::ranges::sized_range<R>) spans.reserve(std::ranges::size(events));
  for (const auto& e : events) {
    spans.push_back({static_cast<double>(e.start), static_cast<double>(e.end), static_cast<float>(e.value),
                     static_cast<std::uint8_t>(e.easing)});
  }
  return pec_spans_to_anim(std::move(spans), name);
}

}  // namespace chart::parse
