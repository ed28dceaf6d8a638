#pragma once
// The edit box's editing core: cursor, selection, the undo and redo history, the line and
// word moves and the mouse selection with double and triple clicks. It knows nothing of
// windows, input or drawing; the edit box hands it the text on every call.
//
// Positions are character indices (Unicode scalar values) into a UTF-8 text: position p
// lies before the p-th character, N (the number of characters) after the last one. A byte
// that starts no well-formed sequence counts as one character, so a malformed text is
// edited byte by byte rather than cut inside a sequence.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/toolkit/style.h"

namespace framework::toolkit {

// The id of a widget's sub-state, derived from the widget's id and a key. The two parts are
// hashed apart and summed, so the result does not depend on which is hashed first.
WidgetId derive_id(WidgetId id, std::string_view key);

// SipHash-1-3 with both keys 0.
std::uint64_t siphash13(std::string_view bytes);

// Character-index helpers over a UTF-8 text.
std::uint32_t char_count(std::string_view text);
// Byte offset of position p; the text's size for p ≥ N.
std::size_t byte_offset(std::string_view text, std::uint32_t p);
// The character at position p, none at or after N.
std::optional<char32_t> char_at(std::string_view text, std::uint32_t p);
// The characters from position a to b (a ≤ b), clamped to the text.
std::string_view char_range(std::string_view text, std::uint32_t a, std::uint32_t b);

// Space, parentheses, the double quote, the semicolon and the line break.
bool is_word_separator(char32_t c);
// Characters from p forward past the word (and the separators after it) to the next word;
// it stops at a line break.
std::uint32_t next_word_offset(std::string_view text, std::uint32_t p);
// Characters back from p to the start of the word before it.
std::uint32_t word_start_offset(std::string_view text, std::uint32_t p);

// One undoable edit. Positions beyond the text as it is now (the caller may change the
// text between frames) leave the text alone and only set the cursor.
class EditCommand {
 public:
  virtual ~EditCommand() = default;
  virtual void apply(std::uint32_t& cursor, std::string& text) const = 0;
  virtual void revert(std::uint32_t& cursor, std::string& text) const = 0;
};

class InsertText final : public EditCommand {
 public:
  InsertText(std::string inserted, std::uint32_t position) : text_(std::move(inserted)), p_(position) {}
  void apply(std::uint32_t& cursor, std::string& text) const override;
  void revert(std::uint32_t& cursor, std::string& text) const override;

 private:
  std::string text_;
  std::uint32_t p_;
};

class DeleteText final : public EditCommand {
 public:
  DeleteText(std::string removed, std::uint32_t start, std::uint32_t end)
      : text_(std::move(removed)), s_(start), e_(end) {}
  void apply(std::uint32_t& cursor, std::string& text) const override;
  void revert(std::uint32_t& cursor, std::string& text) const override;

 private:
  std::string text_;
  std::uint32_t s_, e_;
};

class InsertChar final : public EditCommand {
 public:
  InsertChar(char32_t c, std::uint32_t position) : c_(c), p_(position) {}
  void apply(std::uint32_t& cursor, std::string& text) const override;
  void revert(std::uint32_t& cursor, std::string& text) const override;

 private:
  char32_t c_;
  std::uint32_t p_;
};

class DeleteChar final : public EditCommand {
 public:
  DeleteChar(char32_t c, std::uint32_t position) : c_(c), p_(position) {}
  void apply(std::uint32_t& cursor, std::string& text) const override;
  void revert(std::uint32_t& cursor, std::string& text) const override;

 private:
  char32_t c_;
  std::uint32_t p_;
};

// How a held mouse button extends the selection.
enum class ClickMode : std::uint32_t { None = 0, Chars = 1, Words = 2, Lines = 3 };

// A selection: start is where it began, end the end that moves; either may be larger.
struct Selection {
  std::uint32_t start = 0, end = 0;
  std::uint32_t min() const { return start < end ? start : end; }
  std::uint32_t max() const { return start < end ? end : start; }
  bool operator==(const Selection&) const = default;
};

// One per edit box, kept for the toolkit's life: created empty and never removed, so the
// cursor, history and click data survive frames in which the box is not drawn. The
// history has no limit and edits are never merged.
struct TextEditorState {
  std::vector<std::shared_ptr<const EditCommand>> undo_stack;  // newest last
  std::vector<std::shared_ptr<const EditCommand>> redo_stack;  // newest last
  std::optional<Selection> selection;
  ClickMode click_mode = ClickMode::None;
  Selection anchor;  // what the press that began the drag selected
  std::uint32_t cursor = 0;
  std::uint32_t click_count = 0;
  float last_click_time = 0;
  std::uint32_t drag_position = 0;

  std::uint32_t chars_from_line_start(std::string_view text) const;
  std::uint32_t chars_to_line_end(std::string_view text) const;
  void move_right_in_line(std::string_view text, std::uint32_t n, bool shift);
  // Moves the cursor to v when v lies in the text; extends or drops the selection.
  void move_to(std::string_view text, std::int64_t v, bool shift);
  void move_word_left(std::string_view text, bool shift);
  void move_word_right(std::string_view text, bool shift);

  void insert_char(std::string& text, char32_t c);
  void delete_char(std::string& text);
  void backspace(std::string& text);
  void insert_text(std::string& text, std::string_view pasted);
  void delete_selection(std::string& text);
  void undo(std::string& text);
  void redo(std::string& text);
  std::optional<std::string> selected_text(std::string_view text) const;

  // The press at position p at time t, then each held frame over the box.
  void click(float t, std::string_view text, std::uint32_t p);
  void drag(std::string_view text, std::uint32_t p);

 private:
  void push(std::string& text, std::shared_ptr<const EditCommand> command);
};

}  // namespace framework::toolkit
