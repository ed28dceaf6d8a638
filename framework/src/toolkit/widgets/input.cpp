// The number slider and the labelled input field, both drawn over an edit box.

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "framework/toolkit/widgets/editbox.h"

namespace framework::toolkit {

namespace {

std::string two_decimals(float value) { return fmt::format("{:.2f}", value); }

// An optional leading minus, then digits with at most one decimal point and at least one
// digit: what the number filter lets through and still reads as a number.
std::optional<float> parse_number(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  float v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Out of range reads as no number rather than as a clamped one.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

bool inside(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

}  // namespace

void NumberSlider::ui(ToolkitState& s, float& value) const {
  const WidgetContext ctx = s.current_context();
  ToolkitWindow& w = *ctx.window;
  const WidgetSkin& skin = s.skin();
  const float W = w.cursor.area.x - w.cursor.indent - 3 * skin.margin;
  const Vec2 p = w.cursor.fit(W, 19, LayoutVertical{});

  const WidgetId box_id = derive_id(id, "editbox");
  std::string& stored = s.state_store.get_or_insert(id, two_decimals(value));
  std::string text = stored;
  // While the box has the keyboard the text is what the player types.
  if (s.edit_focus.owner != box_id) text = two_decimals(value);

  EditBox box;
  box.id = box_id;
  box.size = {50, 19};
  box.filter = number_filter;
  box.position = p;
  (void)box.ui(s, text);

  if (text != stored)
    if (const std::optional<float> v = parse_number(text)) value = *v > max ? max : *v < min ? min : *v;

  // A range of one value has no length to place the marker along.
  const float span = max - min;
  const float bx = p.x + 55, bw = W - 150;
  const float fraction = span != 0 ? (value - min) / span : 0;
  const Rect marker{p.x + 51 + fraction * bw, p.y, 8, 20};
  const bool hovered = inside(marker, s.pointer);

  std::int32_t& dragging = s.tree_states.try_emplace(derive_id(id, "draggingcursor"), 0).first->second;
  if (hovered && s.left_down && !s.scroll_dragging && s.pointer_over_current) {
    dragging = 1;
    // The slider holds the keyboard so its edit box handles no keys while dragged.
    s.edit_focus.owner = id;
    s.scroll_dragging = true;
  }
  if (dragging == 1) {
    if (!s.left_down) {
      s.scroll_dragging = false;
      dragging = 0;
      s.edit_focus.owner.reset();
    } else {
      const float t = bw > 0 ? std::clamp((s.pointer.x - bx) / bw, 0.0f, 1.0f) : 0.0f;
      const float dragged = min + span * t;
      if (dragged != value) {
        value = dragged;
        text = two_decimals(value);
      }
    }
  }

  const WidgetStyle& style = skin.checkbox;
  const bool focused = ctx.focused;
  w.painter.draw_line(bx, p.y + 9.5f, bx + bw, p.y + 9.5f,
                      focused ? style.color_clicked : style.background_color(0));
  Color fill = style.background_color(0);
  if (focused)
    fill = hovered && s.left_down ? style.color_clicked : hovered ? style.color_hovered : style.color;
  w.painter.draw_rect(marker, std::nullopt, fill);
  w.painter.draw_label(skin.label, p.x + bw + 60, p.y + 2, label, focused ? FLAG_FOCUSED : 0);

  stored = text;
}

void InputField::ui(ToolkitState& s, std::string& text) const {
  const WidgetContext ctx = s.current_context();
  ToolkitWindow& w = *ctx.window;
  const WidgetSkin& skin = s.skin();
  const Vec2 measured = w.painter.element_size(skin.edit_box, std::string_view(text));
  const Vec2 sz =
      size ? *size : Vec2{w.cursor.area.x - w.cursor.indent - 2 * skin.margin, std::fmax(measured.y, 19.0f)};
  const Vec2 p = position ? *position : w.cursor.fit(sz.x, sz.y, LayoutVertical{});

  EditBox box;
  box.id = id;
  box.size = {label.empty() ? sz.x : ratio * sz.x - 15, sz.y};
  box.filter = numbers_only ? number_filter : nullptr;
  box.position = p;
  box.password = password;
  (void)box.ui(s, text);

  if (!label.empty()) {
    const WidgetContext after = s.current_context();
    after.window->painter.draw_label(skin.label, p.x + ratio * sz.x, p.y, label,
                                     after.focused ? FLAG_FOCUSED : 0);
  }
}

void ToolkitState::input_field(WidgetId id, std::string_view label, std::string& text) {
  InputField field;
  field.id = id;
  field.label = label;
  field.ui(*this, text);
}

void ToolkitState::password_field(WidgetId id, std::string_view label, std::string& text) {
  InputField field;
  field.id = id;
  field.label = label;
  field.password = true;
  field.ui(*this, text);
}

void ToolkitState::number_slider(WidgetId id, std::string_view label, float min, float max, float& value) {
  NumberSlider slider;
  slider.id = id;
  slider.label = label;
  slider.min = min;
  slider.max = max;
  slider.ui(*this, value);
}

}  // namespace framework::toolkit
