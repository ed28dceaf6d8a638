#pragma once
// The numeric half of the RPE conversion: a line's event lists and control curves become
// keyframe animations, speed events become the floor position.
//
// The builders are templates over the reader's records, which they reach by these
// member names (snake_case of the file's keys):
//   event:    easing_left, easing_right (float), bezier (byte), bezier_points
//             (std::array<float, 4>), easing_type (int32), start, end, start_time, end_time
//             (core::Triple)
//   layer:    alpha_events, move_x_events, move_y_events, rotate_events, speed_events, each
//             a std::optional list of float events
//   extended: color_events, text_events, scale_x_events, scale_y_events, incline_events,
//             paint_events, gif_events, each a std::optional list
//   control:  easing (byte), x (double), values (pairs of key and float, walked in order;
//             the last pair of a key wins)
//   line:     event_layers (a list of std::optional layers: null entries are no layer),
//             extended (std::optional)
// A "layers" argument is a range of layers, of std::optional layers or of layer pointers;
// entries without a value are skipped.
//
// Every beat goes through beat_seconds (beats.h): the builders fail only where it does
// (and where a control point lacks its value, or a floor position overflows). They run on
// the converting thread; the tweens they share are immutable.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/error.h"

#include "chart/core/anim.h"
#include "chart/core/bpm.h"
#include "chart/core/line.h"
#include "chart/core/tween.h"
#include "chart/parse/rpe/beats.h"
#include "chart/parse/rpe/events.h"

namespace chart::parse {

// Factor of speed values before they are integrated into the floor position.
inline constexpr float SPEED_UNIT = 0.2671743f;

// Factors of a line's quantities.
inline constexpr float ALPHA_FACTOR = 0.003921569f;  // 0 to 255 -> 0 to 1
inline constexpr float ROTATE_FACTOR = -1.0f;
inline constexpr float MOVE_X_FACTOR = 0.0014814815f;  // 2 / 1350
inline constexpr float MOVE_Y_FACTOR = 0.0022222223f;  // 2 / 900
// Scale of a line whose texture is "line.png" is taken as it stands, other textures'
// by the canvas factor.
inline constexpr float LINE_PNG_SCALE_FACTOR = 1.0f;
inline constexpr float TEXTURE_SCALE_FACTOR = 0.0014814815f;

// Bezier curves of one chart, shared by every event with the same four control points.
// Points are compared by their bit patterns: equal points share one curve, points that
// merely round alike do not, so no event ever draws another event's curve.
class BezierCache {
 public:
  // The curve of these points (x1, y1, x2, y2), made on first use.
  core::Tween get(const std::array<float, 4>& points);
  std::size_t size() const { return curves_.size(); }

 private:
  struct Key {
    std::array<std::uint32_t, 4> bits;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  std::unordered_map<Key, core::Tween, KeyHash> curves_;
};

// The normalised floor-position curve of a segment whose speed changes linearly from vs
// to ve (exact when both have the same sign).
core::Tween speed_change_tween(float vs, float ve);

// An RPE event's record fields, as the builders read them.
template <class E>
concept RpeTweenedEvent = RpeEvent<E> && requires(const E& e) {
  { e.easing_left } -> std::convertible_to<float>;
  { e.easing_right } -> std::convertible_to<float>;
  { e.bezier } -> std::convertible_to<std::uint8_t>;
  { e.bezier_points } -> std::convertible_to<const std::array<float, 4>&>;
  { e.easing_type } -> std::convertible_to<std::int32_t>;
};

namespace detail {

std::unexpected<support::Error> fail_time_not_finite();
std::unexpected<support::Error> fail_floor_not_finite();
std::unexpected<support::Error> fail_control_value(std::string_view key, std::size_t index);

core::Tween eased_tween(std::int32_t easing_type, float easing_left, float easing_right);

// The record a layer entry stands for, or null.
template <class T>
const auto* present(const T& entry) {
  if constexpr (std::is_pointer_v<T>) {
    return entry;
  } else if constexpr (requires {
                         entry.has_value();
                         *entry;
                       }) {
    return entry.has_value() ? &*entry : nullptr;
  } else {
    return &entry;
  }
}

// Refuses what beat_seconds would refuse, before events go to the unchecked builders.
template <class R>
support::Result<void> check_event_beats(const core::BpmList& bpm, const R& events) {
  for (const auto& e : events) {
    TRY(check_beat(bpm, e.start_time));
    TRY(check_beat(bpm, e.end_time));
  }
  return {};
}

// Every keyframe time of an anim and of its chain is a finite number.
template <class V>
support::Result<void> check_anim_times(const core::Anim<V>& anim) {
  for (const core::Anim<V>* a = &anim; a; a = a->next()) {
    for (const auto& k : a->keyframes()) {
      if (!std::isfinite(k.time)) return fail_time_not_finite();
    }
  }
  return {};
}

}  // namespace detail

// The tween of one event: its bezier curve, or its easing (a sub-range of it when
// easing_left and easing_right cut one out).
template <RpeTweenedEvent E>
core::Tween rpe_event_tween(const E& e, BezierCache& cache) {
  if (e.bezier != 0) return cache.get(e.bezier_points);
  return detail::eased_tween(e.easing_type, e.easing_left, e.easing_right);
}

// Every bezier curve of the chart's events, made once, in file order: present layers'
// alpha, moveX, moveY, rotate and speed events, then the extended lists. Lookups make
// any curve that is missing, so this only builds the shared curves ahead of the lines.
template <class Lines>
BezierCache build_bezier_cache(const Lines& lines) {
  BezierCache cache;
  auto visit = [&](const auto& list) {
    if (!list) return;
    for (const auto& e : *list)
      if (e.bezier != 0) (void)cache.get(e.bezier_points);
  };
  for (const auto& line : lines) {
    for (const auto& entry : line.event_layers) {
      const auto* layer = detail::present(entry);
      if (!layer) continue;
      visit(layer->alpha_events);
      visit(layer->move_x_events);
      visit(layer->move_y_events);
      visit(layer->rotate_events);
      visit(layer->speed_events);
    }
    if (line.extended) {
      const auto& x = *line.extended;
      visit(x.paint_events);
      visit(x.scale_x_events);
      visit(x.scale_y_events);
      visit(x.gif_events);
      visit(x.incline_events);
      visit(x.text_events);
      visit(x.color_events);
    }
  }
  return cache;
}

// One event list as keyframes: per event one keyframe at its start (its tween) and one at
// its end (Stay), in list order. With a leading value, a keyframe (0 s, leading, Stay)
// comes first when the first event starts after beat 0. No events: no keyframes.
// `value_of` turns a record value into the anim's (colours of bytes, factors).
template <class V, RpeEventRange R, class ValueOf = AsAnimValue<V>>
support::Result<core::Anim<V>> rpe_list_anim(core::BpmList& bpm, const R& events, BezierCache& cache,
                                             std::optional<V> leading = std::nullopt, ValueOf value_of = {}) {
  TRY(detail::check_event_beats(bpm, events));
  const bool prepend = leading.has_value();
  auto anim = rpe_events_to_anim<V>(
      bpm, events, prepend, prepend ? std::move(*leading) : core::AnimTraits<V>::default_value(),
      [&](const auto& e) { return rpe_event_tween(e, cache); }, std::move(value_of));
  TRY(detail::check_anim_times(anim));
  return anim;
}

// A float quantity summed over the event layers: the list `list_of` picks from each
// present layer that has it (an empty list counts) becomes an anim, each chained to the
// one before so their values add up, every value times `factor`. With no such list, or
// only one and empty, the constant 0.
template <class Layers, class ListOf>
support::Result<core::AnimFloat> layer_anim(core::BpmList& bpm, const Layers& layers, ListOf list_of,
                                            float factor, BezierCache& cache) {
  std::vector<core::AnimFloat> anims;
  for (const auto& entry : layers) {
    const auto* layer = detail::present(entry);
    if (!layer) continue;
    const auto& list = std::invoke(list_of, *layer);
    if (!list) continue;
    anims.push_back(
        TRY(rpe_list_anim<float>(bpm, *list, cache, std::nullopt, [factor](float v) { return v * factor; })));
  }
  core::AnimFloat out = core::AnimFloat::chain(std::move(anims));
  if (out.empty() && out.next() == nullptr) return core::AnimFloat::fixed(0.0f);
  return out;
}

// Scale x and y from the extended events (a pointer to them, null for none): an absent or
// empty list is the constant `factor`, any other its events with every value times it.
template <class Extended>
support::Result<std::pair<core::AnimFloat, core::AnimFloat>> scale_anims(core::BpmList& bpm,
                                                                         const Extended* extended,
                                                                         float factor, BezierCache& cache) {
  auto one = [&](const auto& list) -> support::Result<core::AnimFloat> {
    if (!list || list->empty()) return core::AnimFloat::fixed(factor);
    return rpe_list_anim<float>(bpm, *list, cache, std::nullopt, [factor](float v) { return v * factor; });
  };
  if (!extended) return std::pair{core::AnimFloat::fixed(factor), core::AnimFloat::fixed(factor)};
  auto x = TRY(one(extended->scale_x_events));
  auto y = TRY(one(extended->scale_y_events));
  return std::pair{std::move(x), std::move(y)};
}

// The value of a control point under `key`: the last pair of that key in its values.
template <class Point>
std::optional<float> control_value(const Point& p, std::string_view key) {
  std::optional<float> found;
  for (const auto& [k, v] : p.values)
    if (std::string_view(k) == key) found = static_cast<float>(v);
  return found;
}

// The control curve of a list of points keyed by x, each point's value under `key`
// ("alpha", "size", "pos" or "y" for alphaControl, sizeControl, posControl and yControl).
// A point's easing shapes the segment that ends at it. Two points whose first has easing
// 1 and the value 1 are the neutral curve: no keyframes. A point without the key fails,
// naming the list and the point.
template <std::ranges::forward_range Points>
support::Result<core::AnimFloat> control_anim(const Points& points, std::string_view key) {
  const auto n = static_cast<std::size_t>(std::ranges::distance(points));
  if (n == 0) return core::AnimFloat();
  auto value_at = [&](const auto& p, std::size_t i) -> support::Result<float> {
    auto v = control_value(p, key);
    if (!v) return detail::fail_control_value(key, i);
    return *v;
  };
  auto it = std::ranges::begin(points);
  if (n == 2 && it->easing == 1) {
    const float first = TRY(value_at(*it, 0));
    if (std::fabs(first - 1.0f) <= 0.0001f) return core::AnimFloat();
  }
  std::vector<core::Keyframe<float>> keyframes;
  keyframes.reserve(n);
  std::size_t i = 0;
  for (auto p = std::ranges::begin(points); p != std::ranges::end(points); ++p, ++i) {
    const float v = TRY(value_at(*p, i));
    auto next = std::next(p);
    if (next == std::ranges::end(points)) {
      keyframes.emplace_back(static_cast<double>(p->x), v, core::Easing::Stay);
    } else {
      keyframes.emplace_back(static_cast<double>(p->x), v,
                             core::tween_id_from_easing(static_cast<std::int32_t>(next->easing)));
    }
  }
  return core::AnimFloat(std::move(keyframes));
}

// Most keyframes a gif line's progress gets; beyond them the progress holds.
inline constexpr std::size_t MAX_GIF_PROGRESS_KEYFRAMES = 200'000;

namespace detail {

// One gif event as the progress builder needs it: times in seconds, the values and tween.
struct GifSegment {
  double start;
  double end;
  float from;
  float to;
  core::Tween tween;
};
core::AnimFloat gif_progress_from_segments(const std::vector<GifSegment>& segments, core::GifMillis total);

}  // namespace detail

// The progress (0 at the first frame, 1 at the end) through a gif whose frames last
// `total` milliseconds in all: it loops from 0 to 1 once per total, gif events set it, and
// keyframes go up to 2,000 s (at most MAX_GIF_PROGRESS_KEYFRAMES). A total of 0 is the
// constant 0. `events` points to the line's gif events, null for none.
template <class Events>
support::Result<core::AnimFloat> gif_progress_anim(core::BpmList& bpm, const Events* events,
                                                   core::GifMillis total, BezierCache& cache) {
  if (total == 0) return core::AnimFloat::fixed(0.0f);
  std::vector<detail::GifSegment> segments;
  if (events) {
    segments.reserve(static_cast<std::size_t>(std::ranges::distance(*events)));
    for (const auto& e : *events) {
      const double start = TRY(beat_seconds(bpm, e.start_time));
      const double end = TRY(beat_seconds(bpm, e.end_time));
      segments.push_back(
          {start, end, static_cast<float>(e.start), static_cast<float>(e.end), rpe_event_tween(e, cache)});
    }
  }
  return detail::gif_progress_from_segments(segments, total);
}

namespace detail {

// One speed event as the floor-position builders need it.
struct SpeedSegment {
  double start_beat;
  double start;  // seconds
  double end;
  float vs;  // speeds times SPEED_UNIT
  float ve;
  std::int32_t easing_type;
  core::Tween tween;  // the event's own tween (per-event builder only)
};

core::AnimFloat floor_sampled_from(const std::vector<std::vector<SpeedSegment>>& layers, double end_time);
core::AnimFloat floor_per_event_from(std::vector<std::vector<SpeedSegment>> layers, double end_time,
                                     bool version_170);

template <class Layers>
support::Result<std::vector<std::vector<SpeedSegment>>> speed_segments(core::BpmList& bpm,
                                                                       const Layers& layers,
                                                                       BezierCache* cache) {
  std::vector<std::vector<SpeedSegment>> out;
  for (const auto& entry : layers) {
    const auto* layer = present(entry);
    if (!layer || !layer->speed_events || layer->speed_events->empty()) continue;
    auto& segs = out.emplace_back();
    segs.reserve(layer->speed_events->size());
    for (const auto& e : *layer->speed_events) {
      const double beat = TRY(checked_beats(e.start_time));
      const double start = TRY(beat_seconds(bpm, e.start_time));
      const double end = TRY(beat_seconds(bpm, e.end_time));
      segs.push_back({beat, start, end, static_cast<float>(e.start) * SPEED_UNIT,
                      static_cast<float>(e.end) * SPEED_UNIT, static_cast<std::int32_t>(e.easing_type),
                      cache ? rpe_event_tween(e, *cache) : nullptr});
    }
  }
  return out;
}

support::Result<void> check_floor(const core::AnimFloat& anim);

}  // namespace detail

// The floor position when the chart asks for the older speed rule: each layer's speeds
// run linearly through its events (easings ignored), the layers add up, and the position
// integrates that speed between the keyframe times (split where the speed changes sign),
// ending with a keyframe at `end_time`. No speed events: no keyframes.
template <class Layers>
support::Result<core::AnimFloat> floor_position_sampled(core::BpmList& bpm, const Layers& layers,
                                                        double end_time) {
  auto segments = TRY(detail::speed_segments(bpm, layers, nullptr));
  auto anim = detail::floor_sampled_from(segments, end_time);
  TRY(detail::check_floor(anim));
  return anim;
}

// The floor position per event: each layer's speed events in beat order, integrated event
// by event along their easings (`version_170`: the speed follows the easing itself,
// otherwise its slope), holding between events and to `end_time`; the layers add up.
template <class Layers>
support::Result<core::AnimFloat> floor_position_per_event(core::BpmList& bpm, const Layers& layers,
                                                          BezierCache& cache, double end_time,
                                                          bool version_170) {
  auto segments = TRY(detail::speed_segments(bpm, layers, &cache));
  auto anim = detail::floor_per_event_from(std::move(segments), end_time, version_170);
  TRY(detail::check_floor(anim));
  return anim;
}

}  // namespace chart::parse
