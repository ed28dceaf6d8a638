// Event-to-keyframe builder of the PEC text format.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <span>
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

// The keyframes of a PEC line's anims: one store that all of them fill, made when first
// used (a line without events allocates nothing) with room for the whole line, and the
// tween slot of each easing in it, taken when first used. Anims made from it share the
// store and free it together. Keyframes are written in place, one run per anim.
class PecKeyframes {
 public:
  // A tween slot of the store and its curve.
  struct Slot {
    std::uint32_t slot;
    const core::TweenFunction* curve;
  };

  // Room for `expected` keyframes in one block.
  explicit PecKeyframes(std::size_t expected);
  // The shared tween of an easing id (at most 32: a larger one panics, as
  // core::static_tween does).
  Slot easing(std::uint8_t id) {
    if (id < slots_.size() && slots_[id].curve) return slots_[id];
    return add_easing(id);
  }
  Slot easing(core::Easing e) { return easing(static_cast<std::uint8_t>(e)); }

  // Starts the keyframes of one anim, with room for `expected` of them (more may follow).
  void begin(std::size_t expected);
  void put(double time, float value, Slot e) {
    if (used_ == room_.size()) [[unlikely]]
      more_room();
    room_[used_++] = {time, value, e.slot, e.curve};
  }
  // The keyframes put since begin, at least one, as an anim.
  core::AnimFloat end();

 private:
  core::KeyframeStore<float>& store();
  Slot add_easing(std::uint8_t id);
  void more_room();

  std::size_t expected_;
  std::shared_ptr<core::KeyframeStore<float>> store_;
  std::array<Slot, core::EASING_COUNT> slots_{};
  std::span<core::StoredKeyframe<float>> room_;
  std::size_t used_ = 0;
};

// The non-template core of pec_events_to_anim, its keyframes filled into `into`.
support::Result<core::AnimFloat> pec_spans_to_anim(std::vector<PecSpan> spans, std::string_view name,
                                                   PecKeyframes& into);
// The same with a store of the anim's own.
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
