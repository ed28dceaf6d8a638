// The edit box's editing core: ids, word and line moves, the edit history and the mouse
// selection.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/toolkit/widgets/editbox/text_editor.h"

using namespace framework::toolkit;

namespace {
Selection sel(std::uint32_t a, std::uint32_t b) { return {a, b}; }
}  // namespace

TEST(TextEditorIds, HashAndDerivedIdsMatchKnownValues) {
  // SipHash-1-3 with zero keys; the tail lengths cover a partial block, a full block with an
  // empty tail, a non-ASCII byte and a seven-byte tail.
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  };
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += static_cast<char>(i);
  for (const Case& c : {Case{"a", 0x407448d2b89b1813ULL}, Case{"abcdefgh", 0x3f7b849c0b8e35eaULL},
                        Case{"cursor\xff", 0xff541f164942fb61ULL}, Case{fifteen, 0xf30eb725bb91c9eaULL}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(siphash13(c.bytes), c.hash);
  }
  // The last one carries the 128-bit sum into its high half.
  EXPECT_EQ(derive_id(1, "cursor"), 0x10a908639851eea0ULL);
  EXPECT_EQ(derive_id(42, "combobox_state"), 0xc3708bec0622ccd7ULL);
  EXPECT_EQ(derive_id(0xffffffffffffffffULL, "editbox"), 0x67d7733b8561a543ULL);
}

TEST(TextEditorWords, WordOffsetsStopAtSeparatorsAndLineBreaks) {
  struct Case {
    const char* text;
    std::uint32_t p;
    std::uint32_t next, start;
  };
  for (const Case& c : {
           Case{"abc def", 0, 4, 0},  // the word and the space after it
           Case{"abc def", 3, 1, 3},  // from the space to the next word
           Case{"abc def", 5, 2, 1},  // to the end
           Case{"ab\n", 0, 2, 0},     // a line break ends the walk before any separator
           Case{"a (\"b\";c", 1, 3, 1},
           Case{"abc def", 7, 0, 3},
           Case{"", 0, 0, 0},
       }) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.p));
    EXPECT_EQ(next_word_offset(c.text, c.p), c.next);
    EXPECT_EQ(word_start_offset(c.text, c.p), c.start);
  }
}

TEST(TextEditorLines, LineOffsetsAndMovesWithinALine) {
  const std::string text = "ab\ncde\n";
  TextEditorState s;
  s.cursor = 5;  // between d and e
  EXPECT_EQ(s.chars_from_line_start(text), 2u);
  EXPECT_EQ(s.chars_to_line_end(text), 1u);
  s.cursor = 8;  // past the end
  EXPECT_EQ(s.chars_to_line_end(text), 0u);

  // Moving right stops at the line break and selects what it passed with shift.
  s.cursor = 3;
  s.move_right_in_line(text, 10, true);
  EXPECT_EQ(s.cursor, 6u);
  EXPECT_EQ(s.selection, sel(3, 6));
  s.move_right_in_line(text, 1, false);
  EXPECT_EQ(s.cursor, 6u);
  EXPECT_EQ(s.selection, sel(3, 6));  // nothing moved, nothing dropped
  s.cursor = 0;
  s.move_right_in_line(text, 1, false);
  EXPECT_FALSE(s.selection);

  // Word moves: nothing at 0 or 1 to the left; to the next word's start to the right.
  const std::string words = "abc def";
  TextEditorState w;
  for (std::uint32_t at : {0u, 1u}) {
    w.cursor = at;
    w.selection = sel(0, 1);
    w.move_word_left(words, false);
    EXPECT_EQ(w.cursor, at);
    EXPECT_EQ(w.selection, sel(0, 1));
  }
  w.cursor = 0;
  w.move_word_right(words, false);
  EXPECT_EQ(w.cursor, 4u);
  w.cursor = 3;
  w.move_word_right(words, true);
  EXPECT_EQ(w.cursor, 7u);
  EXPECT_EQ(w.selection, sel(3, 7));
  w.move_word_left(words, false);
  EXPECT_EQ(w.cursor, 4u);
  EXPECT_FALSE(w.selection);
}

TEST(TextEditorHistory, EditsUndoAndRedoInCharacters) {
  std::string text = "x";
  TextEditorState s;
  s.cursor = 1;
  s.insert_char(text, U'é');  // two bytes, one position
  EXPECT_EQ(s.cursor, 2u);
  s.insert_char(text, U'y');
  EXPECT_EQ(text, "xéy");
  s.undo(text);
  s.undo(text);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(s.cursor, 1u);
  s.undo(text);  // nothing left to undo
  EXPECT_EQ(text, "x");
  s.redo(text);
  s.redo(text);
  EXPECT_EQ(text, "xéy");
  EXPECT_EQ(s.cursor, 3u);

  // Reverting a deleted character leaves the cursor right of it.
  s.cursor = 1;
  s.delete_char(text);
  EXPECT_EQ(text, "xy");
  s.undo(text);
  EXPECT_EQ(text, "xéy");
  EXPECT_EQ(s.cursor, 2u);

  // A selection made backwards is removed and restored; a new edit drops the redo history.
  s.selection = sel(3, 1);
  s.delete_selection(text);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(s.cursor, 1u);
  EXPECT_FALSE(s.selection);
  s.undo(text);
  EXPECT_EQ(text, "xéy");
  ASSERT_EQ(s.redo_stack.size(), 1u);
  s.delete_selection(text);  // nothing selected
  EXPECT_TRUE(s.redo_stack.empty());
  EXPECT_EQ(text, "xéy");

  s.cursor = 1;
  s.selection = sel(0, 3);
  s.insert_text(text, "\nÿz");  // pasted as one step; the selection is dropped, not removed
  EXPECT_EQ(text, "x\nÿzéy");
  EXPECT_EQ(s.cursor, 4u);
  EXPECT_FALSE(s.selection);
  s.undo(text);
  EXPECT_EQ(text, "xéy");
  EXPECT_EQ(s.cursor, 1u);

  s.cursor = 0;
  s.backspace(text);  // nothing before the start
  EXPECT_EQ(text, "xéy");
  s.cursor = 2;
  s.backspace(text);
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(s.cursor, 1u);
}

TEST(TextEditorHistory, CommandsBeyondAChangedTextOnlySetTheCursor) {
  std::string text = "abcdef";
  TextEditorState s;
  s.cursor = 6;
  s.insert_char(text, 'g');
  s.selection = sel(2, 5);
  s.delete_selection(text);
  EXPECT_EQ(text, "abfg");
  text = "a";    // the caller replaced the text between frames
  s.undo(text);  // the removed range would go in at 2: beyond the text
  EXPECT_EQ(text, "a");
  EXPECT_EQ(s.cursor, 2u);
  s.undo(text);  // the inserted g lies at 6
  EXPECT_EQ(text, "a");
  EXPECT_EQ(s.cursor, 6u);
  s.redo(text);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(s.cursor, 7u);
}

TEST(TextEditorMouse, RepeatedPressesSelectWordLineThenNothing) {
  const std::string text = "abc def";
  TextEditorState s;
  float t = 1.0f;
  // A press on the second letter, held for a frame, then released (the edit box ends the
  // character mode on the release).
  auto press_hold_release = [&](std::uint32_t p) {
    s.click(t, text, p);
    s.drag(text, p);
    s.click_mode = ClickMode::None;
    t += 0.1f;
  };
  press_hold_release(1);
  EXPECT_EQ(s.selection, sel(1, 1));
  EXPECT_EQ(s.cursor, 1u);
  press_hold_release(1);
  EXPECT_EQ(s.selection, sel(0, 4));
  press_hold_release(1);
  EXPECT_EQ(s.selection, sel(0, 7));
  press_hold_release(1);
  EXPECT_FALSE(s.selection);

  // Elsewhere, or too late, starts a character selection again.
  press_hold_release(5);
  EXPECT_EQ(s.selection, sel(5, 5));
  t += 0.6f;
  press_hold_release(5);
  EXPECT_EQ(s.selection, sel(5, 5));
  EXPECT_EQ(s.click_count, 0u);
}

TEST(TextEditorMouse, DraggingExtendsByTheModeOfThePress) {
  const std::string text = "ab cd ef\ngh ij";
  TextEditorState s;
  // Characters: from the press to the pointer.
  s.click(0, text, 4);
  s.drag(text, 4);
  s.drag(text, 1);
  EXPECT_EQ(s.selection, sel(4, 1));
  EXPECT_EQ(s.cursor, 1u);
  s.click_mode = ClickMode::None;

  // Words: a double click on "cd", then left to "ab" and right to "ef".
  TextEditorState w;
  w.click(0, text, 4);
  w.drag(text, 4);
  w.click_mode = ClickMode::None;
  w.click(0.2f, text, 4);
  EXPECT_EQ(w.selection, sel(3, 6));
  w.drag(text, 1);
  EXPECT_EQ(w.selection, sel(0, 6));
  EXPECT_EQ(w.cursor, 0u);
  w.drag(text, 7);
  EXPECT_EQ(w.selection, sel(3, 8));
  EXPECT_EQ(w.cursor, 8u);
  w.drag(text, 4);
  EXPECT_EQ(w.selection, sel(3, 6));
  EXPECT_EQ(w.cursor, 6u);

  // Lines: a triple click on the first line, then down into the second.
  TextEditorState l;
  l.click(0, text, 1);
  l.drag(text, 1);
  l.click_mode = ClickMode::None;
  l.click(0.1f, text, 1);
  l.click(0.2f, text, 1);
  EXPECT_EQ(l.selection, sel(0, 8));
  EXPECT_EQ(l.click_mode, ClickMode::Lines);
  l.drag(text, 10);
  EXPECT_EQ(l.selection, sel(0, 14));
  EXPECT_EQ(l.cursor, 14u);

  // A press while a mode is still on (its release went unseen) only places the cursor.
  l.click(5.0f, text, 12);
  EXPECT_EQ(l.click_mode, ClickMode::None);
  EXPECT_FALSE(l.selection);
  EXPECT_EQ(l.cursor, 12u);
}
