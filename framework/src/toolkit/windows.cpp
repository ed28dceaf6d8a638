/*
 * Lays out widgets and keeps the toolkit's windows from one frame to the next. window, group and
 * begin_modal each prepare a record and make it current, and later widget calls reach its cursor
 * and painter through current_window_record until end_window or end_modal. Groups nest through
 * window_stack. Scrolling relies on the content bounds measured in the previous frame, which
 * reset_for_next_frame hands over, so it must run on a record between frames.
 */
#include <cmath>
#include <cxxabi.h>

#include <fmt/format.h>

#include "framework/toolkit/root.h"
#include "support/panic.h"

namespace framework::toolkit {

// ---- Layout ---------------------------------------------------------------------------------

LayoutCursor LayoutCursor::fresh(Vec2 area, Vec2 origin, float margin) {
  LayoutCursor c;
  c.inner_size = area;
  c.area = area;
  c.bounds = c.last_bounds = Rect{0, 0, area.x, area.y};
  c.x = c.y = c.start_x = c.start_y = margin;
  c.origin = origin;
  c.margin = margin;
  return c;
}

Vec2 LayoutCursor::fit(float w, float h, const LayoutMode& requested) {
  LayoutMode mode = requested;
  // A pending same_line applies to one widget and overrides the requested mode, a free position
  // included. A same_line_x of 0 means to go on from the cursor's own x.
  if (same_line) {
    same_line = false;
    if (same_line_x != 0) x = same_line_x;
    mode = LayoutHorizontal{};
  }
  float wx = 0, wy = 0;
  if (std::holds_alternative<LayoutVertical>(mode)) {
    // x differs from margin once the row holds a widget, so the next one drops below. With margin
    // 2, a 50 by 20 widget lands at (2, 2) and leaves x = 54 and row_height = 22; the next
    // vertical one goes to (2, 24).
    if (x != margin) {
      y += row_height;
      wx = margin;
    } else {
      wx = x;
    }
    wy = y;
    x = margin + w + wx;
    row_height = margin + h;
  } else if (std::holds_alternative<LayoutHorizontal>(mode)) {
    row_height = std::fmax(row_height, h);
    // The comparison is strict: with area.x = 100 and margin 2 the limit is 96, so at x = 54 a
    // widget 41 wide stays in the row and one 42 wide wraps.
    if (area.x - 2 * margin > x + w) {
      wx = x;
    } else {
      y += row_height + margin;
      row_height = 0;
      wx = margin + 1;
    }
    wy = y;
    x = wx + margin + w;
  } else {
    const Vec2 p = std::get<LayoutFree>(mode).position;
    wx = p.x;
    wy = p.y;
  }
  // bounds stays in cursor space, before origin, scroll and indent are added, so scrolling or
  // moving the window does not change the measured content size.
  const float left = std::fmin(bounds.x, wx), top = std::fmin(bounds.y, wy);
  const float right = std::fmax(bounds.x + bounds.w, wx + w), bottom = std::fmax(bounds.y + bounds.h, wy + h);
  bounds = {left, top, right - left, bottom - top};
  return {wx + origin.x + scroll_offset.x + indent, wy + origin.y + scroll_offset.y};
}

void LayoutCursor::restart() {
  x = start_x;
  y = start_y;
  indent = 0;
  row_height = 0;
  // clamp_scroll and scroll_bar read last_bounds, because bounds is still growing while widgets
  // are placed. It must be saved before bounds is set back to the bare area.
  last_bounds = bounds;
  bounds = {0, 0, area.x, area.y};
}

void ToolkitWindow::reset_for_next_frame() {
  painter.reset();
  children.clear();
  cursor.restart();
  // A window not begun during the frame becomes invisible here; window() reads that to bring it to
  // the front when it reappears.
  visible = shown_this_frame;
  shown_this_frame = false;
}

// ---- The state store ---------------------------------------------------------------------------

namespace {
std::string type_name(const std::type_info& t) {
  int status = 0;
  char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : t.name();
  std::free(name);
  return out;
}
}  // namespace

void StateStore::wrong_type(WidgetId id, const std::type_info& stored, const std::type_info& asked) {
  support::panic(fmt::format("the widget state of id {} is a {}, read as a {}", id, type_name(stored),
                             type_name(asked)));
}

// ---- Windows --------------------------------------------------------------------------------

ToolkitWindow& ToolkitState::current_window_record() {
  // An open modal wins over the current window. No id, or id 0, stands for the root window, which
  // is held outside windows.
  if (modal_open && modal_window) return *modal_window;
  if (current_window && *current_window != 0) return windows.at(*current_window);
  return root_window;
}

bool ToolkitState::current_window_focused() const {
  if (modal_open && modal_window) return true;
  if (current_window && *current_window != 0) return is_window_focused(*current_window);
  return true;
}

WidgetContext ToolkitState::begin_window(WidgetId id, bool is_child, WidgetId parent_id, Vec2 position,
                                         Vec2 size, bool titlebar, bool movable) {
  // Children push the id they return to, 0 for the root. Top-level windows push nothing, so
  // pop_window then finds an empty stack and clears current_window. Hovering the outermost window,
  // at the front, counts as hovering the groups inside it.
  if (is_child) window_stack.push_back(current_window.value_or(0));
  pointer_over_current =
      id == hovered_window || modal_open || (!window_stack.empty() && window_stack.front() == hovered_window);
  current_window = id;
  const bool focused = is_window_focused(id);

  const WidgetSkin& s = skin();
  const float margin = s.margin;
  const float title = titlebar ? s.title_height : 0;
  const EdgeInsets bg = s.window.background_margin_or_zero(), m = s.window.margin_or_zero();
  const EdgeInsets margins{bg.left + m.left, bg.right + m.right, bg.bottom + m.bottom, bg.top + m.top};

  bool always_focused = false;
  std::optional<Rect> inherited_clip;
  if (is_child) {
    if (parent_id == 0) {
      always_focused = true;
    } else if (const ToolkitWindow* p = find_window(parent_id)) {
      always_focused = p->always_focused;
      inherited_clip = p->painter.current_clip();
    }
  }

  auto [it, created] = windows.try_emplace(id, atlas);
  ToolkitWindow& w = it->second;
  // Runs on first use of the id. A top-level window's position is taken here and not on later
  // calls, so these do not undo move_window.
  if (created) {
    w.parent = is_child ? std::optional(parent_id) : std::nullopt;
    w.id = id;
    w.position = position;
    w.size = size;
    w.margins = margins;
    w.title_height = title;
    w.margin = margin;
    w.movable = movable;
    w.always_focused = always_focused;
    const Vec2 area{size.x - margins.left - margins.right, size.y - title - margins.top - margins.bottom};
    w.cursor =
        LayoutCursor::fresh(area, {position.x + margins.left, position.y + title + margins.top}, margin);
    if (!is_child) focus_order.push_back(id);
  }
  w.size = size;
  w.want_close = false;
  w.shown_this_frame = true;
  w.painter.set_dpi_scale(dpi_scale_);
  // The parent's clip comes back as the painter's own; no command is recorded for it.
  w.painter.reset_clip(inherited_clip);
  if (is_child) {
    w.position = position;
    w.cursor.origin = {position.x, position.y + w.title_height};
  }
  return {this, &w, focused};
}

void ToolkitState::pop_window() {
  if (window_stack.empty()) {
    current_window.reset();
  } else {
    current_window = window_stack.back();
    window_stack.pop_back();
  }
  update_pointer_over_current();
}

void ToolkitState::end_window() {
  current_window_record().painter.clip(std::nullopt);
  pop_window();
}

void ToolkitState::move_window(WidgetId id, float x, float y) {
  if (ToolkitWindow* w = find_window(id)) {
    w->position = {x, y};
    w->cursor.origin = {x, y + w->title_height};
  }
}

void ToolkitState::focus_window(WidgetId id) {
  auto it = std::find(focus_order.begin(), focus_order.end(), id);
  if (it == focus_order.end()) return;
  focus_order.erase(it);
  focus_order.insert(focus_order.begin(), id);
}

namespace {
float clamp_scroll(float v, const LayoutCursor& c) {
  // With inner_size.y = 100 and last_bounds from 0 to 400, scroll runs from 0 to 300. Content
  // placed above 0 makes low negative and stays reachable.
  const float low = c.last_bounds.y;
  const float high = c.last_bounds.h - c.inner_size.y + c.last_bounds.y;
  return std::fmin(high, std::fmax(low, v));
}
bool inside(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }
}  // namespace

void ToolkitState::scroll_bar(ToolkitWindow& w, bool focused) {
  LayoutCursor& c = w.cursor;
  // Taken before this frame's drag and wheel input, so a change to scroll below moves the widgets
  // on the next frame.
  c.scroll_offset = {-c.scroll.x, -c.scroll.y};
  const float x = w.position.x, y = w.position.y, width = w.size.x, t = w.title_height;
  const float visible_h = w.size.y - t;
  const float content_h = c.last_bounds.h;
  const float top0 = c.last_bounds.y;
  const float inner_h = c.inner_size.y;
  const WidgetSkin& s = skin();
  if (content_h > visible_h) {
    const float sw = s.scroll_width;
    w.scrollbar_width = sw;
    // Turns handle pixels into content units. With visible_h and inner_h 100 and content_h 400,
    // ratio is 4 and the handle is 25 tall.
    const float ratio = content_h / inner_h;
    const ElementFlags focus = focused ? FLAG_FOCUSED : 0;
    w.painter.draw_line(x + width - sw, y + t, x + width - sw, y + t + visible_h,
                        s.scroll_bar.background_color(focus));
    const Rect handle{x + width - sw + 1, y + t + (c.scroll.y - top0) / content_h * visible_h, sw - 1,
                      inner_h / content_h * visible_h};
    ElementFlags state = focus;
    if (inside(handle, pointer)) {
      // scroll_dragging is shared by the whole toolkit, so a second handle cannot be grabbed
      // during a drag; scroll_drag marks the window that owns it.
      if (left_down && !scroll_dragging && pointer_over_current) {
        scroll_dragging = true;
        c.scroll_drag = true;
        // Keeps the content from jumping on the press: at scroll 200, pointer 60 and ratio 4 the
        // origin is -40, so pointer 60 gives 200 again and pointer 70 gives 240.
        c.scroll_drag_origin = c.scroll.y - pointer.y * ratio;
      }
      state |= FLAG_HOVERED;
    }
    if (c.scroll_drag) {
      if (left_down) {
        c.scroll.y = clamp_scroll(pointer.y * ratio + c.scroll_drag_origin, c);
        state |= FLAG_CLICKED;
      } else {
        scroll_dragging = false;
        c.scroll_drag = false;
      }
    }
    if (focused && pointer.x >= x && pointer.x < x + width && pointer.y >= y + t &&
        pointer.y < y + t + visible_h && wheel.y != 0)
      c.scroll.y = clamp_scroll(c.scroll.y + ratio * wheel.y * s.scroll_step, c);
    // Hovered and dragged handles take the hovered and clicked colours, selected never.
    const WidgetStyle& hs = s.scroll_handle;
    Color fill = hs.color;
    if (!focused)
      fill = hs.background_color(0);
    else if (state & FLAG_CLICKED)
      fill = hs.color_clicked;
    else if (state & FLAG_HOVERED)
      fill = hs.color_hovered;
    w.painter.draw_rect(handle, std::nullopt, fill);
  } else {
    w.scrollbar_width = 0;
  }
  // Also runs without a bar, so a scroll left over from longer content is pulled back into range.
  c.scroll.y = clamp_scroll(c.scroll.y, c);
}

WidgetContext ToolkitState::window(const WindowArgs& a) {
  // Read before begin_window, which creates a missing record. Focusing comes after it, since a new
  // id enters focus_order there.
  const bool was_visible = [&] {
    const ToolkitWindow* w = find_window(a.id);
    return w && w->visible;
  }();
  WidgetContext ctx = begin_window(a.id, false, 0, a.position, a.size, a.titlebar, a.movable);
  if (!was_visible) focus_window(a.id);
  ToolkitWindow& w = *ctx.window;
  const WidgetSkin& s = skin();
  const ElementFlags focus = ctx.focused ? FLAG_FOCUSED : 0;
  const float x = w.position.x, y = w.position.y, width = w.size.x, h = w.size.y, t = w.title_height;
  // Taken before the scroll bar runs, so the bar's width is the previous frame's.
  const Rect content{x, y + t, width - w.scrollbar_width, h - t};

  w.painter.draw_element_background(s.window, {x, y, width, h}, focus);
  if (a.titlebar) {
    if (a.title) w.painter.draw_element_content(s.window_title, {x, y, width, t}, *a.title, focus);
    w.painter.draw_line(x, y + t, x + width, y + t, s.window_title.background_color(focus));
  }
  if (a.close_button) {
    const Rect square{x + width - t + 1, y + 2, t - 4, t - 4};
    const bool hovered = pointer_over_current && inside(square, pointer);
    const bool pressed = hovered && clicked && !scroll_dragging;
    last_hovered = hovered;
    last_clicked = pressed;
    ElementFlags flags = focus;
    if (hovered) flags |= FLAG_HOVERED;
    if (hovered && left_down) flags |= FLAG_CLICKED;
    w.painter.draw_element_background(s.button, square, flags);
    if (pressed) w.want_close = true;
  }
  scroll_bar(w, ctx.focused);
  // Set after the frame, title and scroll bar are drawn, so it limits the widgets that follow;
  // end_window lifts it.
  w.painter.clip_rect(content);
  return ctx;
}

GroupResult ToolkitState::group(const GroupArgs& a) {
  ToolkitWindow& parent = current_window_record();
  const WidgetId parent_id = parent.id;
  const Rect parent_content{parent.position.x, parent.position.y + parent.title_height,
                            parent.size.x - parent.scrollbar_width, parent.size.y - parent.title_height};
  parent.children.push_back(a.id);
  const Vec2 position = a.position ? parent.cursor.fit(a.size.x, a.size.y, LayoutFree{*a.position})
                                   : parent.cursor.fit(a.size.x, a.size.y, a.layout);

  WidgetContext ctx = begin_window(a.id, true, parent_id, position, a.size, false, false);
  ToolkitWindow& w = *ctx.window;
  const Rect rect{position.x, position.y, a.size.x, a.size.y};
  const bool hovered = (a.draggable || a.hoverable) && inside(rect, pointer);

  // A press stays Pending until the pointer has moved more than 5: from (100, 100), (103, 104) is
  // exactly 5 away and does not count, (104, 104) starts the drag. Letting go earlier cancels it.
  if (a.draggable && hovered && !group_drag && clicked)
    group_drag = DragActive{a.id, DragPhase::Pending, pointer};
  if (group_drag && group_drag->phase == DragPhase::Pending) {
    if (group_drag->id == a.id && left_down &&
        std::hypot(pointer.x - group_drag->press.x, pointer.y - group_drag->press.y) > 5.0f)
      group_drag->phase = DragPhase::Dragging;
    if (!left_down) group_drag.reset();
  }

  GroupResult result;
  result.position = position;
  result.size = a.size;
  result.draggable = a.draggable;
  if (group_drag && group_drag->phase == DragPhase::Dragging && group_drag->id == a.id) {
    // The release is reported as Dropped once, since group_drag is cleared right after.
    result.kind = left_down ? GroupKind::Dragging : GroupKind::Dropped;
    result.pointer = pointer;
    result.drop_target = last_drop_target;
    if (!left_down) group_drag.reset();
  }
  if (hovered && group_drag && group_drag->phase == DragPhase::Dragging && group_drag->id != a.id)
    drop_target = a.id;

  w.painter.clip_rect(parent_content);
  scroll_bar(w, ctx.focused);
  w.painter.clip_rect({position.x, position.y, a.size.x - w.scrollbar_width, a.size.y});
  ElementFlags flags = ctx.focused ? FLAG_FOCUSED : 0;
  if (hovered) flags |= FLAG_HOVERED;
  if (a.highlight) flags |= FLAG_SELECTED;
  w.painter.draw_rect_outline(rect, skin().group.background_color(flags), std::nullopt);
  return result;
}

// The modal has its own record outside windows and window_stack, so current_window is untouched
// and end_modal resumes it. The record outlives end_modal, with its id and cursor area from the
// first call.
WidgetContext ToolkitState::begin_modal(WidgetId id, Vec2 position, Vec2 size) {
  pointer_over_current = true;
  modal_open = true;
  if (!modal_window) {
    modal_window.emplace(atlas);
    modal_window->id = id;
    modal_window->size = size;
    modal_window->always_focused = true;
    modal_window->cursor = LayoutCursor::fresh(size, {0, 0}, 0);
  }
  ToolkitWindow& w = *modal_window;
  w.parent = current_window;
  w.size = size;
  w.shown_this_frame = true;
  w.want_close = false;
  w.painter.set_dpi_scale(dpi_scale_);
  w.painter.reset_clip(Rect{position.x, position.y, size.x, size.y});
  w.position = position;
  w.cursor.origin = {position.x, position.y + w.title_height};
  return {this, &w, true};
}

void ToolkitState::end_modal() {
  modal_open = false;
  update_pointer_over_current();
}

WidgetContext ToolkitState::current_context() {
  if (modal_open && modal_window) return {this, &*modal_window, true};
  if (current_window && *current_window != 0)
    return {this, &windows.at(*current_window), is_window_focused(*current_window)};
  return {this, &root_window, true};
}

void ToolkitState::same_line(float x) {
  LayoutCursor& c = current_window_record().cursor;
  c.same_line = true;
  c.same_line_x = x;
}

// Scrolls so that the cursor's y lands at the given share of the view: y 500 with area.y 200 and
// ratio 0.5 asks for 400, which is then clamped to the previous frame's content.
float ToolkitState::scroll_here_ratio(float ratio) {
  LayoutCursor& c = current_window_record().cursor;
  c.scroll.y = clamp_scroll(c.y - ratio * c.area.y, c);
  return c.scroll.y;
}

Vec2 ToolkitState::scroll_max() {
  // Uses the bounds so far this frame, so the result can rise as widgets are placed; 0 means the
  // content fits.
  const LayoutCursor& c = current_window_record().cursor;
  return {c.bounds.w - c.area.x, c.bounds.h - c.area.y};
}

// Gives the offset added to widgets, which is the negated scroll: 40 down reads as -40.
Vec2 ToolkitState::scroll_position() { return current_window_record().cursor.scroll_offset; }

void ToolkitState::close_current_window() { current_window_record().want_close = true; }

// Unlike current_window_focused, this gives false when no window is current and does not look at
// the modal.
bool ToolkitState::is_current_window_focused() const {
  return current_window && is_window_focused(*current_window);
}

Vec2 ToolkitState::measure_label(std::string_view text) {
  return current_window_record().painter.element_size(skin().label, text);
}

}  // namespace framework::toolkit
