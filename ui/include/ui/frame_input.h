#pragma once
// One frame's input: touches (mouse buttons presented as touches), key presses and
// releases and the wheel, collected once per frame from the window's event queue, and the
// play coordinates of its touches (the mapping and the mouse buttons' touch ids are the
// foundation's: engine/ext/viewport.h, engine/desktop/input.h). Window thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ext/viewport.h"
#include "engine/desktop/input.h"
#include "framework/input.h"
#include "framework/math.h"

namespace ui {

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

// Builds the frame's record from the events queued since the last call and stores it.
void collect_frame_input();
// The record's touches in play coordinates through the current viewport (never mirrored).
std::vector<framework::Touch> current_touches();
// A copy of the record's touches in window pixels.
std::vector<framework::Touch> frame_touches();
// Appends the record's key presses, then its releases, as the judge's key events.
void append_frame_keys(std::vector<engine::PolledInputEvent>& events);
// The frame's wheel movement, which is then zeroed: the first taker has it.
framework::Vec2 take_wheel();

// The stored record, for tests and the frame's readers.
const FrameInput& frame_input();

}  // namespace ui
