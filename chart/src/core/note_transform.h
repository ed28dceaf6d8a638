#pragma once
// A note's transform in its line's frame and the height its line's control curves are read
// at. Note::object_matrix and ctrl_height are these; the drawing of notes calls them inline,
// as it computes both for every visible note each frame and a returned matrix read back
// from memory stalls it.

#include <cmath>

#include "chart/core/note.h"

namespace chart::core::detail {

[[gnu::always_inline]] inline double note_ctrl_height(const Note& note, float line_height) {
  const double ty = note.object.translation_y.now();
  // Most notes are not moved along their line: a zero over a positive speed is that zero
  // itself, so the division is left out for them.
  const double shift = ty == 0.0 && note.speed > 0.0 ? ty : ty / note.speed;
  return (note.height - static_cast<double>(line_height) + shift) * 900.0 * 0.5;
}

[[gnu::always_inline]] inline Matrix note_object_matrix(const Note& note, const CtrlObject& ctrl,
                                                        float distance, float incline, float aspect_ratio,
                                                        bool uniform_scale) {
  const Object& object = note.object;
  const float ty = object.translation_y.now();
  const float tx = object.translation_x.now();
  float f = 1.0f;
  if (!note.kind.is_hold()) {
    float lean = incline * (distance * aspect_ratio + ty) * -900.0f * 0.5f;
    // Without incline that is a zero or NaN, which the division would leave as it is.
    if (incline != 0.0f) lean /= 360.0f;
    f = (1.0f + lean) * ctrl.pos.now_opt().value_or(1.0f);
  }
  const float size = ctrl.size.now_opt().value_or(1.0f);
  const float sx = object.scale_x.now_opt().value_or(1.0f) * size;
  const float sy = uniform_scale ? object.scale_y.now_opt().value_or(1.0f) * size : 1.0f;
  const float angle = object.rotation.now() * DEG_TO_RAD;
  // Most notes do not turn: cos(±0) is 1 and sin(±0) the zero itself, exactly.
  const float c = angle == 0.0f ? 1.0f : std::cos(angle);
  const float s = angle == 0.0f ? angle : std::sin(angle);
  // As above, an unmoved note's zero over a positive ratio is that zero.
  const float lift = ty == 0.0f && aspect_ratio > 0.0f ? ty : ty / aspect_ratio;
  return Matrix{{sx * c, sy * s, 0.0f, -sx * s, sy * c, 0.0f, tx * f, distance + lift, 1.0f}};
}

}  // namespace chart::core::detail
