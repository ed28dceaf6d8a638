#pragma once
// The value rules both sliders share: where a drag puts the value and what a step button
// does. A slider whose range is empty or reversed, or whose step is not a positive finite
// number, leaves the value alone: its formulas would divide by zero and hand the setting being
// edited a value that is not a number.

#include <optional>

namespace ui {

// Whether min < max and 0 < step < infinity, all of them numbers.
bool slider_usable(float min, float max, float step);
// The value at fraction `f` of the track (clamped to 0..1, not a number counting as 0),
// snapped to a multiple of the step (halves away from zero) and then kept within the range.
// Nothing for an unusable slider.
std::optional<float> slider_drag_value(float min, float max, float step, float f);
// One step down (not below min) or up (not above max), without snapping; a result that is
// not a number gives that end. Nothing for an unusable slider.
std::optional<float> slider_step_down(float min, float max, float step, float value);
std::optional<float> slider_step_up(float min, float max, float step, float value);

}  // namespace ui
