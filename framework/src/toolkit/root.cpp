#include "framework/toolkit/root.h"

#include <algorithm>

#include "support/panic.h"

namespace framework::toolkit {

// ---- The frame driver's input ----------------------------------------------------------------

Vec2 FrameDriverInput::pointer() { return mouse_position(); }
bool FrameDriverInput::left_pressed() { return is_mouse_button_pressed(MouseButton::Left); }
bool FrameDriverInput::left_released() { return is_mouse_button_released(MouseButton::Left); }
bool FrameDriverInput::is_key_down(KeyCode key) { return framework::is_key_down(key); }
bool FrameDriverInput::is_key_pressed(KeyCode key) { return framework::is_key_pressed(key); }
void FrameDriverInput::take_chars(std::vector<char32_t>& out) {
  // The window layer stacks them newest at the back, so the stack in order is arrival order.
  auto& stack = get_context().chars_pressed_ui;
  out.insert(out.end(), stack.begin(), stack.end());
  stack.clear();
}
Vec2 FrameDriverInput::wheel() { return mouse_wheel(); }
float FrameDriverInput::dpi_scale() { return screen_dpi_scale(); }
Vec2 FrameDriverInput::screen_size() {
  const GlobalContext& g = get_context();
  return {g.screen_width, g.screen_height};
}

const WidgetSkin& WidgetContext::skin() const { return state->skin(); }

// ---- Creation -------------------------------------------------------------------------------

namespace {

constexpr std::uint16_t START_GLYPH_SIZE = 13;

std::shared_ptr<Font> load_builtin_font(const std::shared_ptr<SharedAtlas>& atlas) {
  // The toolkit has no other font to fall back on.
  return std::make_shared<Font>(
      support::must(Font::load_from_bytes(atlas, builtin_font_bytes()), "the toolkit's built-in font"));
}

}  // namespace

ToolkitResources ToolkitResources::create(std::uint32_t atlas_max_side) {
  ToolkitResources r;
  r.atlas = std::make_shared<SharedAtlas>(Atlas(FilterMode::Nearest, atlas_max_side));
  r.font = load_builtin_font(r.atlas);
  for (char32_t c = 0; c < 255; ++c) r.font->cache_glyph(c, START_GLYPH_SIZE);
  (void)r.atlas->borrow_mut()->cache_sprite(0, Image::gen_image_color(1, 1, WHITE));
  r.default_skin = make_default_skin(r.atlas, r.font);
  return r;
}

ToolkitState::ToolkitState(std::unique_ptr<ToolkitInput> input,
                           std::unique_ptr<ClipboardBridge> clipboard_bridge, float width, float height,
                           std::uint32_t atlas_max_side)
    : ToolkitState(std::move(input), std::move(clipboard_bridge), width, height,
                   ToolkitResources::create(atlas_max_side)) {}

ToolkitState::ToolkitState(std::unique_ptr<ToolkitInput> input,
                           std::unique_ptr<ClipboardBridge> clipboard_bridge, float width, float height,
                           const ToolkitResources& resources)
    : default_skin(resources.default_skin),
      root_window(resources.atlas),
      atlas(resources.atlas),
      font(resources.font),
      clipboard(std::move(clipboard_bridge)),
      input_(std::move(input)) {
  root_window.id = 0;
  root_window.size = {width, height};
  root_window.shown_this_frame = true;
  root_window.visible = true;
  root_window.always_focused = true;
  root_window.cursor = LayoutCursor::fresh({width, height}, {0, 0}, 0);
}

std::unique_ptr<ToolkitState> ToolkitState::for_window(float width, float height) {
  return std::make_unique<ToolkitState>(std::make_unique<FrameDriverInput>(),
                                        std::make_unique<WindowClipboard>(), width, height,
                                        atlas_side_limit());
}

std::optional<Texture2D> ToolkitState::atlas_texture() { return atlas->borrow_mut()->texture(); }

ToolkitWindow* ToolkitState::find_window(WidgetId id) {
  auto it = windows.find(id);
  return it == windows.end() ? nullptr : &it->second;
}

// ---- Input ---------------------------------------------------------------------------------

namespace {

struct MappedKey {
  KeyCode code;
  ToolkitKey key;
};

// The order in which the feed looks at the keys: the last one down wins key_this_frame.
constexpr MappedKey MAPPED_KEYS[] = {
    {KeyCode::Up, ToolkitKey::Up},         {KeyCode::Down, ToolkitKey::Down},
    {KeyCode::Right, ToolkitKey::Right},   {KeyCode::Left, ToolkitKey::Left},
    {KeyCode::Home, ToolkitKey::Home},     {KeyCode::End, ToolkitKey::End},
    {KeyCode::Delete, ToolkitKey::Delete}, {KeyCode::Backspace, ToolkitKey::Backspace},
    {KeyCode::Tab, ToolkitKey::Tab},       {KeyCode::Z, ToolkitKey::Z},
    {KeyCode::Y, ToolkitKey::Y},           {KeyCode::C, ToolkitKey::C},
    {KeyCode::X, ToolkitKey::X},           {KeyCode::V, ToolkitKey::V},
    {KeyCode::A, ToolkitKey::A},           {KeyCode::Escape, ToolkitKey::Escape},
    {KeyCode::Enter, ToolkitKey::Enter},
};

}  // namespace

void ToolkitState::feed_input() {
  ToolkitInput& in = *input_;
  dpi_scale_ = in.dpi_scale();
  const Vec2 p = in.pointer();
  mouse_move(p.x, p.y);
  if (in.left_pressed()) mouse_down(p.x, p.y);
  if (in.left_released()) {
    left_down = false;
    released = true;
    window_drag.reset();
  }
  auto held = [&](KeyCode k) { return in.is_key_down(k) || in.is_key_pressed(k); };
  const bool shift = in.is_key_down(KeyCode::LeftShift) || in.is_key_down(KeyCode::RightShift);
  const bool ctrl = in.is_key_down(KeyCode::LeftControl) || in.is_key_down(KeyCode::RightControl);

  chars_.clear();
  in.take_chars(chars_);
  // Typed with Ctrl the characters are shortcuts, not text.
  if (!ctrl)
    for (char32_t c : chars_) {
      frame_keys.push_back({c, false, false});
      ctrl_held = false;
    }

  for (const MappedKey& m : MAPPED_KEYS)
    if (held(m.code)) key_input(m.key, shift, ctrl, in.is_key_pressed(m.code));

  if (held(KeyCode::LeftControl) || held(KeyCode::RightControl)) ctrl_held = true;
  const Vec2 w = in.wheel();
  wheel = {w.x, -w.y};
  // A selection is offered to the clipboard only in the frame after an edit box set it.
  clipboard_selection.clear();
}

void ToolkitState::key_input(ToolkitKey key, bool shift, bool ctrl, bool went_down) {
  if (key == ToolkitKey::Unused) return;
  ctrl_held = ctrl;
  key_this_frame = key;
  // Once, when the key goes down, and only with something to copy: holding the keys, or
  // pressing them with nothing selected, leaves the player's clipboard alone.
  if (ctrl && went_down && (key == ToolkitKey::C || key == ToolkitKey::X) && !clipboard_selection.empty())
    clipboard->set(clipboard_selection);
  if (key == ToolkitKey::Escape) escape_pressed = true;
  if (key == ToolkitKey::Enter) enter_pressed = true;
  // The held key repeats once its delay is over; any other key queues only as it goes down.
  const bool queue = held_key == key ? repeat_key == key : went_down;
  if (queue) frame_keys.push_back({key, shift, ctrl});
}

void ToolkitState::char_event(char32_t character, bool shift, bool ctrl) {
  ctrl_held = ctrl;
  frame_keys.push_back({character, shift, ctrl});
}

void ToolkitState::key_down(ToolkitKey key, bool shift, bool ctrl) { key_input(key, shift, ctrl, true); }

void ToolkitState::mouse_move(float x, float y) {
  hovered_window = 0;
  for (WidgetId id : focus_order) {
    const ToolkitWindow& w = windows.at(id);
    if (!w.parent && w.visible && w.contains(x, y)) {
      hovered_window = id;
      break;
    }
  }
  if (modal_window && (modal_window->visible || modal_window->shown_this_frame) &&
      modal_window->contains(x, y))
    hovered_window = modal_window->id;
  pointer = {x, y};
  if (window_drag) {
    if (ToolkitWindow* w = find_window(window_drag->id)) {
      w->position = {x - window_drag->grab.x, y - window_drag->grab.y};
      w->cursor.origin = {w->position.x, w->position.y + w->title_height};
    }
  }
}

void ToolkitState::mouse_down(float x, float y) {
  left_down = true;
  clicked = true;
  pointer = {x, y};
  if (modal_window && modal_window->visible && modal_window->contains(x, y)) return;
  for (auto it = focus_order.begin(); it != focus_order.end(); ++it) {
    ToolkitWindow& w = windows.at(*it);
    if (!w.visible || w.parent || !w.contains(x, y)) continue;
    if (y >= w.position.y && y < w.position.y + w.title_height && w.movable)
      window_drag = WindowDrag{w.id, {x - w.position.x, y - w.position.y}};
    const WidgetId id = *it;
    focus_order.erase(it);
    focus_order.insert(focus_order.begin(), id);
    break;
  }
}

bool ToolkitState::is_mouse_over(float x, float y) const {
  for (WidgetId id : focus_order) {
    const ToolkitWindow& w = windows.at(id);
    if (w.visible && w.contains(x, y)) return true;
  }
  return modal_window && modal_window->visible && modal_window->contains(x, y);
}

bool ToolkitState::is_window_focused(WidgetId id) const {
  auto it = windows.find(id);
  if (it != windows.end() && it->second.always_focused) return true;
  if (id == 0) return true;  // the root window
  for (WidgetId front : focus_order) {
    const ToolkitWindow& w = windows.at(front);
    if (!(w.visible || w.shown_this_frame)) continue;
    return front == id || (!window_stack.empty() && window_stack.front() == front);
  }
  return false;
}

void ToolkitState::update_pointer_over_current() {
  const WidgetId current = current_window.value_or(0);
  pointer_over_current = current == hovered_window || modal_open ||
                         (!window_stack.empty() && window_stack.front() == hovered_window);
}

// ---- Render ------------------------------------------------------------------------------

void ToolkitState::render_window(const ToolkitWindow& w, Vec2 off, std::vector<UiDrawCall>& list) {
  for (const PaintCommand& c : w.painter.commands())
    push_command(list, offset(c, off.x, off.y, dpi_scale_), &spare_calls_);
  const float left = w.position.x, right = w.position.x + w.size.x - w.scrollbar_width;
  const float top = w.position.y + w.title_height, bottom = w.position.y + w.size.y;
  for (WidgetId id : w.children) {
    const ToolkitWindow& child = windows.at(id);
    if (child.position.x <= right && child.position.x + child.size.x >= left && child.position.y <= bottom &&
        child.position.y + child.size.y >= top)
      render_window(child, off, list);
  }
}

void ToolkitState::render(std::vector<UiDrawCall>& list) {
  // Last frame's calls give their storage to this frame's, the first call's to the first.
  for (auto it = list.rbegin(); it != list.rend(); ++it) spare_calls_.push_back(std::move(*it));
  list.clear();
  render_window(root_window, {0, 0}, list);
  for (auto it = focus_order.rbegin(); it != focus_order.rend(); ++it) {
    const ToolkitWindow& w = windows.at(*it);
    if (w.visible) render_window(w, {0, 0}, list);
  }
  if (modal_window && modal_window->visible) render_window(*modal_window, {0, 0}, list);
  if (group_drag && group_drag->phase == DragPhase::Dragging)
    if (const ToolkitWindow* w = find_window(group_drag->id))
      render_window(*w, {pointer.x - group_drag->press.x, pointer.y - group_drag->press.y}, list);
}

// ---- New frame ------------------------------------------------------------------------------

void ToolkitState::new_frame(float delta) {
  check_window_records();
  const Vec2 screen = input_->screen_size();
  const float dpi = input_->dpi_scale();
  root_window.size = {screen.x / dpi, screen.y / dpi};
  root_window.cursor = LayoutCursor::fresh(root_window.size, {0, 0}, 0);

  ++frame_count;
  time += delta;

  last_hovered = last_clicked = clicked = released = false;
  ctrl_held = escape_pressed = enter_pressed = false;
  wheel = {0, 0};
  frame_keys.clear();
  pointer_over_current = hovered_window == 0;

  last_drop_target = drop_target;
  drop_target.reset();
  advance_edit_focus();

  if (!key_this_frame) {
    if (held_key) {
      held_key.reset();
      first_press_time = time;
      repeat_key.reset();
    }
  } else if (key_this_frame != held_key) {
    held_key = key_this_frame;
    first_press_time = time;
    repeat_key.reset();
  } else if (time - first_press_time > 0.5f) {
    repeat_key = key_this_frame;
  }
  key_this_frame.reset();

  for (auto& [id, w] : windows) w.reset_for_next_frame();
  if (modal_window) modal_window->reset_for_next_frame();
  root_window.reset_for_next_frame();
  root_window.visible = true;
}

void ToolkitState::advance_edit_focus() {
  EditFocus& f = edit_focus;
  if (f.request) {
    // One before the first box is the last, one past the last the first.
    f.pending = true;
    if (*f.request == std::uint64_t(0) - 1)
      f.target = f.count - 1;
    else if (*f.request == f.count)
      f.target = 0;
    else
      f.target = *f.request;
  } else {
    f.pending = false;
  }
  f.request.reset();
  f.count = 0;
}

void ToolkitState::check_window_records() const {
#ifndef NDEBUG
  auto known = [&](WidgetId id) { return windows.contains(id); };
  support::check(std::all_of(focus_order.begin(), focus_order.end(), known),
                 "a focused window has no record");
  support::check(std::all_of(window_stack.begin(), window_stack.end(),
                             [&](WidgetId id) { return id == 0 || known(id); }),
                 "an enclosing window has no record");
  for (const auto& [id, w] : windows)
    support::check(std::all_of(w.children.begin(), w.children.end(), known), "a child window has no record");
  support::check(std::all_of(root_window.children.begin(), root_window.children.end(), known),
                 "a child window has no record");
#endif
}

// ---- The global context's toolkit -------------------------------------------------------------

namespace {
ToolkitState* as_state(GlobalContext& g) {
  auto* state = dynamic_cast<ToolkitState*>(g.toolkit.get());
  support::check(state != nullptr, "the global context holds no widget toolkit");
  return state;
}
}  // namespace

ToolkitRoot::ToolkitRoot() : borrow_(get_context()), state_(as_state(get_context())) {}

ToolkitRoot toolkit_root() { return ToolkitRoot(); }

}  // namespace framework::toolkit
