// The edit box: keyboard focus, Tab cycling, the key bindings, and the drawing of the text
// with its cursor and selection, which also maps the pointer to a text position.

#include "framework/toolkit/widgets/editbox.h"

#include <algorithm>
#include <cmath>

#include "support/utf8.h"

namespace framework::toolkit {

bool number_filter(char32_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

namespace {

bool inside(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

Rect content_rect(const ToolkitWindow& w) {
  return {w.position.x, w.position.y + w.title_height, w.size.x - w.scrollbar_width,
          w.size.y - w.title_height};
}

void paste(ToolkitState& s, TextEditorState& st, std::string& text, CharFilter filter) {
  const std::optional<std::string> pasted = s.clipboard->get();
  if (!pasted || pasted->empty()) return;
  if (st.selection) st.delete_selection(text);
  if (filter) {
    // Each accepted character is its own undo step, as if typed.
    for (char32_t c : support::decode_utf8(*pasted))
      if (filter(c)) st.insert_char(text, c);
  } else {
    st.insert_text(text, *pasted);
  }
}

void handle_key(ToolkitState& s, TextEditorState& st, std::string& text, const InputKey& k,
                const EditBox& box) {
  if (const char32_t* c = std::get_if<char32_t>(&k.input)) {
    // Control characters are keys (the window types Ctrl+C as U+0003 when Ctrl was let go
    // within the frame), never text; Enter inserts the line break itself.
    if (*c < 0x20 || *c == 0x7f || *c >= 128 || (box.filter && !box.filter(*c))) return;
    if (st.selection) st.delete_selection(text);
    st.insert_char(text, *c);
    return;
  }
  const bool shift = k.shift;
  const std::int64_t cur = st.cursor;
  switch (std::get<ToolkitKey>(k.input)) {
    case ToolkitKey::Up: {
      const std::uint32_t col = st.chars_from_line_start(text);
      st.move_to(text, cur - col, shift);
      if (cur - col == 0) break;
      st.move_to(text, std::int64_t{st.cursor} - 1, shift);
      const std::uint32_t prev = st.chars_from_line_start(text);
      st.move_to(text, std::int64_t{st.cursor} - prev + std::min(col, prev), shift);
      break;
    }
    case ToolkitKey::Down: {
      const std::uint32_t col = st.chars_from_line_start(text);
      const std::int64_t e = cur + st.chars_to_line_end(text);
      st.move_to(text, e, shift);
      const std::int64_t n = char_count(text);
      if (n == 0 || e >= n - 1) break;
      st.move_to(text, std::int64_t{st.cursor} + 1, shift);
      st.move_right_in_line(text, col, shift);
      break;
    }
    case ToolkitKey::Right:
      if (k.ctrl)
        st.move_word_right(text, shift);
      else
        st.move_to(text, cur + 1, shift);
      break;
    case ToolkitKey::Left:
      if (k.ctrl)
        st.move_word_left(text, shift);
      else
        st.move_to(text, cur - 1, shift);
      break;
    case ToolkitKey::Backspace:
      if (st.selection) {
        st.delete_selection(text);
      } else if (st.cursor > 0) {
        --st.cursor;
        st.delete_char(text);
      }
      break;
    case ToolkitKey::Delete:
      if (st.selection)
        st.delete_selection(text);
      else
        st.delete_char(text);
      break;
    case ToolkitKey::Enter:
      if (box.multiline) st.insert_char(text, '\n');
      break;
    case ToolkitKey::Home:
      st.move_to(text, cur - st.chars_from_line_start(text), shift);
      break;
    case ToolkitKey::End:
      st.move_to(text, cur + st.chars_to_line_end(text), shift);
      break;
    // Without Ctrl the letters arrive as typed characters; Ctrl+C is copied by the feed.
    case ToolkitKey::A:
      if (k.ctrl) {
        st.selection = Selection{0, char_count(text)};
        st.click_mode = ClickMode::None;
      }
      break;
    case ToolkitKey::Z:
      if (k.ctrl) st.undo(text);
      break;
    case ToolkitKey::Y:
      if (k.ctrl) st.redo(text);
      break;
    case ToolkitKey::V:
      if (k.ctrl) paste(s, st, text, box.filter);
      break;
    case ToolkitKey::X:
      // The feed has already copied the selection. A password box offers nothing to copy,
      // so cutting there would only lose the text.
      if (k.ctrl && !box.password) st.delete_selection(text);
      break;
    case ToolkitKey::Tab:  // cycles the keyboard between boxes, before the keys are handled
    case ToolkitKey::Unused:
    case ToolkitKey::Escape:
    case ToolkitKey::C:
      break;
  }
}

bool is_tab(const InputKey& k) {
  const ToolkitKey* key = std::get_if<ToolkitKey>(&k.input);
  return key && *key == ToolkitKey::Tab;
}

}  // namespace

bool EditBox::ui(ToolkitState& s, std::string& text) const {
  const WidgetContext ctx = s.current_context();
  ToolkitWindow& parent = *ctx.window;
  const float t = s.time;
  const Vec2 p = position ? *position : parent.cursor.fit(size.x, size.y, LayoutVertical{});
  const Rect rect{p.x, p.y, size.x, size.y};
  const bool hovered = inside(rect, s.pointer);

  // A press in the box takes the keyboard; a press elsewhere in its window gives it up.
  ToolkitState::EditFocus& focus = s.edit_focus;
  if (hovered && s.clicked && !s.scroll_dragging && s.pointer_over_current)
    focus.owner = id;
  else if (focus.owner == id && s.clicked && !s.scroll_dragging && !hovered && s.pointer_over_current)
    focus.owner.reset();

  TextEditorState& st = s.state_store.get_or_default<TextEditorState>(derive_id(id, "cursor"));
  // The caller may have changed the text since the last frame.
  const std::uint32_t n = char_count(text);
  if (st.selection) {
    st.selection->start = std::min(st.selection->start, n);
    st.selection->end = std::min(st.selection->end, n);
  }
  if (select_all) {
    st.selection = Selection{0, n};
    st.click_mode = ClickMode::None;
  }
  // A password never leaves the box: nothing of it is offered to Ctrl+C or Ctrl+X.
  if (st.selection && !password)
    s.clipboard_selection = char_range(text, st.selection->min(), st.selection->max());
  st.cursor = std::min(st.cursor, n);
  const bool focused = focus.owner == id && ctx.focused;

  if (focused) {
    const bool shift_tab = std::any_of(s.frame_keys.begin(), s.frame_keys.end(),
                                       [](const InputKey& k) { return is_tab(k) && k.shift; });
    if (shift_tab)
      focus.request = focus.count - 1;
    else if (std::any_of(s.frame_keys.begin(), s.frame_keys.end(), is_tab))
      focus.request = focus.count + 1;
  }
  // The box picked by last frame's Tab shows the keyboard from the next frame on.
  if (focus.pending && focus.target == focus.count) {
    focus.pending = false;
    focus.owner = id;
  }
  ++focus.count;

  if (!focused) {
    st.click_mode = ClickMode::None;
    st.selection.reset();
    st.click_count = 0;
  }
  if (t - st.last_click_time > 1.5f) st.click_count = 0;

  // A focused box takes every queued input: widgets drawn after it see none.
  bool took_keys = false;
  if (focused) {
    took_keys = !s.frame_keys.empty();
    for (const InputKey& k : s.frame_keys) handle_key(s, st, text, k, *this);
    s.frame_keys.clear();
  }

  const WidgetSkin& skin = s.skin();
  const WidgetStyle& style = skin.edit_box;
  ElementFlags flags = ctx.focused ? FLAG_FOCUSED : 0;
  if (focused) flags |= FLAG_CLICKED;
  parent.painter.draw_element_background(style, rect, flags);

  parent.children.push_back(id);
  const Rect parent_content = content_rect(parent);
  const WidgetContext child = s.begin_window(id, true, parent.id, p, {size.x + 2, size.y + 2}, false, false);
  ToolkitWindow& w = *child.window;

  // The lines reserve their height so the text area scrolls; the width stays fixed, and
  // what runs past the box is clipped.
  const float fs = static_cast<float>(style.font_size);
  const float lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  const Vec2 origin = w.cursor.fit(150, lines * fs, LayoutFree{{2, 2}});
  w.painter.clip_rect(parent_content);
  s.scroll_bar(w, child.focused);
  w.painter.clip_rect(content_rect(w));

  // The characters and one trailing space that marks the end: the end is a position the
  // cursor and the pointer can reach like any character.
  Font& font = *style.font;
  const std::uint16_t size_px = style.font_size;
  const float half = fs / 2;
  const float baseline = fs - (font.ascent(fs) + font.descent(fs)) / 2;
  float x_adv = 2, y_adv = 0;
  bool taken = false;
  const bool pointer_live = hovered && s.left_down && !s.scroll_dragging && s.pointer_over_current && focused;
  // Walked in place: a box drawn every frame allocates nothing for its text.
  const std::uint32_t count = char_count(text);
  std::size_t byte = 0;
  for (std::uint32_t i = 0; i <= count; ++i) {
    char32_t ch = U' ';
    if (i < count) {
      const std::optional<support::Utf8Scalar> scalar = support::decode_utf8_at(text, byte);
      // A byte that starts no sequence is one character, as the editor counts it.
      ch = scalar ? scalar->value : static_cast<unsigned char>(text[byte]);
      byte += scalar ? scalar->length : 1;
    }
    const bool line_break = ch == '\n';
    const char32_t shown = password && i < count && !line_break ? U'*' : ch;
    const float gx = origin.x + x_adv, gy = origin.y + y_adv;

    if (i == st.cursor && focused)
      w.painter.draw_rect_outline({gx, gy + 2, 2, fs - 5}, style.text_color, std::nullopt);
    if (st.selection && st.selection->min() <= i && i < st.selection->max()) {
      const CharacterInfo* cached = font.find_cached(shown, size_px);
      const float width = cached ? cached->advance + 1 : 1;
      w.painter.draw_rect({gx, gy, width, fs - 1}, std::nullopt, style.color_selected);
    }
    float advance = 1.5f;
    if (!line_break) {
      const TextResult r = w.painter.draw_glyph(shown, gx, gy + baseline, style.text_color, font, size_px);
      advance = r.found ? r.advance : 0;
    }

    if (!taken && pointer_live) {
      const Vec2 ptr = s.pointer;
      const bool is_end = i == count;
      const bool below_end = is_end && ptr.y > gy + fs;
      const bool in_band = std::fabs(ptr.y - (gy + half)) < half + 0.1f;
      const bool hit = (in_band && (((is_end || line_break) && ptr.x > gx) ||
                                    (!line_break && std::fabs(ptr.x - gx) < advance / 2) || below_end)) ||
                       below_end;
      if (hit) {
        if (s.clicked)
          st.click(t, text, i);
        else
          st.drag(text, i);
        taken = true;
      }
    }

    if (line_break && multiline) {
      y_adv += fs;
      x_adv = 2;
    } else {
      x_adv += advance;
    }
  }

  if (s.released && !s.scroll_dragging && s.pointer_over_current && focused) {
    st.click_mode = ClickMode::None;
    if (st.selection && st.selection->start == st.selection->end) st.selection.reset();
  }
  s.end_window();
  return focused && took_keys;
}

bool ToolkitState::edit_box(WidgetId id, Vec2 size, std::string& text) {
  EditBox box;
  box.id = id;
  box.size = size;
  box.multiline = true;
  return box.ui(*this, text);
}

}  // namespace framework::toolkit
