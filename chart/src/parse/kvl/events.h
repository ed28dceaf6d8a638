// Event-to-keyframe builders of the official JSON format.
//
// Its events carry start_time and end_time in the format's time unit (a 32nd of a beat
// of the line's own tempo); `unit` is the seconds per time unit. The builders are
// templates over the reader's event records, which need the fields named below.
#pragma once

#include <algorithm>
#include <concepts>
#include <ranges>
#include <vector>

#include "chart/core/anim.h"
#include "chart/core/tween.h"

namespace chart::parse {

// Any official event: a time range.
template <class E>
concept KvlTimedEvent = requires(const E& e) {
  { e.start_time } -> std::convertible_to<double>;
  { e.end_time } -> std::convertible_to<double>;
};

// A single-value event (disappear, rotate; move events have a second pair as well).
template <class E>
concept KvlValueEvent = KvlTimedEvent<E> && requires(const E& e) {
  { e.start } -> std::convertible_to<float>;
  { e.end } -> std::convertible_to<float>;
};

// A speed event.
template <class E>
concept KvlSpeedEvent = KvlTimedEvent<E> && requires(const E& e) {
  { e.value } -> std::convertible_to<float>;
};

namespace detail {
void warn_invalid_time_range();
}

// Removes every event that starts after it ends (equal times stay), keeping the order of
// the rest, with the warning "invalid time range, ignoring" for each one removed.
template <KvlTimedEvent E>
std::vector<E> drop_invalid_time_ranges(std::vector<E> events) {
  std::erase_if(events, [](const E& e) {
    const bool invalid = static_cast<double>(e.start_time) > static_cast<double>(e.end_time);
    if (invalid) detail::warn_invalid_time_range();
    return invalid;
  });
  return events;
}

// Keyframes of the official format's value events, all linear: a start keyframe at
// max(start_time * unit, 0) unless the last keyframe already holds the start value
// (compared exactly), then an end keyframe at end_time * unit; finally the last keyframe
// is removed, so the value holds from the start of the last event on. `start_of` and
// `end_of` pick the event's values (move events decode theirs). Events are taken as they
// are; invalid ranges must have been dropped before.
template <std::ranges::forward_range R, class StartOf, class EndOf>
std::vector<core::Keyframe<float>> kvl_event_keyframes(double unit, const R& events, StartOf&& start_of,
                                                       EndOf&& end_of) {
  std::vector<core::Keyframe<float>> keyframes;
  if constexpr (std::ranges::sized_range<R>) keyframes.reserve(2 * std::ranges::size(events));
  const auto linear = core::static_tween(core::Easing::Linear);
  for (const auto& e : events) {
    const float start = start_of(e);
    if (keyframes.empty() || keyframes.back().value != start) {
      keyframes.emplace_back(std::max(static_cast<double>(e.start_time) * unit, 0.0), start, linear);
    }
    keyframes.emplace_back(static_cast<double>(e.end_time) * unit, float(end_of(e)), linear);
  }
  if (!keyframes.empty()) keyframes.pop_back();
  return keyframes;
}

// The anim of a single-value event list (invalid ranges dropped first). The last
// event's own change is never shown: the format's last event runs to a far-off time.
// No keyframes left gives an anim without value.
template <KvlValueEvent E>
core::AnimFloat kvl_events_to_anim(double unit, std::vector<E> events) {
  events = drop_invalid_time_ranges(std::move(events));
  auto keyframes = kvl_event_keyframes(
      unit, events, [](const E& e) { return static_cast<float>(e.start); },
      [](const E& e) { return static_cast<float>(e.end); });
  if (keyframes.empty()) return core::AnimFloat();
  return core::AnimFloat(std::move(keyframes));
}

// Floor-position keyframes of speed events: for each event a linear keyframe at
// start_time * unit holding the running position, which then advances by the event's
// duration in seconds (narrowed to 32 bits) times its speed. The caller closes the list.
template <std::ranges::forward_range R>
  requires KvlSpeedEvent<std::ranges::range_value_t<R>>
void kvl_speed_keyframes(double unit, const R& events, float& position,
                         std::vector<core::Keyframe<float>>& keyframes) {
  const auto linear = core::static_tween(core::Easing::Linear);
  for (const auto& e : events) {
    const double start = static_cast<double>(e.start_time);
    const double end = static_cast<double>(e.end_time);
    keyframes.emplace_back(start * unit, position, linear);
    position = static_cast<float>((end - start) * unit) * static_cast<float>(e.value) + position;
  }
}

}  // namespace chart::parse
