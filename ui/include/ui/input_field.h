#pragma once
// The text row of the engine's forms (`Ui::input`): a label, and beside it a box showing
// the value; a tap on the box asks for a new text with the text-input dialog, and the
// answer, which comes back through the shared input slot in a later frame, replaces the
// value. The row keeps no state: the value is the caller's, the press state the text
// button's (under the row's id) and the pending request the input slot's.

#include <string>
#include <string_view>

namespace ui {

struct InputParams {
  bool* changed = nullptr;  // set on the frame an answer replaces the value; never reset here
  float width = 0;          // of the value box
  bool password = false;    // show the value masked and ask for it masked
};

// "input#" followed by the label: the key of the row's press state and of its requests.
std::string input_id(std::string_view label);
// What the box shows: one "*" per character of the whole value when masked (a byte that
// starts no well-formed sequence counts as one), else the value's first line without its
// line ending.
std::string input_shown_text(std::string_view value, bool password);

}  // namespace ui
