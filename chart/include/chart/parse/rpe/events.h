// Event-to-keyframe builders of the RPE format.
//
// RPE events are segments between two beat positions with a start value, an end value
// and a tween. The builders are templates over the reader's own event records, which
// need the fields named by the concept below; the tween of an event is left to a
// callable, since it depends on the chart's shared bezier curves.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include "chart/core/anim.h"
#include "chart/core/bpm.h"
#include "chart/core/tween.h"

namespace chart::parse {

// An RPE event: start and end values, and start_time and end_time as beat positions.
template <class E>
concept RpeEvent = requires(const E& e) {
  { e.start_time } -> std::convertible_to<const core::Triple&>;
  { e.end_time } -> std::convertible_to<const core::Triple&>;
  e.start;
  e.end;
};

// A range of RPE events, walked in order.
template <class R>
concept RpeEventRange = std::ranges::forward_range<R> && RpeEvent<std::ranges::range_value_t<R>>;

// Turns an event value into the anim's value type; readers whose records hold another
// type (an RGB byte triple for colours) pass their own conversion.
template <class V>
struct AsAnimValue {
  template <class T>
  V operator()(const T& value) const {
    return static_cast<V>(value);
  }
};

// One keyframe per event start (with the event's tween) and per event end (Stay), in the
// given order: nothing sorts the events or resolves overlaps, so between events the
// value holds at the previous end. With `prepend` set and the first event starting after
// beat 0, a keyframe (0 s, default_value, Stay) comes first. No events: no keyframes.
template <class V, RpeEventRange R, class TweenOf, class ValueOf = AsAnimValue<V>>
  requires std::convertible_to<std::invoke_result_t<TweenOf&, const std::ranges::range_value_t<R>&>,
                               core::Tween>
core::Anim<V> rpe_events_to_anim(core::BpmList& bpm, const R& events, bool prepend, V default_value,
                                 TweenOf&& tween_of, ValueOf value_of = {}) {
  auto it = std::ranges::begin(events);
  const auto end = std::ranges::end(events);
  if (it == end) return core::Anim<V>();

  std::vector<core::Keyframe<V>> keyframes;
  if constexpr (std::ranges::sized_range<R>) {
    keyframes.reserve(2 * std::ranges::size(events) + 1);
  }
  if (prepend && it->start_time.beats() > 0.0) {
    keyframes.emplace_back(0.0, std::move(default_value), core::Easing::Stay);
  }
  for (; it != end; ++it) {
    const auto& e = *it;
    const double start = bpm.time_at(e.start_time);
    const double stop = bpm.time_at(e.end_time);
    keyframes.emplace_back(start, V(value_of(e.start)), core::Tween(tween_of(e)));
    keyframes.emplace_back(stop, V(value_of(e.end)), core::Easing::Stay);
  }
  return core::Anim<V>(std::move(keyframes));
}

// The same keyframes with every event linear, whatever its own easing; nothing for an
// empty list (the caller leaves the list out).
template <RpeEventRange R>
std::optional<core::AnimFloat> linear_events_to_anim(core::BpmList& bpm, const R& events) {
  if (std::ranges::begin(events) == std::ranges::end(events)) return std::nullopt;
  auto linear = core::static_tween(core::Easing::Linear);
  return rpe_events_to_anim<float>(bpm, events, false, 0.0f, [&](const auto&) { return linear; });
}

// One segment of the floor position: records the running position at `start` with the
// segment's tween, then advances it by (end - start) * speed. Segments of 0.00001 s or
// less change nothing. A last keyframe within 0.00001 s of `start` takes the position and
// tween in place of a new keyframe; with no keyframe yet only the position advances.
void push_speed_segment(std::vector<core::Keyframe<float>>& keyframes, double& position, double start,
                        double end, core::Tween tween, double speed);

}  // namespace chart::parse
