// The keyed slider and check box of the engine's forms.

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ui/slider_rules.h"
#include "ui/text.h"
#include "ui/text_button.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr Color KNOB_COLOR{33.0f / 255, 150.0f / 255, 243.0f / 255, 1};

// The track ratio of `value`, clamped to 0..1; not a number (an empty range) counts as 0.
float ratio(float value, float start, float end) {
  const float r = (value - start) / (end - start);
  return std::isnan(r) ? 0.0f : std::clamp(r, 0.0f, 1.0f);
}

void step_button(Ui& ui, Rect rect, const char* label) {
  ui.fill_path(rounded_rect_path(rect, 0.008f), FORM_COLOR);
  ui.text(label)
      .pos(rect.x + rect.w / 2, rect.y + rect.h / 2)
      .anchor(0.5f, 0.5f)
      .size(0.4f)
      .color(WHITE)
      .baseline(false)
      .draw();
}

}  // namespace

Rect Ui::slider(std::string_view label, std::pair<float, float> range, float step, float& value,
                std::optional<float> length) {
  const auto [start, end] = range;
  const float L = length.value_or(0.3f);
  std::optional<std::uint64_t>& drag = widget_state(label);

  const Rect caption = text(fmt::format("{}: {:.3f}", label, value)).size(0.4f).color(WHITE).draw();
  const float y = caption.h + 0.03f;
  fill_rect({0, y - 0.002f, L, 0.004f}, WHITE);
  fill_circle(ratio(value, start, end) * L, y, 0.015f, KNOB_COLOR);

  std::vector<Touch>& list = ensure_touches();
  if (drag) {
    const auto it = std::find_if(list.rbegin(), list.rend(), [&](const Touch& t) { return t.id == *drag; });
    if (it != list.rend()) {
      const float x = to_local(it->position.x, it->position.y).x;
      if (const auto v = slider_drag_value(start, end, step, x / L)) value = *v;
      if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled) drag.reset();
    }
  } else {
    const Vec2 g = to_global(-0.013f, y - 0.015f);
    const Vec2 s = vec_to_global(L + 0.026f, 0.03f);
    for (const Touch& t : list) {
      const Vec2 p = t.position;
      if (g.x <= p.x && p.x < g.x + s.x && g.y <= p.y && p.y < g.y + s.y) {
        if (t.phase == TouchPhase::Started) drag = t.id;
        break;
      }
    }
  }

  const std::string key(label);
  const Rect minus{L + 0.02f, y - 0.025f, 0.05f, 0.05f};
  step_button(*this, minus, "-");
  if (button(minus, widget_state(key + ":-"))) {
    if (const auto v = slider_step_down(start, end, step, value)) value = *v;
  }
  const Rect plus{L + 0.08f, y - 0.025f, 0.05f, 0.05f};
  step_button(*this, plus, "+");
  if (button(plus, widget_state(key + ":+"))) {
    if (const auto v = slider_step_up(start, end, step, value)) value = *v;
  }
  return {0, 0, L + 0.13f, y + 0.025f};
}

Rect Ui::checkbox(std::string_view label, bool& value) {
  std::optional<std::uint64_t>& state = widget_state("chkbox#" + std::string(label));
  const Rect r = text(std::string(label)).pos(0.08f, 0).size(0.47f).color(WHITE).baseline(false).draw();
  const float y0 = r.y + r.h / 2 - 0.025f;
  Color box = value ? WHITE : FORM_COLOR;
  box.a = state ? 0.5f : 1.0f;
  fill_path(rounded_rect_path({0.015f, y0, 0.05f, 0.05f}, 0.01f), box);
  const Rect touch{0.015f, y0, r.x + r.w - 0.015f, std::max(r.y + r.h - y0, 0.08f)};
  if (button(touch, state)) value = !value;
  return touch;
}

}  // namespace ui
