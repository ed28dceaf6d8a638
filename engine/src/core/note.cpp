#include "engine/core/note.h"

#include <cmath>

#include "engine/core/resource.h"

namespace quil::core {

void Object::set_time(double t) {
  // An animation without keyframes has no value at any time, so it is left alone: most
  // notes animate nothing, and not writing their six times keeps a long chart's update
  // from dirtying every note.
  for (AnimFloat* a : {&alpha, &scale_x, &scale_y, &rotation, &translation_x, &translation_y}) {
    if (!a->empty()) a->set_time(t);
  }
}

std::uint8_t Object::animated() const {
  std::uint8_t bits = 0;
  const AnimFloat* all[] = {&alpha, &scale_x, &scale_y, &rotation, &translation_x, &translation_y};
  for (int i = 0; i < 6; ++i) {
    if (!all[i]->empty()) bits |= static_cast<std::uint8_t>(1u << i);
  }
  return bits;
}

bool Object::moving() const {
  return anim_moving(alpha) || anim_moving(scale_x) || anim_moving(scale_y) || anim_moving(rotation) ||
         anim_moving(translation_x) || anim_moving(translation_y);
}

void CtrlObject::set_height(double h) {
  alpha.set_time(h);
  size.set_time(h);
  pos.set_time(h);
  y.set_time(h);
}

HitSound HitSound::default_for(NoteType type) {
  switch (type) {
    case NoteType::Flick:
      return flick();
    case NoteType::Drag:
      return drag();
    case NoteType::Click:
    case NoteType::Hold:
      break;
  }
  return click();
}

bool Note::is_simple() const {
  return !fake && !kind.is_hold() && object.translation_y.keyframes().size() < 2;
}

double ctrl_height(const Note& note, float line_height) {
  const double ty = note.object.translation_y.now();
  // Most notes are not moved along their line: a zero over a positive speed is that zero
  // itself, so the division is left out for them.
  const double shift = ty == 0.0 && note.speed > 0.0 ? ty : ty / note.speed;
  return (note.height - static_cast<double>(line_height) + shift) * 900.0 * 0.5;
}

Matrix Note::object_matrix(const CtrlObject& ctrl, float distance, float incline, float aspect_ratio,
                           bool uniform_scale) const {
  const float ty = object.translation_y.now();
  const float tx = object.translation_x.now();
  float f = 1.0f;
  if (!kind.is_hold()) {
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

}  // namespace quil::core

namespace quil::core {

Matrix Note::object_matrix(const Resource& res, const CtrlObject& ctrl, float distance, float incline) const {
  return object_matrix(ctrl, distance, incline, res.aspect_ratio, res.info.note_uniform_scale);
}

void Note::update(Resource& res, float line_rotation, const Matrix& line_transform, CtrlObject& ctrl,
                  float line_height) {
  (void)update(res, line_rotation, line_transform, ctrl, line_height, Object::ALL);
}

void Note::emit_hold_tick(Resource& res, float line_rotation, const Matrix& line_transform, CtrlObject& ctrl,
                          float line_height) {
  // One tick per frame at most: after a long frame the tick time catches up an interval a
  // frame rather than bursting.
  judge.tick_time += 0.15 / static_cast<double>(res.config.speed);
  // The note's own colour, else the pack's perfect or good tint (white when the pack
  // does not tint).
  framework::Color color;
  if (hit_fx_color) {
    color = *hit_fx_color;
  } else {
    color = judge.perfect ? res.res_pack.info.fx_perfect_color() : res.res_pack.info.fx_good_color();
  }
  ctrl.set_height(ctrl_height(*this, line_height));
  const Matrix m = line_transform * object_matrix(res, ctrl, 0.0f, 0.0f);
  const float rotation = line_rotation + (above ? 0.0f : 180.0f);
  res.with_model(m, [&](Resource& r) { r.emit_hit_effect(rotation, color); });
}

}  // namespace quil::core
