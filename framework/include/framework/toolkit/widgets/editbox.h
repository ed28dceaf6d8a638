#pragma once
// The toolkit's text input and the widgets built on it. The edit box is a framed box over a
// caller-owned text; its text area is a child window of the window it sits in, so a long
// multi-line text scrolls inside the box. The number slider and the labelled input field
// draw an edit box each frame.

#include <optional>
#include <string>
#include <string_view>

#include "framework/math.h"
#include "framework/toolkit/root.h"
#include "framework/toolkit/widgets/editbox/text_editor.h"

namespace framework::toolkit {

// Accepts a character typed or pasted into a box.
using CharFilter = bool (*)(char32_t);

// Digits, the minus sign and the decimal point.
bool number_filter(char32_t c);

// Built by the caller each frame. Its editor state lives under derive_id(id, "cursor").
struct EditBox {
  WidgetId id = 0;
  Vec2 size;
  CharFilter filter = nullptr;
  std::optional<Vec2> position;  // absolute; the layout places the box without one
  bool multiline = false;
  bool select_all = false;  // the whole text is selected at the start of every frame
  bool password = false;    // characters drawn as "*", line breaks excepted

  // Draws the box in the current window and handles this frame's input on `text`. True when
  // the box had the keyboard and at least one input was queued this frame.
  bool ui(ToolkitState& state, std::string& text) const;
};

// A float edited by typing into a small edit box or by dragging a marker along a bar. Its
// text lives in the state store under the id.
struct NumberSlider {
  WidgetId id = 0;
  std::string_view label;
  float min = 0, max = 1;

  void ui(ToolkitState& state, float& value) const;
};

// An edit box over a caller's text with its label on the right; it keeps its editor state
// under the field's own id.
struct InputField {
  WidgetId id = 0;
  std::string_view label;  // empty: none
  float ratio = 0.5f;      // share of the row up to the label
  std::optional<Vec2> size;
  std::optional<Vec2> position;
  bool password = false;
  bool numbers_only = false;

  void ui(ToolkitState& state, std::string& text) const;
};

}  // namespace framework::toolkit
