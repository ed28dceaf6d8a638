// The combo box and the tab bar.

#include "framework/toolkit/widgets/combobox.h"

#include <cmath>

#include "framework/toolkit/widgets/editbox/text_editor.h"

namespace framework::toolkit {

namespace {
bool inside(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }
}  // namespace

std::size_t ComboBox::ui(ToolkitState& s, std::size_t& selected) const {
  const WidgetContext ctx = s.current_context();
  ToolkitWindow& w = *ctx.window;
  const WidgetSkin& skin = s.skin();
  const float W = w.cursor.area.x - w.cursor.indent - 2 * skin.margin;
  const float h = std::fmax(static_cast<float>(skin.label.font_size) + 4, 19);
  const Vec2 p = w.cursor.fit(W, h, LayoutVertical{});
  const float B = ratio * W;
  const TextDimensions dims = w.painter.measure(label, skin.label);

  const bool hovered = s.pointer_over_current && inside({p.x, p.y, B, h}, s.pointer);
  s.last_hovered = hovered;
  s.last_clicked = hovered && s.clicked && !s.scroll_dragging;

  bool& open = s.bool_state(derive_id(id, "combobox_state"));
  // A list whose window was not drawn last frame does not come back by itself, and a list
  // of nothing is no list to open.
  if (!w.visible || variants.empty()) open = false;

  ElementFlags flags = ctx.focused ? FLAG_FOCUSED : 0;
  if (hovered) {
    flags |= FLAG_HOVERED;
    if (s.left_down) flags |= FLAG_CLICKED;
  }
  const Rect box{p.x, p.y, B - 15, h};
  w.painter.draw_element_background(skin.combo_box, box, flags);
  const std::string_view shown = selected < variants.size() ? variants[selected] : placeholder;
  w.painter.draw_element_content(skin.label, box, shown, flags);
  w.painter.draw_label(skin.label, p.x + B, p.y, label, ctx.focused ? FLAG_FOCUSED : 0);

  const float n = static_cast<float>(variants.size());
  if (!open) {
    if (!(ctx.focused && hovered && s.clicked) || variants.empty()) return selected;
    open = true;
  } else {
    if (s.escape_pressed || s.enter_pressed) {
      open = false;
      return selected;
    }
    // A press anywhere but on the list closes it, the box above it included.
    const bool over_list = inside({p.x, p.y + h, B, n * h}, s.pointer);
    if (!over_list && s.clicked) {
      open = false;
      return selected;
    }
  }

  // The rows are placed from the box's bottom, the modal window from 20 below its top: the
  // two agree for the default label size.
  const WidgetContext list = s.begin_modal(derive_id(id, "combobox"), {p.x, p.y + 20}, {B, n * h});
  Painter& painter = list.window->painter;
  const WidgetStyle& style = skin.combo_box;
  for (std::size_t j = 0; j < variants.size(); ++j) {
    const Rect row{p.x + 5, p.y + h + static_cast<float>(j) * h, B - 5, h};
    const bool row_hovered = inside(row, s.pointer);
    const Color colour = row_hovered && s.left_down ? style.color_clicked
                         : row_hovered              ? style.color_hovered
                                                    : style.color;
    painter.draw_rect_fill_outline(row, colour, colour);
    (void)painter.draw_text_colored(variants[j], p.x + 7, row.y + 2 + dims.offset_y, style.text_color,
                                    *skin.label.font, skin.label.font_size);
    if (row_hovered && s.released) {
      selected = j;
      open = false;
    }
  }
  s.end_modal();
  return selected;
}

std::uint32_t TabBar::ui(ToolkitState& s) const {
  const WidgetContext ctx = s.current_context();
  ToolkitWindow& w = *ctx.window;
  const Vec2 p = w.cursor.fit(size.x, size.y, LayoutVertical{});
  std::uint32_t stored_value = 0;
  std::int32_t* stored = nullptr;
  if (!selected) {
    stored = &s.tree_states.try_emplace(id, 0).first->second;
    stored_value = static_cast<std::uint32_t>(*stored);
  }
  std::uint32_t& index = selected ? *selected : stored_value;

  const WidgetStyle& style = s.skin().tab_bar;
  if (!tabs.empty()) {
    const float tw = size.x / static_cast<float>(tabs.size());
    const std::uint32_t before = index;
    for (std::uint32_t i = 0; i < tabs.size(); ++i) {
      const float tx = p.x + static_cast<float>(i) * tw;
      // One pixel at each side of a slot belongs to no tab.
      const bool hovered = inside({tx + 1, p.y, tw - 2, size.y}, s.pointer);
      if (ctx.focused && hovered && s.released) index = i;
      ElementFlags flags = ctx.focused ? FLAG_FOCUSED : 0;
      if (hovered) {
        flags |= FLAG_HOVERED;
        if (s.left_down) flags |= FLAG_CLICKED;
      }
      if (i == before) flags |= FLAG_SELECTED;
      w.painter.draw_element_background(style, {tx + 1, p.y, tw - 2, size.y}, flags);
      w.painter.draw_element_content(style, {tx, p.y, tw, size.y}, tabs[i], flags);
    }
  }
  if (stored) *stored = static_cast<std::int32_t>(index);
  return index;
}

std::uint32_t ToolkitState::tab_bar(WidgetId id, Vec2 size, const std::vector<std::string_view>& tabs) {
  TabBar bar;
  bar.id = id;
  bar.tabs = tabs;
  bar.size = size;
  return bar.ui(*this);
}

}  // namespace framework::toolkit
