#include "ui/slider_rules.h"

#include <algorithm>
#include <cmath>

namespace ui {

bool slider_usable(float min, float max, float step) {
  // Written so that a NaN anywhere fails the test.
  return min < max && step > 0 && std::isfinite(step);
}

std::optional<float> slider_drag_value(float min, float max, float step, float f) {
  if (!slider_usable(min, max, step)) return std::nullopt;
  f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
  const float raw = min + (max - min) * f;
  const float snapped = std::round(raw / step) * step;
  // Snapping may step past an end that is no multiple of the step; an infinite range gives
  // nothing usable at all.
  if (std::isnan(snapped)) return std::nullopt;
  return std::clamp(snapped, min, max);
}

std::optional<float> slider_step_down(float min, float max, float step, float value) {
  if (!slider_usable(min, max, step)) return std::nullopt;
  const float v = value - step;
  return std::isnan(v) ? min : std::max(min, v);
}

std::optional<float> slider_step_up(float min, float max, float step, float value) {
  if (!slider_usable(min, max, step)) return std::nullopt;
  const float v = value + step;
  return std::isnan(v) ? max : std::min(max, v);
}

}  // namespace ui
