// Labels, buttons, textures, checkboxes, separators and tree nodes.

#include <cmath>

#include "framework/toolkit/root.h"

namespace framework::toolkit {

namespace {
bool inside(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

LayoutMode placement(std::optional<Vec2> position) {
  if (position) return LayoutFree{*position};
  return LayoutVertical{};
}
}  // namespace

void ToolkitState::label(std::string_view text, std::optional<Vec2> position, std::optional<Vec2> size) {
  ToolkitWindow& w = current_window_record();
  const WidgetStyle& style = skin().label;
  const Vec2 sz = size ? *size : w.painter.element_size(style, text);
  const Vec2 p = w.cursor.fit(sz.x, sz.y, placement(position));
  w.painter.draw_element_content(style, {p.x, p.y, sz.x, sz.y}, text,
                                 current_window_focused() ? FLAG_FOCUSED : 0);
}

bool ToolkitState::button(const ElementContent& content, std::optional<Vec2> position,
                          std::optional<Vec2> size, bool selected) {
  ToolkitWindow& w = current_window_record();
  const WidgetStyle& style = skin().button;
  const Vec2 sz = size ? *size : w.painter.element_size(style, content);
  const Vec2 p = w.cursor.fit(sz.x, sz.y, placement(position));
  const Rect rect{p.x, p.y, sz.x, sz.y};
  const bool hovered = pointer_over_current && inside(rect, pointer);
  const bool pressed = hovered && clicked && !scroll_dragging;
  last_hovered = hovered;
  last_clicked = pressed;
  ElementFlags flags = current_window_focused() ? FLAG_FOCUSED : 0;
  if (selected) flags |= FLAG_SELECTED;
  if (hovered) flags |= FLAG_HOVERED;
  if (hovered && left_down) flags |= FLAG_CLICKED;
  if (style.background_over_content) {
    w.painter.draw_element_content(style, rect, content, flags);
    w.painter.draw_element_background(style, rect, flags);
  } else {
    w.painter.draw_element_background(style, rect, flags);
    w.painter.draw_element_content(style, rect, content, flags);
  }
  return pressed;
}

bool ToolkitState::texture(Texture2D tex, float width, float height, std::optional<Vec2> position) {
  ToolkitWindow& w = current_window_record();
  const Vec2 p = w.cursor.fit(width, height, placement(position));
  const Rect rect{p.x, p.y, width, height};
  w.painter.draw_raw_texture(rect, tex);
  // A texture scrolled out of the clip still answers a release over its place.
  return current_window_focused() && inside(rect, pointer) && released;
}

void ToolkitState::texture_in_rect(Texture2D tex, Rect rect) {
  ToolkitWindow& w = current_window_record();
  const bool hovered = pointer_over_current && inside(rect, pointer);
  last_hovered = hovered;
  last_clicked = hovered && clicked && !scroll_dragging;
  w.painter.draw_raw_texture(rect, tex);
}

void ToolkitState::checkbox(WidgetId, std::string_view text, bool& value, float ratio,
                            std::optional<Vec2> position, std::optional<Vec2> size) {
  ToolkitWindow& w = current_window_record();
  const WidgetSkin& s = skin();
  const WidgetStyle& style = s.checkbox;
  const Vec2 label_size = w.painter.element_size(s.label, text);
  const Vec2 sz =
      size ? *size : Vec2{w.cursor.area.x - 2 * s.margin - w.cursor.indent, std::fmax(label_size.y, 22.0f)};
  const Vec2 p = position ? *position : w.cursor.fit(sz.x, sz.y, LayoutVertical{});
  const float split = text.empty() ? sz.x : ratio * sz.x;
  const Rect box{p.x + split - 19 - 15, p.y + s.margin, 19, 19};
  const bool hovered = inside(box, pointer);
  const bool focused = current_window_focused();

  std::optional<SpriteId> image;
  if (value && style.background_clicked)
    image = style.background_clicked;
  else if (hovered && style.background_hovered)
    image = style.background_hovered;
  else
    image = style.background;
  Color colour;
  if (!focused)
    colour = style.background_color(0);
  else if (hovered && left_down)
    colour = style.color_clicked;
  else if (value)
    colour = hovered ? style.color_selected_hovered : style.color_selected;
  else
    colour = hovered ? style.color_hovered : style.color;
  if (image)
    w.painter.draw_sprite(box, *image, colour, style.background_margin_or_zero());
  else
    w.painter.draw_rect(box, std::nullopt, colour);

  if (hovered && released && !scroll_dragging && pointer_over_current) value = !value;
  if (!text.empty()) w.painter.draw_label(s.label, p.x + ratio * sz.x, p.y, text, focused ? FLAG_FOCUSED : 0);
}

void ToolkitState::separator() { (void)current_window_record().cursor.fit(0, 1, LayoutVertical{}); }

int ToolkitState::tree_node(WidgetId id, std::string_view text, bool initially_open) {
  ToolkitWindow& w = current_window_record();
  const Vec2 p = w.cursor.fit(300, 14, LayoutVertical{});
  const bool focused = current_window_focused();
  const bool pressed =
      inside({p.x, p.y, 300, 14}, pointer) && focused && clicked && !scroll_dragging && pointer_over_current;
  auto [it, inserted] = tree_states.try_emplace(id, initially_open ? 1 : 0);
  if (pressed) it->second = it->second == 0 ? 1 : 0;
  const bool open = it->second != 0;
  const WidgetStyle& style = skin().label;
  const ElementFlags flags = focused ? FLAG_FOCUSED : 0;
  w.painter.draw_label(style, p.x, p.y, open ? "-" : "+", flags);
  w.painter.draw_label(style, p.x + 10, p.y, text, flags);
  if (!open) return 2;
  w.cursor.indent += 5;
  return pressed ? 1 : 0;
}

void ToolkitState::tree_node_end() { current_window_record().cursor.indent -= 5; }

}  // namespace framework::toolkit
