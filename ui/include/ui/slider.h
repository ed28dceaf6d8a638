#pragma once
// The settings-row slider: the value text, a "-" chip, a track with a round knob and a "+"
// chip. The chips step the value; dragging the knob sets it anywhere in the range, snapped
// to the step. The owner keeps the record, draws it every frame with the current value and
// its text, and hands it each touch with the value it edits. Window thread only.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "ui/buttons.h"
#include "ui/ui.h"

namespace ui {

// Whether and how the knob is held: pressed until the grabbing touch has moved 0.05
// sideways from where it began, then dragging.
struct SliderDrag {
  enum class State : std::uint8_t { Idle, Pressed, Dragging };
  State state = State::Idle;
  std::uint64_t id = 0;  // the grabbing touch
  float start_x = 0;     // global x where it began
};

class Slider {
 public:
  // The owner keeps min < max and a positive step; otherwise the value is never changed.
  Slider(float min, float max, float step) : min(min), max(max), step(step) {}

  ShadowButton minus;
  ShadowButton plus;
  SliderDrag drag;
  float min;
  float max;
  Rect track{0, 0, 0, 0};  // global units, written by every render
  float step;
  // Global x of the knob centre, written by every render. Infinite until then, so that
  // nothing is grabbed before the slider has been drawn.
  float knob_x = std::numeric_limits<float>::infinity();

  // Draws the row into `rect` (the track reaches 0.1 + 0.2 × w left of it) and records the
  // track and knob. Leaves the Ui's stroke caps square.
  void render(Ui& ui, Rect rect, float t, float value, std::string text);
  // Nothing: the touch is not for the slider. False: taken, value unchanged. True: value set.
  std::optional<bool> touch(const Touch& touch, float t, float& value);
};

}  // namespace ui
