/*
 * Draws a slider with a minus and a plus button and turns touches into new values. render stores
 * the track and the knob's x in global coordinates, and touch tests against them, so touches are
 * judged by the last drawn layout. The buttons see a touch first; what they leave goes to the
 * knob, which passes from idle through pressed to dragging.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/slider_rules.h"
#include "ui/text.h"
#include "ui/text_button.h"

namespace ui {

namespace {

constexpr float kKnobRadius = 0.028f;
constexpr float kChip = 0.052f;

Path segment(Vec2 a, Vec2 b) {
  PathBuilder p;
  p.begin(a);
  p.line_to(b);
  p.end();
  return p.build();
}

}  // namespace

void Slider::render(Ui& ui, Rect rect, float t, float value, std::string text) {
  // The track is a fifth wider than rect and ends 0.1 before its right edge: x = 0 and w = 1 give
  // -0.3 to 0.9.
  const float x = rect.x - 0.1f - 0.2f * rect.w, w = 1.2f * rect.w, cy = rect.y + rect.h / 2;
  const Rect minus_rect{x - 0.092f, cy - kChip / 2, kChip, kChip};
  const Rect plus_rect{x + w + 0.04f, cy - kChip / 2, kChip, kChip};
  minus.render_flat(ui, minus_rect, t, ShadowButton::text_label("-", minus_rect, true, 0.7f, kChip));
  plus.render_flat(ui, plus_rect, t, ShadowButton::text_label("+", plus_rect, true, 0.7f, kChip));
  track = ui.rect_to_global({x, rect.y, w, rect.h});
  ui.text(std::move(text)).pos(x - 0.132f, cy).anchor(1, 0.5f).size(0.6f).color(WHITE).baseline(false).draw();

  // An empty or reversed range puts the knob nowhere: it is left out and cannot be grabbed.
  const float k = (value - min) / (max - min) * w + x;
  const bool knob = min < max && std::isfinite(k);
  knob_x = knob ? ui.to_global(k, cy).x : std::numeric_limits<float>::infinity();
  ui.stroke_options.start_cap = ui.stroke_options.end_cap = LineCap::Round;
  Color dark = FORM_COLOR;
  dark.a = 0.8f;
  if (knob) ui.stroke_path(segment({x, cy}, {k, cy}), 0.02f, dark);
  ui.stroke_path(segment({knob ? k : x, cy}, {x + w, cy}), 0.02f, Color{1, 1, 1, 0.8f});
  ui.stroke_options.start_cap = ui.stroke_options.end_cap = LineCap::Square;
  if (!knob) return;
  ui.shadow({k - kKnobRadius, cy - kKnobRadius, 2 * kKnobRadius, 2 * kKnobRadius},
            {0.005f, kKnobRadius, 0.7f});
  ui.fill_circle(k, cy, kKnobRadius, WHITE);
}

// An empty result means the touch was not for the slider, false that it was taken without a new
// value, true that value was written, even if with an equal number.
std::optional<bool> Slider::touch(const Touch& touch, float t, float& value) {
  if (minus.touch(touch, t)) {
    const auto v = slider_step_down(min, max, step, value);
    if (v) value = *v;
    return v.has_value();
  }
  if (plus.touch(touch, t)) {
    const auto v = slider_step_up(min, max, step, value);
    if (v) value = *v;
    return v.has_value();
  }
  const Vec2 p = touch.position;
  if (drag.state == SliderDrag::State::Idle) {
    if (touch.phase != TouchPhase::Started) return std::nullopt;
    const float dx = p.x - knob_x, dy = p.y - (track.y + track.h / 2);
    if (!(std::sqrt(dx * dx + dy * dy) <= kKnobRadius)) return std::nullopt;
    drag = {SliderDrag::State::Pressed, touch.id, p.x};
    return false;
  }
  if (touch.id != drag.id) return std::nullopt;
  if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
    drag = {};
    return false;
  }
  // Smaller movements leave the value alone; once dragging, moving back towards the start does not
  // return to Pressed.
  if (std::abs(p.x - drag.start_x) >= 0.05f) drag.state = SliderDrag::State::Dragging;
  if (drag.state == SliderDrag::State::Pressed) return false;
  const auto v = slider_drag_value(min, max, step, (p.x - track.x) / track.w);
  if (v) value = *v;
  return v.has_value();
}

}  // namespace ui
