#pragma once
// One frame's input: touches (mouse buttons presented as touches), key presses and
// releases and the wheel, collected once per frame from the window's event queue, and the
// mapping of window pixels to play coordinates (x from −1 to 1 across the viewport, y from
// −h/w to h/w, downward). Window thread only.

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/ext/viewport.h"
#include "engine/platform/input.h"
#include "framework/input.h"
#include "framework/math.h"

namespace quil::ui {

// Mouse buttons as touches carry these ids and no timestamp.
inline constexpr std::uint64_t kRightButtonTouch = std::numeric_limits<std::uint64_t>::max() - 2;
inline constexpr std::uint64_t kLeftButtonTouch = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::uint64_t kMiddleButtonTouch = std::numeric_limits<std::uint64_t>::max() - 1;
inline constexpr std::uint64_t kOtherButtonTouch = std::numeric_limits<std::uint64_t>::max() - 3;

struct KeyStamp {
  std::uint8_t key = 0;
  double time = 0;  // performance-counter seconds when the event was collected
  bool operator==(const KeyStamp&) const = default;
};

struct FrameInput {
  std::vector<framework::Touch> touches;  // window pixels, arrival order, then the held left button
  std::vector<KeyStamp> key_downs;        // without auto-repeats
  std::vector<KeyStamp> key_ups;
  framework::Vec2 wheel;
};

struct PlayViewport {
  Viewport viewport;
  bool mirror = false;
};

// Builds the frame's record from the events queued since the last call and stores it.
void collect_frame_input();
// The record's touches in play coordinates through the current viewport (never mirrored).
std::vector<framework::Touch> current_touches();
// A copy of the record's touches in window pixels.
std::vector<framework::Touch> frame_touches();
// Appends the record's key presses, then its releases, as the judge's key events.
void append_frame_keys(std::vector<PolledInputEvent>& events);
// The frame's wheel movement, which is then zeroed: the first taker has it.
framework::Vec2 take_wheel();
// A window point (logical pixels, origin top-left) in play coordinates. `screen_height` is
// the logical window height: the viewport's y counts from the bottom.
framework::Vec2 to_play(framework::Vec2 point, const PlayViewport& viewport, float screen_height);

// The stored record, for tests and the frame's readers.
const FrameInput& frame_input();

}  // namespace quil::ui
