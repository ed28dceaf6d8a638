#include "chart/core/note.h"

#include <cmath>

#include "chart/core/resource.h"
#include "core/note_transform.h"

namespace chart::core {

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
  return detail::note_ctrl_height(note, line_height);
}

Matrix Note::object_matrix(const CtrlObject& ctrl, float distance, float incline, float aspect_ratio,
                           bool uniform_scale) const {
  return detail::note_object_matrix(*this, ctrl, distance, incline, aspect_ratio, uniform_scale);
}

}  // namespace chart::core

namespace chart::core {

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

}  // namespace chart::core
