/*
 * Hit-tests touches against buttons, animates their press and detects long presses. Rendering maps
 * the button's rectangle through the current matrices into a quad, and later touches are tested
 * against that quad, so hit tests follow the last rendering. The id of the pressing finger is the
 * state the parts share: it decides what counts as a click, drives the sink and rise of the face,
 * and gates long presses. A long press can be found by a touch event or by a plain time check,
 * whichever comes first.
 */
#include "ui/buttons.h"

#include <algorithm>
#include <cmath>

#include "ui/sound.h"

namespace ui {

namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }

// The scaling by s about (cx, cy), applied on the local side of the transform.
Mat3 scale_about(float s, float cx, float cy) { return {{s, 0, (1 - s) * cx, 0, s, (1 - s) * cy, 0, 0, 1}}; }

Vec2 center(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Puts the transform back on scope exit, so an early return or a throwing content callback cannot
// leave later drawing shifted or scaled.
struct SavedTransform {
  Ui& ui;
  Mat3 saved;
  explicit SavedTransform(Ui& ui) : ui(ui), saved(ui.transform) {}
  ~SavedTransform() { ui.transform = saved; }
};

}  // namespace

// Each cross product tells on which side of one edge q lies. All of one sign means inside, and
// both signs are accepted because a mirroring transform reverses the corner order. A point exactly
// on an edge gives 0 and counts as inside.
bool point_in_quad(const std::array<Vec2, 4>& p, Vec2 q) {
  const float c0 = cross(sub(p[1], p[0]), sub(q, p[0]));
  const float c1 = cross(sub(p[2], p[1]), sub(q, p[1]));
  const float c2 = cross(sub(p[3], p[2]), sub(q, p[2]));
  const float c3 = cross(sub(p[0], p[3]), sub(q, p[3]));
  // Every comparison with a NaN is false, so such a point or quad is outside.
  return (c0 >= 0 && c1 >= 0 && c2 >= 0 && c3 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0 && c3 <= 0);
}

void RectButton::set(const Ui& ui, Rect rect) {
  const framework::Mat4& g = ui.gl_matrix;
  const Mat3& m = ui.transform;
  const std::array<Vec2, 4> corners{Vec2{rect.x, rect.y},
                                    {rect.x + rect.w, rect.y},
                                    {rect.x + rect.w, rect.y + rect.h},
                                    {rect.x, rect.y + rect.h}};
  std::array<Vec2, 4> out;
  for (std::size_t i = 0; i < 4; ++i) {
    const float cx = corners[i].x, cy = corners[i].y;
    // Mat4::at is (column, row).
    const float x1 = g.at(0, 0) * cx + g.at(1, 0) * cy + g.at(3, 0);
    const float y1 = g.at(0, 1) * cx + g.at(1, 1) * cy + g.at(3, 1);
    // w is carried into the second matrix instead of being divided out here, so a projective
    // transform still maps the corners correctly.
    const float w1 = g.at(0, 3) * cx + g.at(1, 3) * cy + g.at(3, 3);
    const float u = m.at(0, 0) * x1 + m.at(0, 1) * y1 + m.at(0, 2) * w1;
    const float v = m.at(1, 0) * x1 + m.at(1, 1) * y1 + m.at(1, 2) * w1;
    const float w = m.at(2, 0) * x1 + m.at(2, 1) * y1 + m.at(2, 2) * w1;
    // Always divided: a w of 0 gives points that are never inside.
    out[i] = {u / w, v / w};
  }
  quad = out;
}

bool RectButton::touch(const Touch& t) {
  const bool inside = contains(t.position);
  switch (t.phase) {
    case TouchPhase::Started:
      // A second finger that lands inside takes the press over, and the first one can then no
      // longer click.
      if (inside) pressing = t.id;
      return false;
    case TouchPhase::Stationary:
    case TouchPhase::Moved:
      // Leaving abandons the press; coming back does not restore it.
      if (pressing == t.id && !inside) pressing.reset();
      return false;
    // The click is worked out before the reset. If finger 1 holds the button and finger 2 lifts
    // elsewhere, the press ends without a click, and finger 1 lifting later gives none either.
    case TouchPhase::Ended: {
      const bool clicked = inside && pressing == t.id;
      // Any finger that lifts releases the button.
      pressing.reset();
      return clicked;
    }
    case TouchPhase::Cancelled:
      pressing.reset();
      return false;
  }
  return false;
}

float TextLabel::text_size() const {
  // A rect taller than the reference would raise a negative base to a fractional power;
  // such a label keeps the full size.
  const float base = std::max(0.0f, 1 - rect.h / reference_height);
  // At half the reference height the base is 0.5, 0.5 to the power 1.3 is about 0.41, and the text
  // gets about 0.59 of its size. A zero height gives 0.
  return (1 - std::pow(base, 1.3f)) * size;
}

void TextLabel::operator()(Ui& ui, const Path& path) const {
  ui.fill_path(path, chosen ? Color{1, 1, 1, 1} : Color{0, 0, 0, 0.4f});
  const Vec2 c = center(rect);
  ui.text(text)
      .pos(c.x, c.y)
      .anchor(0.5f, 0.5f)
      .max_width(rect.w)
      .size(text_size())
      .color(chosen ? Color{0.3f, 0.3f, 0.3f, 1} : Color{1, 1, 1, 1})
      .baseline(false)
      .draw();
}

bool ShadowButton::touch(const Touch& t, float time) {
  const bool clicked = inner.touch(t);
  // The animation restarts only when the press state flips, so further moves of a held finger do
  // not disturb it.
  if (inner.pressing.has_value() != pressed) {
    pressed = inner.pressing.has_value();
    animation_start = time;
  }
  if (clicked && play_sound) play_button_sound();
  return clicked;
}

// Returns 1 for a raised button and 0 for a sunk one. Once the animation is over its start is
// dropped and v stays 1, which leaves a pressed button at 0 and a released one at 1. Reduced
// motion drops the start at once, so the value jumps.
float ShadowButton::progress(float t) {
  if ((animation_start && t > *animation_start + kPressAnimation) || REDUCED_MOTION) animation_start.reset();
  const float v = animation_start ? (t - *animation_start) / kPressAnimation : 1.0f;
  return pressed ? 1 - v : v;
}

void ShadowButton::render(Ui& ui, Rect rect, float t, ContentRef content) {
  float p = progress(t);
  // The shadow shrinks with the sink and has no elevation left at p = 0.
  const ShadowConfig lowered{config.elevation * p, config.radius, config.base};
  SavedTransform restore(ui);
  ui.dy((1 - p) * 0.004f);
  // The hit quad includes the sink but not the press scale.
  inner.set(ui, rect);
  if (!REDUCED_MOTION) {
    p = progress(t);
    const Vec2 c = center(rect);
    // At p = 0.5 the button is 0.002 lower and drawn at 98 % of its size. As the quad was taken
    // before this scaling, the shrinking face cannot slip out from under a finger at its rim.
    ui.transform = ui.transform * scale_about(1 - 0.04f * (1 - p), c.x, c.y);
  }
  const Path path = rounded_rect_path(rect, config.radius);
  ui.shadow(rect, lowered);
  content(ui, path);
}

void ShadowButton::render_flat(Ui& ui, Rect rect, float t, ContentRef content) {
  // The quad is taken before the scaling, as in render, but here there is no sink and no shadow.
  inner.set(ui, rect);
  if (REDUCED_MOTION) {
    content(ui, rounded_rect_path(rect, config.radius));
    return;
  }
  const float p = progress(t);
  SavedTransform restore(ui);
  const Vec2 c = center(rect);
  ui.transform = ui.transform * scale_about(1 - 0.04f * (1 - p), c.x, c.y);
  content(ui, rounded_rect_path(rect, config.radius));
}

void ShadowButton::fire_long_press(float t, LongPressState& state) {
  // Clearing the state lets one press fire only once, whether a touch event or the time check got
  // there first.
  state.reset();
  // The button rises while the finger stays.
  pressed = false;
  animation_start = t;
  if (play_sound) play_button_sound();
}

bool ShadowButton::touch_long_press(const Touch& t, float time, LongPressState& state) {
  // Needs inner to have seen a Started event already, since that is what sets pressing. It is read
  // before the switch because Ended clears it.
  const bool mine = inner.pressing == t.id;
  switch (t.phase) {
    case TouchPhase::Started:
      if (mine) state = LongPressStart{t.position, time};
      return false;
    case TouchPhase::Stationary:
    case TouchPhase::Moved:
      if (!mine || !state) return false;
      // Drifting more than 0.02 from the starting point cancels the long press for good: a shift
      // of (0.015, 0.02) is 0.025 and ends it.
      if (std::hypot(t.position.x - state->position.x, t.position.y - state->position.y) > 0.02f) {
        state.reset();
        return false;
      }
      if (time > state->time + 0.5f) {
        fire_long_press(time, state);
        return true;
      }
      return false;
    case TouchPhase::Ended:
      inner.pressing.reset();
      if (mine) state.reset();
      return false;
    case TouchPhase::Cancelled:
      if (mine) state.reset();
      return false;
  }
  return false;
}

bool ShadowButton::check_long_press(float t, LongPressState& state) {
  // Covers a finger held so still that no touch event arrives. The limit matches the one in
  // touch_long_press.
  if (!inner.pressing || !state || !(t > state->time + 0.5f)) return false;
  fire_long_press(t, state);
  return true;
}

}  // namespace ui
