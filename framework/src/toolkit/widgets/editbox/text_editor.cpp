// The edit box's editing core.

#include "framework/toolkit/widgets/editbox/text_editor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "support/utf8.h"

namespace framework::toolkit {

// ---- Ids ------------------------------------------------------------------------------------

namespace {
// The "13" in siphash13 is one round per input word and three at the end. Additions wrap modulo
// 2^64 as the algorithm needs.
struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  // The word goes into v3 before the round and into v0 after it. Both steps belong to SipHash, and
  // dropping either one changes every hash.
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Builds the number byte by byte, so the result doesn't depend on the host's byte order. n must be
// at most 8, as a larger shift is undefined; n of 0 gives 0. Bytes 01 02 give 0x0201.
std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t{p[i]} << (8 * i);
  return m;
}

void put_le(char* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::uint64_t siphash13(std::string_view bytes) {
  // Keys 0 and 0 leave the initial constants as they are.
  SipState s;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) s.compress(load_le(p + i, 8));
  // The 0 to 7 bytes left over fill the low end and the length modulo 256 takes the top byte, so
  // the two never overlap. Nine bytes leave one: it sits in the low byte with 9 at the top. This
  // word is hashed even when nothing is left over.
  const std::uint64_t last = load_le(p + i, n - i) | (std::uint64_t{n & 0xFF} << 56);
  s.compress(last);
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Hashes the id and the key separately, adds the two hashes as a 128-bit sum and hashes that. The
// same id and key give the same result each frame, which is how a widget finds its stored state
// again.
WidgetId derive_id(WidgetId id, std::string_view key) {
  // Widgets derive their ids every frame, so the bytes are put together on the stack.
  char bytes[16];
  put_le(bytes, id);
  const std::uint64_t p = siphash13({bytes, 8});
  // The key and a closing 0xFF byte.
  std::uint64_t q;
  std::array<char, 64> local;
  // The strict comparison leaves room for the closing byte: a 63-byte key just fills the array, a
  // 64-byte one goes to the heap. Both branches hash the same byte layout.
  if (key.size() < local.size()) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!key.empty()) std::memcpy(local.data(), key.data(), key.size());
    local[key.size()] = '\xFF';
    q = siphash13({local.data(), key.size() + 1});
  } else {
    std::string keyed(key);
    keyed += '\xFF';
    q = siphash13(keyed);
  }
  const std::uint64_t low = p + q;
  // An unsigned sum is smaller than its operand exactly when it wrapped, so this is the carry: p =
  // 2^64 - 1 and q = 2 give low 1, high 1.
  const std::uint64_t high = low < p ? 1 : 0;
  put_le(bytes, low);
  put_le(bytes + 8, high);
  return siphash13({bytes, 16});
}

// ---- Positions ------------------------------------------------------------------------------

namespace {
// Bytes of the character starting at byte i; a malformed byte counts alone.
std::size_t char_length(std::string_view text, std::size_t i) {
  const auto s = support::decode_utf8_at(text, i);
  return s ? s->length : 1;
}
char32_t char_value(std::string_view text, std::size_t i) {
  const auto s = support::decode_utf8_at(text, i);
  return s ? s->value : static_cast<unsigned char>(text[i]);
}
std::string utf8_of(char32_t c) {
  std::string out;
  support::append_utf8(out, c);
  return out;
}
}  // namespace

// Cursor, selection and command positions count characters, not bytes: "aé" is three bytes but two
// positions. The walk must step exactly like byte_offset, or positions and bytes drift apart.
std::uint32_t char_count(std::string_view text) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++n;
  return n;
}

// Walks from the start, so the cost grows with p. A position past the end gives text.size().
std::size_t byte_offset(std::string_view text, std::uint32_t p) {
  std::size_t i = 0;
  for (std::uint32_t k = 0; k < p && i < text.size(); ++k) i += char_length(text, i);
  return i;
}

std::optional<char32_t> char_at(std::string_view text, std::uint32_t p) {
  const std::size_t i = byte_offset(text, p);
  if (i >= text.size()) return std::nullopt;
  return char_value(text, i);
}

// Needs a <= b, otherwise the length wraps around. The result points into text and must be copied
// before text is changed.
std::string_view char_range(std::string_view text, std::uint32_t a, std::uint32_t b) {
  const std::size_t from = byte_offset(text, a);
  const std::size_t to = byte_offset(text, b);
  return text.substr(from, to - from);
}

// Other characters, such as tabs, commas and full stops, count as part of a word, so "a,b" is one
// word.
bool is_word_separator(char32_t c) {
  return c == ' ' || c == '(' || c == ')' || c == '"' || c == ';' || c == '\n';
}

// Distance from p to the start of the next word, or to the line break or text end if that comes
// first. In "foo bar" from 0 it passes "foo" and the space and returns 4.
std::uint32_t next_word_offset(std::string_view text, std::uint32_t p) {
  const std::uint32_t n = char_count(text);
  if (p >= n) return 0;
  std::uint32_t passed = 0;
  bool met_separator = false;
  for (std::size_t i = byte_offset(text, p); i < text.size(); i += char_length(text, i)) {
    const char32_t c = char_value(text, i);
    if (c == '\n') return passed;
    if (is_word_separator(c))
      met_separator = true;
    else if (met_separator)
      return passed;
    ++passed;
  }
  return n - p;
}

// Counts back from p to the nearest separator. In "foo bar", p = 6 gives 2, so the word starts at
// 4; right after a separator it gives 0.
std::uint32_t word_start_offset(std::string_view text, std::uint32_t p) {
  if (p == 0) return 0;
  const std::vector<char32_t> chars = support::decode_utf8(char_range(text, 0, p));
  std::uint32_t counted = 0;
  for (auto it = chars.rbegin(); it != chars.rend() && !is_word_separator(*it); ++it) ++counted;
  return counted;
}

// ---- Edit commands --------------------------------------------------------------------------

namespace {
void insert_at(std::string& text, std::uint32_t p, std::string_view what) {
  text.insert(byte_offset(text, p), what);
}
void remove_range(std::string& text, std::uint32_t a, std::uint32_t b) {
  const std::size_t from = byte_offset(text, a);
  text.erase(from, byte_offset(text, b) - from);
}
}  // namespace

// The caller may have shortened the text since the command was recorded, so the insertion is
// skipped when p_ no longer exists. The cursor is set regardless, and EditBox::ui clamps it on its
// next call.
void InsertText::apply(std::uint32_t& cursor, std::string& text) const {
  cursor = p_ + char_count(text_);
  if (p_ <= char_count(text)) insert_at(text, p_, text_);
}
void InsertText::revert(std::uint32_t& cursor, std::string& text) const {
  cursor = p_;
  const std::uint32_t n = char_count(text);
  // The end is cut to the current length: three characters inserted at 2 in a text that now has
  // four remove only 2 to 4.
  if (p_ < n) remove_range(text, p_, std::min(n, p_ + char_count(text_)));
}

void DeleteText::apply(std::uint32_t& cursor, std::string& text) const {
  // A selection made backwards has its start after its end, so the bounds are sorted here.
  const std::uint32_t lo = std::min(s_, e_), hi = std::max(s_, e_);
  cursor = lo;
  if (hi <= char_count(text)) remove_range(text, lo, hi);
}
void DeleteText::revert(std::uint32_t& cursor, std::string& text) const {
  const std::uint32_t lo = std::min(s_, e_);
  cursor = lo;
  if (lo <= char_count(text)) insert_at(text, lo, text_);
}

void InsertChar::apply(std::uint32_t& cursor, std::string& text) const {
  cursor = p_ + 1;
  if (p_ <= char_count(text)) insert_at(text, p_, utf8_of(c_));
}
void InsertChar::revert(std::uint32_t& cursor, std::string& text) const {
  cursor = p_;
  if (p_ < char_count(text)) remove_range(text, p_, p_ + 1);
}

void DeleteChar::apply(std::uint32_t& cursor, std::string& text) const {
  cursor = p_;
  if (p_ < char_count(text)) remove_range(text, p_, p_ + 1);
}
void DeleteChar::revert(std::uint32_t& cursor, std::string& text) const {
  // Puts the cursor after the restored character. Backspace at 2 records position 1, so undoing it
  // returns the cursor to 2.
  cursor = p_ + 1;
  if (p_ <= char_count(text)) insert_at(text, p_, utf8_of(c_));
}

// ---- Navigation -----------------------------------------------------------------------------

std::uint32_t TextEditorState::chars_from_line_start(std::string_view text) const {
  // This is the column that Up and Down try to keep. In "ab\ncd", cursor 4 gives 1 and cursor 3
  // gives 0.
  const std::vector<char32_t> before = support::decode_utf8(char_range(text, 0, cursor));
  std::uint32_t counted = 0;
  for (auto it = before.rbegin(); it != before.rend() && *it != '\n'; ++it) ++counted;
  return counted;
}

std::uint32_t TextEditorState::chars_to_line_end(std::string_view text) const {
  std::uint32_t counted = 0;
  for (std::size_t i = byte_offset(text, cursor); i < text.size(); i += char_length(text, i)) {
    if (char_value(text, i) == '\n') break;
    ++counted;
  }
  return counted;
}

// Down calls this from the start of the next line with the old column. It stops at a line break or
// the text end, so column 3 on a two-character line lands at that line's end.
void TextEditorState::move_right_in_line(std::string_view text, std::uint32_t n, bool shift) {
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::optional<char32_t> c = char_at(text, cursor);
    if (!c || *c == '\n') return;
    const std::uint32_t old = cursor++;
    if (!shift)
      selection.reset();
    else if (!selection)
      selection = Selection{old, cursor};
    else
      selection->end = cursor;
  }
}

// v is signed so callers can pass cursor - 1 at position 0. A target outside the text leaves the
// cursor in place, but the selection is still updated: Left at 0 without Shift clears it. With
// Shift, start stays fixed and end follows the cursor.
void TextEditorState::move_to(std::string_view text, std::int64_t v, bool shift) {
  const std::uint32_t old = cursor;
  if (v >= 0 && v <= std::int64_t{char_count(text)}) cursor = static_cast<std::uint32_t>(v);
  if (!shift)
    selection.reset();
  else if (!selection)
    selection = Selection{old, cursor};
  else
    selection->end = cursor;
}

void TextEditorState::move_word_left(std::string_view text, bool shift) {
  if (cursor < 2) return;
  // Starting one character back steps over a separator just before the cursor: in "foo bar", 4
  // goes to 0, and 7 goes to 4.
  move_to(text, std::int64_t{cursor} - 1 - word_start_offset(text, cursor - 1), shift);
}

void TextEditorState::move_word_right(std::string_view text, bool shift) {
  // The extra step gets the cursor past a line break, where next_word_offset returns 0. At the
  // text end the target is one too far and move_to refuses it.
  move_to(text, std::int64_t{cursor} + 1 + next_word_offset(text, cursor + 1), shift);
}

// ---- Edits ----------------------------------------------------------------------------------

void TextEditorState::push(std::string& text, std::shared_ptr<const EditCommand> command) {
  // Applying comes first because the next line moves the pointer away. The command also sets the
  // cursor.
  command->apply(cursor, text);
  undo_stack.push_back(std::move(command));
}

void TextEditorState::insert_char(std::string& text, char32_t c) {
  // The undone commands hold positions that fit the text before this edit, so they can't be
  // replayed after it.
  redo_stack.clear();
  selection.reset();
  push(text, std::make_shared<InsertChar>(c, cursor));
}

void TextEditorState::delete_char(std::string& text) {
  redo_stack.clear();
  // The character is saved in the command so that undo can restore it. At the text end no command
  // is recorded.
  if (const std::optional<char32_t> c = char_at(text, cursor))
    push(text, std::make_shared<DeleteChar>(*c, cursor));
}

void TextEditorState::backspace(std::string& text) {
  if (cursor == 0) return;
  --cursor;
  delete_char(text);
}

void TextEditorState::insert_text(std::string& text, std::string_view pasted) {
  redo_stack.clear();
  selection.reset();
  push(text, std::make_shared<InsertText>(std::string(pasted), cursor));
}

void TextEditorState::delete_selection(std::string& text) {
  redo_stack.clear();
  if (selection) {
    // Copied out before the command erases the range, since char_range only views the text.
    std::string removed(char_range(text, selection->min(), selection->max()));
    push(text, std::make_shared<DeleteText>(std::move(removed), selection->start, selection->end));
  }
  selection.reset();
}

void TextEditorState::undo(std::string& text) {
  if (undo_stack.empty()) return;
  // Moving the command between the stacks keeps their order: the last one undone is the first one
  // redone.
  auto command = std::move(undo_stack.back());
  undo_stack.pop_back();
  command->revert(cursor, text);
  redo_stack.push_back(std::move(command));
}

void TextEditorState::redo(std::string& text) {
  if (redo_stack.empty()) return;
  auto command = std::move(redo_stack.back());
  redo_stack.pop_back();
  command->apply(cursor, text);
  undo_stack.push_back(std::move(command));
}

std::optional<std::string> TextEditorState::selected_text(std::string_view text) const {
  if (!selection) return std::nullopt;
  return std::string(char_range(text, selection->min(), selection->max()));
}

// ---- Mouse selection ------------------------------------------------------------------------

void TextEditorState::click(float t, std::string_view text, std::uint32_t p) {
  // drag_position and cursor come from drag, which runs in later frames while the button is held.
  // A repeated press therefore works from the position the previous one left behind.
  if (p == drag_position && t - last_click_time < 0.5f) {
    ++click_count;
    // Quick presses cycle: the second selects a word, the third a line, the fourth clears, and the
    // fifth selects a word again.
    switch (click_count % 3) {
      case 1: {
        const std::uint32_t s = cursor - word_start_offset(text, cursor);
        // The span runs to the next word, so it includes the space between: in "foo bar", a cursor
        // at 1 selects 0 to 4.
        const std::uint32_t e = cursor + next_word_offset(text, cursor);
        selection = anchor = Selection{s, e};
        click_mode = ClickMode::Words;
        break;
      }
      case 2: {
        const std::uint32_t s = cursor - chars_from_line_start(text);
        const std::uint32_t e = cursor + chars_to_line_end(text);
        selection = anchor = Selection{s, e};
        click_mode = ClickMode::Lines;
        break;
      }
      default:
        selection.reset();
        click_mode = ClickMode::None;
    }
  } else {
    click_count = 0;
    if (click_mode != ClickMode::None) {
      // The previous press's release was not seen: this press only places the cursor.
      click_mode = ClickMode::None;
      selection.reset();
      cursor = p;
    } else {
      click_mode = ClickMode::Chars;
      // Only the start is needed, as dragging by characters supplies the other end. The empty
      // selection is dropped on release if it never grew.
      anchor.start = p;
      selection = Selection{p, p};
    }
  }
  last_click_time = t;
}

void TextEditorState::drag(std::string_view text, std::uint32_t p) {
  // Set before the switch because the line measurements below start from the cursor.
  cursor = p;
  if (p != drag_position) click_count = 0;
  switch (click_mode) {
    case ClickMode::Chars:
      selection = Selection{anchor.start, p};
      break;
    case ClickMode::Words:
      // The word first picked stays selected whichever way the pointer goes. In "foo bar baz" with
      // anchor 4 to 8, dragging to 1 selects 0 to 8 and dragging to 9 selects 4 to 11.
      if (p < anchor.start) {
        const std::uint32_t s = p - word_start_offset(text, p);
        selection = Selection{s, anchor.end};
        cursor = s;
      } else if (p > anchor.end) {
        const std::uint32_t e = p + next_word_offset(text, p);
        selection = Selection{anchor.start, e};
        cursor = e;
      } else {
        selection = anchor;
        cursor = anchor.end;
      }
      break;
    case ClickMode::Lines:
      if (p < anchor.start) {
        // Both ends are measured from the cursor, which is p here.
        selection = Selection{p - chars_from_line_start(text), anchor.end};
        cursor = p + chars_to_line_end(text);
      } else if (p > anchor.end) {
        // In "ab\ncd\nef" with anchor 3 to 5, dragging to 7 selects 3 to 8.
        const std::uint32_t e = p + chars_to_line_end(text);
        selection = Selection{anchor.start, e};
        cursor = e;
      } else {
        selection = anchor;
        cursor = anchor.end;
      }
      break;
    case ClickMode::None:
      break;
  }
  // Stored last, since the comparison at the top needs the previous position.
  drag_position = p;
}

}  // namespace framework::toolkit
