// The edit box: keyboard focus and Tab cycling, the key bindings, the drawing of the text
// with its cursor and selection, and the pointer's selection.

#include <gmock/gmock.h>

#include "framework/toolkit/widgets/editbox.h"
#include "toolkit_fixture.h"

using namespace tktest;

namespace {

InputKey key(ToolkitKey k, bool shift = false, bool ctrl = false) { return {k, shift, ctrl}; }
InputKey ctrl(ToolkitKey k) { return {k, false, true}; }
// A character shares InputKey with the named keys, so one list can mix typing and commands in the
// order they arrive.
InputKey typed(char32_t c) { return {c, false, false}; }

// Also the id of the child window the box draws into, hence the windows.at(BOX) lookups below.
constexpr WidgetId BOX = 7;

// Setting a position places the box freely, so the tests can press at fixed coordinates without
// depending on the layout.
EditBox box_at(Vec2 position, Vec2 size = {200, 60}, WidgetId id = BOX) {
  EditBox b;
  b.id = id;
  b.size = size;
  b.position = position;
  return b;
}

// Creates the state if the box has none yet, so a test can set the cursor or the selection before
// the first draw. The tests ask for it anew after a frame instead of keeping the reference.
TextEditorState& editor(ToolkitState& s, WidgetId id = BOX) {
  return s.state_store.get_or_default<TextEditorState>(derive_id(id, "cursor"));
}

// Returns copies, so the result stays valid after the window's command list changes.
std::vector<cmd::Glyph> glyphs(const ToolkitWindow& w) {
  std::vector<cmd::Glyph> out;
  for (const PaintCommand& c : w.painter.commands())
    if (const auto* g = std::get_if<cmd::Glyph>(&c)) out.push_back(*g);
  return out;
}

// The outlined rectangles without a fill: the cursor.
std::vector<Rect> cursors(const ToolkitWindow& w) {
  std::vector<Rect> out;
  for (const PaintCommand& c : w.painter.commands())
    if (const auto* r = std::get_if<cmd::Rectangle>(&c); r && r->outline && !r->fill) out.push_back(r->rect);
  return out;
}

}  // namespace

class EditBoxTest : public ToolkitTest {
 protected:
  // The pointer is known to be over the root window only after a first frame.
  void SetUp() override {
    ToolkitTest::SetUp();
    frame();
  }
  // One frame in which the focused box handles `keys` over `text`.
  bool keys_frame(std::string& text, const std::vector<InputKey>& keys, EditBox box = box_at({10, 10})) {
    // Focus is given before the frame starts, so the box already owns the keyboard when it runs.
    ui->edit_focus.owner = box.id;
    bool result = false;
    frame([&](ToolkitState& s) {
      // Set inside the frame, right before the box runs, so the box finds exactly these keys in
      // the queue.
      s.frame_keys = keys;
      result = box.ui(s, text);
    });
    return result;
  }
  // Metrics are read from the glyph cache, so a glyph that hasn't been drawn yet has to be cached
  // first; some tests ask for a width before their first draw.
  float advance(char32_t c) {
    const WidgetStyle& style = ui->default_skin.edit_box;
    if (!style.font->has_cached(c, style.font_size)) style.font->cache_glyph(c, style.font_size);
    return style.font->character(c, style.font_size).advance;
  }
  float font_size() const { return ui->default_skin.edit_box.font_size; }
};

TEST_F(EditBoxTest, KeysMoveEditAndUndo) {
  // Positions count characters from the start of the text, line breaks included. A selection holds
  // where it began and then where it has got to, so it may run backwards: two shift+left from 3
  // give {3, 1}.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t cursor;
    std::optional<Selection> selection;
    std::vector<InputKey> keys;
    std::string text_after;
    std::uint32_t cursor_after;
    std::optional<Selection> selection_after;
    // Defaults to false, so most cases leave it out. Up, Down, Home and End still go by the line
    // breaks in the text when it is false.
    bool multiline = false;
  };
  const ToolkitKey Up = ToolkitKey::Up, Down = ToolkitKey::Down, Left = ToolkitKey::Left,
                   Right = ToolkitKey::Right;
  // In "abc\nde" the second line starts at 4, so Down from column 2 goes to 4 + 2 = 6. In "ab\n"
  // Down from 0 stops at 2, before the line break, and not at 3. Delete at 1 in "abc" takes the b;
  // undoing it puts the b back with the cursor behind it, at 2.
  const std::vector<Case> cases = {
      {"down stops before an empty last line", "ab\n", 0, {}, {key(Down)}, "ab\n", 2, {}},
      {"up from the empty last line goes to the start", "ab\n", 3, {}, {key(Up)}, "ab\n", 0, {}},
      {"up keeps the column", "abc\nd", 5, {}, {key(Up)}, "abc\nd", 1, {}},
      {"down keeps the column within a shorter line", "abc\nde", 2, {}, {key(Down)}, "abc\nde", 6, {}},
      {"shift+down selects", "abc\nde", 1, {}, {key(Down, true)}, "abc\nde", 5, Selection{1, 5}},
      {"ctrl+left at 1 does nothing",
       "abc def",
       1,
       Selection{0, 1},
       {ctrl(Left)},
       "abc def",
       1,
       Selection{0, 1}},
      {"ctrl+left at 0 does nothing", "abc def", 0, {}, {ctrl(Left)}, "abc def", 0, {}},
      {"ctrl+left to the word before", "abc def", 6, {}, {ctrl(Left)}, "abc def", 4, {}},
      {"ctrl+right to the next word", "abc def", 0, {}, {ctrl(Right)}, "abc def", 4, {}},
      {"ctrl+right from the space to the end", "abc def", 3, {}, {ctrl(Right)}, "abc def", 7, {}},
      {"right stops at the end and drops the selection", "ab", 2, Selection{0, 2}, {key(Right)}, "ab", 2, {}},
      {"shift+left then left", "abc", 3, {}, {key(Left, true), key(Left, true)}, "abc", 1, Selection{3, 1}},
      {"home and end stay in the line", "ab\ncde", 4, {}, {key(ToolkitKey::Home)}, "ab\ncde", 3, {}},
      {"end", "ab\ncde\nf", 4, {}, {key(ToolkitKey::End)}, "ab\ncde\nf", 6, {}},
      {"backspace", "abc", 2, {}, {key(ToolkitKey::Backspace)}, "ac", 1, {}},
      {"backspace at the start", "abc", 0, {}, {key(ToolkitKey::Backspace)}, "abc", 0, {}},
      {"backspace removes the selection",
       "abcd",
       3,
       Selection{3, 1},
       {key(ToolkitKey::Backspace)},
       "ad",
       1,
       {}},
      {"delete at the end", "ab", 2, {}, {key(ToolkitKey::Delete)}, "ab", 2, {}},
      {"delete", "ab", 0, {}, {key(ToolkitKey::Delete)}, "b", 0, {}},
      {"enter in a single-line box", "ab", 1, {}, {key(ToolkitKey::Enter)}, "ab", 1, {}},
      {"enter in a multi-line box keeps the selected text",
       "ab",
       1,
       Selection{0, 2},
       {key(ToolkitKey::Enter)},
       "a\nb",
       2,
       {},
       true},
      {"ctrl+a selects all, the cursor stays",
       "abc",
       1,
       {},
       {ctrl(ToolkitKey::A)},
       "abc",
       1,
       Selection{0, 3}},
      {"letters without ctrl are no commands",
       "abc",
       1,
       Selection{0, 3},
       {key(ToolkitKey::X)},
       "abc",
       1,
       Selection{0, 3}},
      {"typed characters replace the selection",
       "abc",
       0,
       Selection{0, 2},
       {typed('x'), typed('y')},
       "xyc",
       2,
       {}},
      {"non-ASCII, carriage returns and line breaks are not typed",
       "a",
       1,
       {},
       {typed(U'é'), typed('\r'), typed('\n')},
       "a",
       1,
       {}},
      {"typing twice then undoing twice",
       "a",
       1,
       {},
       {typed('b'), typed('c'), ctrl(ToolkitKey::Z), ctrl(ToolkitKey::Z)},
       "a",
       1,
       {}},
      {"and redoing twice",
       "a",
       1,
       {},
       {typed('b'), typed('c'), ctrl(ToolkitKey::Z), ctrl(ToolkitKey::Z), ctrl(ToolkitKey::Y),
        ctrl(ToolkitKey::Y)},
       "abc",
       3,
       {}},
      {"undoing a delete puts the cursor right of the character",
       "abc",
       1,
       {},
       {key(ToolkitKey::Delete), ctrl(ToolkitKey::Z)},
       "abc",
       2,
       {}},
      {"ctrl+x removes the selection", "abc", 0, Selection{1, 3}, {ctrl(ToolkitKey::X)}, "a", 1, {}},
      // What an X keyboard types for Ctrl+C, Ctrl+X, Ctrl+Backspace and Escape when Ctrl was let
      // go in the same frame: keys, not text.
      {"control characters are not typed",
       "ab",
       1,
       Selection{0, 1},
       {typed(0x03), typed(0x18), typed(0x7f), typed(0x1b), typed('\t')},
       "ab",
       1,
       Selection{0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with the fixture's setup, so the history and selection of the case before
    // don't leak in.
    SetUp();
    TextEditorState& st = editor(*ui);
    st.cursor = c.cursor;
    st.selection = c.selection;
    std::string text = c.text;
    EditBox box = box_at({10, 10});
    box.multiline = c.multiline;
    // True also for the cases where nothing changes, such as Enter in a single-line box: the
    // result says that the focused box had keys to handle, not that the text was edited.
    EXPECT_TRUE(keys_frame(text, c.keys, box));
    EXPECT_EQ(text, c.text_after);
    EXPECT_EQ(editor(*ui).cursor, c.cursor_after);
    EXPECT_EQ(editor(*ui).selection, c.selection_after);
  }
}

// Typing b and undoing it leaves one step to redo. Ctrl+X with no selection removes no text but
// still clears that step, so the Ctrl+Y that follows has nothing to bring back.
TEST_F(EditBoxTest, CtrlXWithNothingSelectedEmptiesTheRedoHistory) {
  std::string text = "a";
  // A new editor state has its cursor at 0, where the b would go in front of the a.
  editor(*ui).cursor = 1;
  (void)keys_frame(text, {typed('b'), ctrl(ToolkitKey::Z)});
  EXPECT_EQ(editor(*ui).redo_stack.size(), 1u);
  (void)keys_frame(text, {ctrl(ToolkitKey::X)});
  EXPECT_TRUE(editor(*ui).redo_stack.empty());
  (void)keys_frame(text, {ctrl(ToolkitKey::Y)});
  EXPECT_EQ(text, "a");
}

TEST_F(EditBoxTest, PasteTakesAnyTextWholeOrTheFiltersCharacters) {
  // Without a filter, non-ASCII and line breaks go in as one step, also in a single line.
  clip->text = "é\nz";
  std::string text = "ab";
  editor(*ui).cursor = 1;
  (void)keys_frame(text, {ctrl(ToolkitKey::V)});
  EXPECT_EQ(text, "aé\nzb");
  // The pasted text is three characters, though é takes two bytes in UTF-8, so the cursor goes
  // from 1 to 4. It counts characters, not bytes.
  EXPECT_EQ(editor(*ui).cursor, 4u);
  (void)keys_frame(text, {ctrl(ToolkitKey::Z)});
  EXPECT_EQ(text, "ab");

  // With a filter each accepted character goes in as if typed.
  EditBox numbers = box_at({10, 10});
  numbers.filter = number_filter;
  clip->text = "1a-2.b";
  // The box has the same id as before, so it takes over the editor state of the other text. In an
  // empty text the cursor can stand nowhere but at 0.
  std::string n = "";
  (void)keys_frame(n, {ctrl(ToolkitKey::V), typed('x'), typed('3')}, numbers);
  // Of "1a-2.b" the filter drops a and b, leaving "1-2."; then it refuses the typed x and lets the
  // 3 through.
  EXPECT_EQ(n, "1-2.3");
  (void)keys_frame(n, {ctrl(ToolkitKey::Z)}, numbers);
  // One undo takes back just the 3, as each accepted character is a step of its own.
  EXPECT_EQ(n, "1-2.");

  // Nothing, or an empty text, on the clipboard leaves the selection alone.
  for (std::optional<std::string> none : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    clip->text = none;
    // A paste that has text would replace this selection, so the check shows that an empty one
    // doesn't delete it first.
    editor(*ui).selection = Selection{0, 1};
    (void)keys_frame(text, {ctrl(ToolkitKey::V)});
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(editor(*ui).selection, (Selection{0, 1}));
  }
}

TEST_F(EditBoxTest, SelectAllEveryFrameMakesEachCharacterReplaceTheText) {
  EditBox box = box_at({10, 10});
  // The whole text is selected again in each frame before the keys are handled: x replaces
  // "hello", and in the next frame y replaces "x".
  box.select_all = true;
  std::string text = "hello";
  (void)keys_frame(text, {typed('x')}, box);
  EXPECT_EQ(text, "x");
  (void)keys_frame(text, {typed('y')}, box);
  EXPECT_EQ(text, "y");
}

// The state is set up for six characters but the box is handed three. Selection {1, 5} is cut to
// {1, 3}, which covers "bc", and the cursor moves from 6 to 3. Without the clamping the box would
// index past the end of the text.
TEST_F(EditBoxTest, TheSelectionIsOfferedToTheClipboardAndClampedToAChangedText) {
  std::string text = "abcdef";
  editor(*ui).selection = Selection{1, 5};
  editor(*ui).cursor = 6;
  std::string offered;
  ui->edit_focus.owner = BOX;
  text = "abc";  // shortened by the caller
  frame([&](ToolkitState& s) {
    (void)box_at({10, 10}).ui(s, text);
    // Taken inside the frame, straight after the box has offered its selection.
    offered = s.clipboard_selection;
  });
  EXPECT_EQ(offered, "bc");
  EXPECT_EQ(editor(*ui).selection, (Selection{1, 3}));
  EXPECT_EQ(editor(*ui).cursor, 3u);
}

// Through the feed, as the keys arrive from the window: a password box offers nothing to
// Ctrl+C or Ctrl+X (and Ctrl+X leaves its text), while Ctrl+V still pastes into it.
TEST_F(EditBoxTest, APasswordBoxNeverReachesTheClipboardButTakesAPaste) {
  struct Case {
    bool password;
    std::vector<std::string> copied;
    std::string after_cut;
  };
  // The plain box puts "secret" on the clipboard twice, once for the copy and once for the cut,
  // and ends up empty. The password box sets nothing and keeps its text.
  for (const Case& c : {Case{false, {"secret", "secret"}, ""}, Case{true, {}, "secret"}}) {
    SCOPED_TRACE(c.password ? "password" : "plain");
    SetUp();
    EditBox box = box_at({10, 10});
    box.password = c.password;
    std::string text = "secret";
    auto run = [&] {
      // Given again before every frame, so the outcome doesn't hang on who held the keyboard
      // before.
      ui->edit_focus.owner = BOX;
      frame([&](ToolkitState& s) { (void)box.ui(s, text); });
    };
    in->down.insert(KeyCode::LeftControl);
    editor(*ui).selection = Selection{0, 6};
    // A frame with just Ctrl held: the box offers its selection while it runs, so it gets to do so
    // before the first letter arrives.
    run();
    // The copy has to come first, since the cut empties the plain box and would leave nothing to
    // copy.
    for (KeyCode k : {KeyCode::C, KeyCode::X}) {
      // Lets go of the letter from the round before, so that one shortcut is held at a time, and
      // then holds Ctrl again.
      in->down.clear();
      in->down.insert(KeyCode::LeftControl);
      key_goes_down(k);
      run();
    }
    EXPECT_EQ(clip->sets, c.copied);
    EXPECT_EQ(text, c.after_cut);
    clip->text = "typed";
    in->down.clear();
    in->down.insert(KeyCode::LeftControl);
    key_goes_down(KeyCode::V);
    run();
    // Both cases end the same way: the plain box was empty, and in the password box the whole text
    // was still selected and is replaced.
    EXPECT_EQ(text, "typed");
  }
}

TEST_F(EditBoxTest, AFocusedBoxTakesEveryKeyAndNoKeysWithoutFocus) {
  std::string first = "a", second = "b";
  // Each flag starts as the opposite of what is expected, so a call that didn't happen would fail
  // the test.
  bool got_first = false, got_second = true;
  std::size_t left = 99;
  ui->edit_focus.owner = 1;
  frame([&](ToolkitState& s) {
    s.frame_keys = {typed('x')};
    got_first = box_at({10, 10}, {100, 20}, 1).ui(s, first);
    left = s.frame_keys.size();
    // The first box has emptied the queue, so it is filled again to show that the second one
    // refuses keys for want of focus and not for want of keys.
    s.frame_keys = {typed('y')};  // still not for a box without the keyboard
    got_second = box_at({10, 40}, {100, 20}, 2).ui(s, second);
  });
  EXPECT_TRUE(got_first);
  EXPECT_EQ(left, 0u);
  EXPECT_FALSE(got_second);
  // The cursor of a new editor state is at 0, so the x goes in front of the a.
  EXPECT_EQ(first, "xa");
  EXPECT_EQ(second, "b");
  // A focused box with nothing queued reports nothing.
  EXPECT_FALSE(keys_frame(first, {}, box_at({10, 10}, {100, 20}, 1)));
}

TEST_F(EditBoxTest, PressesTakeAndGiveUpTheKeyboard) {
  std::string a = "a", b = "b";
  auto widgets = [&](ToolkitState& s) {
    (void)box_at({10, 10}, {100, 20}, 1).ui(s, a);
    (void)box_at({10, 40}, {100, 20}, 2).ui(s, b);
  };
  // The first box covers y from 10 to 30 and the second from 40 to 60, so the presses at 15 and 45
  // hit one each. The press at (300, 300) misses both and clears the owner.
  press_at(20, 15);
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, WidgetId{1});
  press_at(20, 45);
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, WidgetId{2});
  press_at(300, 300);
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, std::nullopt);
}

TEST_F(EditBoxTest, TabAndShiftTabCycleTheKeyboardFromTheNextFrameOn) {
  std::string a = "a", b = "b";
  std::vector<InputKey> keys;
  auto widgets = [&](ToolkitState& s) {
    s.frame_keys = keys;
    (void)box_at({10, 10}, {100, 20}, 1).ui(s, a);
    // Filled again for the second box, because a focused first box takes every key. Either box
    // then sees the Tab when it is the one with the keyboard.
    s.frame_keys = keys;
    (void)box_at({10, 40}, {100, 20}, 2).ui(s, b);
  };
  // With two boxes both directions lead to the other one. Tab in the last box and shift+Tab in the
  // first are the steps that have to wrap around.
  struct Step {
    const char* name;
    WidgetId from;
    bool shift;
    WidgetId to;
  };
  for (const Step& step :
       {Step{"tab in the first", 1, false, 2}, Step{"tab in the last", 2, false, 1},
        Step{"shift+tab in the first", 1, true, 2}, Step{"shift+tab in the last", 2, true, 1}}) {
    SCOPED_TRACE(step.name);
    ui->edit_focus.owner = step.from;
    keys = {key(ToolkitKey::Tab, step.shift)};
    frame(widgets);
    // In the frame of the key press the keyboard stays put; the change is just a pending request.
    EXPECT_EQ(ui->edit_focus.owner, step.from);
    // Without this the next frame would see another Tab and ask for a further move.
    keys.clear();
    frame(widgets);  // the request is carried out while this frame draws the boxes
    EXPECT_EQ(ui->edit_focus.owner, step.to);
    EXPECT_FALSE(ui->edit_focus.pending);
  }
  // Tab moves the keyboard and must leave no character in either text.
  EXPECT_EQ(a, "a");
  EXPECT_EQ(b, "b");
}

TEST_F(EditBoxTest, APasswordBoxDrawsAsterisksAndTheCursorAfterThem) {
  std::vector<cmd::Glyph> password_glyphs, plain_glyphs;
  std::vector<Rect> cursor;
  std::string secret = "abc", stars = "***";
  editor(*ui).cursor = 3;
  ui->edit_focus.owner = BOX;
  EditBox box = box_at({10, 10});
  box.password = true;
  frame([&](ToolkitState& s) {
    (void)box.ui(s, secret);
    password_glyphs = glyphs(s.windows.at(BOX));
    cursor = cursors(s.windows.at(BOX));
  });
  // The same box now draws "***" as plain text, which gives the glyphs the password has to match.
  box.password = false;
  ui->edit_focus.owner = BOX;
  frame([&](ToolkitState& s) {
    (void)box.ui(s, stars);
    plain_glyphs = glyphs(s.windows.at(BOX));
  });
  // Three stars and the end marker's space, which draws no pixels.
  ASSERT_EQ(password_glyphs.size(), plain_glyphs.size());
  // Two empty lists would also be equal in size, so this makes sure that the stars were drawn at
  // all.
  ASSERT_GE(password_glyphs.size(), 3u);
  for (std::size_t i = 0; i < password_glyphs.size(); ++i) {
    // Equal dest means the same place and equal uv the same piece of the font texture, so together
    // they show that the same character was drawn.
    EXPECT_EQ(password_glyphs[i].dest, plain_glyphs[i].dest);
    EXPECT_EQ(password_glyphs[i].uv, plain_glyphs[i].uv);
  }
  // Text origin (12, 12): the box's position and its child window's free placement at (2, 2).
  ASSERT_EQ(cursor.size(), 1u);
  // The text starts 2 to the right of the origin, and the cursor follows three asterisks: their
  // width counts, not that of the letters they hide.
  EXPECT_FLOAT_EQ(cursor[0].x, 12 + 2 + 3 * advance('*'));
  EXPECT_FLOAT_EQ(cursor[0].y, 14);
  EXPECT_FLOAT_EQ(cursor[0].h, font_size() - 5);
}

TEST_F(EditBoxTest, ALineBreakInASingleLineBoxAdvancesByOneAndAHalf) {
  std::string text = "a\nb";
  // Set once for both passes: no keys are sent, so the cursor stays behind the b.
  editor(*ui).cursor = 3;
  for (bool multiline : {false, true}) {
    SCOPED_TRACE(multiline);
    EditBox box = box_at({10, 10});
    box.multiline = multiline;
    std::vector<Rect> cursor;
    ui->edit_focus.owner = BOX;
    frame([&](ToolkitState& s) {
      (void)box.ui(s, text);
      cursor = cursors(s.windows.at(BOX));
    });
    ASSERT_EQ(cursor.size(), 1u);
    if (multiline) {
      EXPECT_FLOAT_EQ(cursor[0].x, 14 + advance('b'));
      EXPECT_FLOAT_EQ(cursor[0].y, 14 + font_size());
    } else {
      // In a single line the break takes 1.5 pixels between the a and the b. In the multi-line box
      // the b starts a new line instead, so neither the a nor the break adds to x, and y grows by
      // one font size.
      EXPECT_FLOAT_EQ(cursor[0].x, 14 + advance('a') + 1.5f + advance('b'));
      EXPECT_FLOAT_EQ(cursor[0].y, 14);
    }
  }
}

TEST_F(EditBoxTest, ThePointerSelectsAcrossLinesAndAPlainClickLeavesNoSelection) {
  std::string text = "abc\ndef";
  EditBox box = box_at({10, 10});
  box.multiline = true;
  auto widgets = [&](ToolkitState& s) { (void)box.ui(s, text); };
  const float adv = advance('a');  // the font is monospaced
  // Heights through the middle of each line, so a small change in the text's offset doesn't move
  // the pointer to another line.
  const float line0 = 12 + font_size() / 2, line1 = line0 + font_size();

  // Press on b, drag to f on the second line, release.
  press_at(14 + adv, line0);
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, BOX);
  // The press leaves an empty selection at position 1, the fixed end from which the drag extends.
  EXPECT_EQ(editor(*ui).selection, (Selection{1, 1}));
  move_to(14 + 2 * adv, line1);
  frame(widgets);
  release_at(14 + 2 * adv, line1);
  frame(widgets);
  // Two characters into the second line, which starts at 4, is position 6; the selection covers
  // "bc", the line break and "de".
  EXPECT_EQ(editor(*ui).selection, (Selection{1, 6}));
  EXPECT_EQ(editor(*ui).cursor, 6u);
  EXPECT_EQ(editor(*ui).click_mode, ClickMode::None);

  // Right of the first line's end takes its line break; released in place, nothing stays
  // selected.
  for (int i = 0; i < 60; ++i) frame(widgets);  // past the double-click time
  press_at(150, line0);
  frame(widgets);
  // A second frame between press and release without any movement, so holding the button still
  // must not select anything either.
  frame(widgets);
  release_at(150, line0);
  frame(widgets);
  EXPECT_EQ(editor(*ui).cursor, 3u);
  // An empty selection is dropped on release, not kept as {3, 3}.
  EXPECT_EQ(editor(*ui).selection, std::nullopt);
}

TEST_F(EditBoxTest, AnEmptyTextOnlyHasPositionZero) {
  std::string text;
  auto widgets = [&](ToolkitState& s) { (void)box_at({10, 10}).ui(s, text); };
  // Both points are inside the box, which covers x from 10 to 210 and y from 10 to 70, so the
  // presses do reach its text area.
  for (Vec2 at : {Vec2{100, 20}, Vec2{40, 60}}) {  // right of the start, below the first line
    SCOPED_TRACE(at.y);
    // Keeps the press from counting as a double click with the one in the pass before.
    for (int i = 0; i < 60; ++i) frame(widgets);
    press_at(at.x, at.y);
    frame(widgets);
    frame(widgets);
    release_at(at.x, at.y);
    frame(widgets);
    EXPECT_EQ(editor(*ui).cursor, 0u);
    EXPECT_EQ(editor(*ui).selection, std::nullopt);
  }
}

TEST_F(EditBoxTest, TheConvenienceBoxIsMultiLineAndPlacedByTheLayout) {
  std::string text = "a";
  std::optional<Vec2> placed;
  frame([&](ToolkitState& s) {
    // Focus and keys are both set within the frame, before the call, as the box handles them while
    // it runs.
    s.edit_focus.owner = 3;
    s.frame_keys = {key(ToolkitKey::Enter)};
    EXPECT_TRUE(s.edit_box(3, {100, 40}, text));
    placed = s.windows.at(3).position;
  });
  // The cursor starts at 0, so the line break lands in front of the a. That it is accepted at all
  // shows that the box is multi-line.
  EXPECT_EQ(text, "\na");
  // The root window's cursor places the first widget at its margin, 0.
  EXPECT_EQ(placed, (Vec2{0, 0}));
}

// Focus is given up by a press elsewhere in the box's own window, while a press in a different
// window leaves it alone. The order matters: the press in the other window comes while the box
// still has the keyboard.
TEST_F(EditBoxTest, APressInAnotherWindowLeavesTheKeyboardWhereItIs) {
  std::string text = "abc";
  Vec2 box{};
  auto widgets = [&](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {300, 200}));
    (void)s.edit_box(BOX, {100, 40}, text);
    // The layout picks the place, so it is read back here for the press that gives the box its
    // focus.
    box = s.windows.at(BOX).position;
    s.end_window();
    s.window(window_at(2, {400, 0}, {200, 200}));
    s.end_window();
  };
  frame(widgets);
  frame(widgets);
  press_at(box.x + 5, box.y + 5);
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, BOX);
  // The second window covers x from 400 to 600 and y from 0 to 200.
  press_at(500, 100);  // in the other window
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, BOX);
  press_at(250, 150);  // elsewhere in the box's own window
  frame(widgets);
  EXPECT_EQ(ui->edit_focus.owner, std::nullopt);
}

TEST_F(EditBoxTest, LinesBeyondTheBoxScrollItsTextArea) {
  std::string text = "1\n2\n3\n4\n5\n6";
  // Six lines don't fit into a height of 40, so the text area has to scroll.
  EditBox box = box_at({10, 10}, {200, 40});
  box.multiline = true;
  auto widgets = [&](ToolkitState& s) { (void)box.ui(s, text); };
  // Drawn twice before the width is read, so that the height found while drawing the lines can
  // take effect.
  frame(widgets);
  frame(widgets);
  EXPECT_EQ(ui->windows.at(BOX).scrollbar_width, ui->default_skin.scroll_width);
  // The wheel acts on what is under the pointer, so it has to be over the box first. A negative y
  // scrolls towards the end of the text, which makes scroll.y grow.
  move_to(50, 30);
  in->wheel_movement = {0, -1};
  frame(widgets);
  EXPECT_GT(ui->windows.at(BOX).cursor.scroll.y, 0);

  // A single line needs no scroll bar.
  text = "1";
  frame(widgets);
  frame(widgets);
  EXPECT_EQ(ui->windows.at(BOX).scrollbar_width, 0);
}
