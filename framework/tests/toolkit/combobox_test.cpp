// The combo box with its list in the modal window, and the tab bar.

#include <gmock/gmock.h>

#include <array>
#include <span>

#include <fmt/format.h>

#include "framework/toolkit/widgets/combobox.h"
#include "framework/toolkit/widgets/editbox/text_editor.h"
#include "toolkit_fixture.h"

using namespace tktest;

namespace {

// The box's open flag is kept under a key derived from this id, which is how is_open() finds it
// again between frames.
constexpr WidgetId COMBO = 31;
constexpr std::array<std::string_view, 3> VARIANTS{"one", "two", "three"};

// Builds a fresh box for every frame, as a caller would, so whatever lasts between frames has to
// live in the toolkit's state. VARIANTS has static storage, so the returned box may refer to it
// after this function ends.
ComboBox combo() {
  ComboBox c;
  c.id = COMBO;
  c.label = "count";
  c.variants = VARIANTS;
  return c;
}

// Keeps paint order, so an index into the result is the index of a list row or a tab. Rectangles
// with an outline but no fill are left out, otherwise borders would shift the indices.
std::vector<Rect> filled_rects(const Painter& p) {
  std::vector<Rect> out;
  for (const PaintCommand& c : p.commands())
    if (const auto* r = std::get_if<cmd::Rectangle>(&c); r && r->fill) out.push_back(r->rect);
  return out;
}

}  // namespace

class ComboTest : public ToolkitTest {
 protected:
  // The case loops below call this again at the top of each pass, so every case starts from the
  // fixture's setup and one frame without input.
  void SetUp() override {
    ToolkitTest::SetUp();
    frame();
  }
  // In the root window the row is 796 wide and 20 high: the box takes the first 383 pixels,
  // the list's rows lie from y = 20 in steps of 20.
  std::size_t combo_frame(std::size_t& selected, const std::function<void(ToolkitState&)>& before = {}) {
    // No variant has index 99, so a callback that never ran can't pass for a selection.
    std::size_t result = 99;
    frame([&](ToolkitState& s) {
      // Runs inside the frame and ahead of the box, so a flag it sets, such as enter_pressed, is
      // there when the box looks for it.
      if (before) before(s);
      result = combo().ui(s, selected);
    });
    return result;
  }
  bool is_open() { return ui->bool_state(derive_id(COMBO, "combobox_state")); }
  // Separate from is_open(): that reads the flag the box keeps, this reads the window the list is
  // drawn in. The two need not change in the same frame, so the tests check both.
  bool list_shown() { return ui->modal_window && ui->modal_window->visible; }
};

TEST_F(ComboTest, APressOpensTheListAtOnceAndAReleaseOnARowSelectsIt) {
  std::size_t selected = 0;
  press_at(10, 10);
  std::vector<Rect> rows;
  // The modal window's commands are read right after the box has drawn, while the frame is still
  // being built.
  frame([&](ToolkitState& s) {
    (void)combo().ui(s, selected);
    rows = filled_rects(s.modal_window->painter);
  });
  EXPECT_TRUE(is_open());
  EXPECT_TRUE(list_shown());
  // Stops the test here if rows are missing, since rows[1] is read next.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (Rect{5, 40, 393, 20}));
  EXPECT_EQ(ui->modal_window->position, (Vec2{0, 20}));

  release_at(10, 10);  // over the box: nothing chosen, the list stays
  EXPECT_EQ(combo_frame(selected), 0u);
  EXPECT_TRUE(is_open());

  press_at(10, 45);  // inside the list: it stays open
  EXPECT_EQ(combo_frame(selected), 0u);
  EXPECT_TRUE(is_open());
  // Rows start at y = 20 and are 20 high, so row 1 covers 40 to 60 and a release at 45 selects
  // index 1. The call returns the new index and also writes it to selected.
  release_at(10, 45);
  EXPECT_EQ(combo_frame(selected), 1u);
  EXPECT_EQ(selected, 1u);
  EXPECT_FALSE(is_open());
  // Another frame with a release at the same place, now that the box is closed; the modal window
  // is expected to be hidden by the end of it.
  release_at(10, 45);
  (void)combo_frame(selected);
  EXPECT_FALSE(list_shown());
}

// A combo box without variants never opens a list, and its box shows the placeholder, as
// does one whose index is past its variants.
TEST_F(ComboTest, AnEmptyComboBoxDoesNotOpenAndShowsItsPlaceholder) {
  struct Case {
    std::span<const std::string_view> variants;
    std::size_t selected;
    std::string_view placeholder;
    std::size_t glyphs;  // the box's text and the label's five
  };
  // Glyph counts are the text in the box plus the five of "count". Index 7 is past the three
  // variants, so "none" gives 4 + 5 = 9. Index 2 is valid, so "three" is drawn in place of the
  // placeholder, 5 + 5 = 10.
  const Case cases[] = {
      {{}, 0, "none", 4 + 5}, {{}, 0, "", 5}, {VARIANTS, 7, "none", 4 + 5}, {VARIANTS, 2, "none", 5 + 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} variants, index {}, \"{}\"", c.variants.size(), c.selected, c.placeholder));
    SetUp();
    std::size_t selected = c.selected, glyphs = 0;
    press_at(10, 10);  // on the box
    frame([&](ToolkitState& s) {
      ComboBox box = combo();
      box.variants = c.variants;
      box.placeholder = c.placeholder;
      (void)box.ui(s, selected);
      // Counts in the window the box stands in, not in the modal window, so the row texts of an
      // opened list don't add to the sum.
      for (const PaintCommand& p : s.current_context().window->painter.commands())
        glyphs += std::holds_alternative<cmd::Glyph>(p);
    });
    EXPECT_EQ(glyphs, c.glyphs);
    EXPECT_EQ(selected, c.selected);
    // Whether the list opens depends on there being variants, not on the index: the case with
    // index 7 opens it too.
    EXPECT_EQ(is_open(), !c.variants.empty());
    EXPECT_EQ(list_shown(), !c.variants.empty());
  }
}

// Each case opens the list with a press and a release on the box, then closes it in one frame. The
// selection must come out of that frame unchanged.
TEST_F(ComboTest, EnterEscapeAndPressesOutsideTheListCloseIt) {
  struct Case {
    const char* name;
    // Left empty for the press cases; combo_frame() tests the function before calling it.
    std::function<void(ToolkitState&)> before;
    Vec2 press;  // none when x < 0
  };
  const std::vector<Case> cases = {
      {"enter", [](ToolkitState& s) { s.enter_pressed = true; }, {-1, 0}},
      {"escape", [](ToolkitState& s) { s.escape_pressed = true; }, {-1, 0}},
      {"a press outside", {}, {600, 300}},
      {"a press on the box", {}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Differs from row 1, which the pointer is over in the key cases, so a row taken by mistake
    // would show.
    std::size_t selected = 2;
    press_at(10, 10);
    (void)combo_frame(selected);
    release_at(10, 10);
    (void)combo_frame(selected);
    ASSERT_TRUE(is_open());
    if (c.press.x >= 0) press_at(c.press.x, c.press.y);
    move_to(10, 45);  // over a row, so a drawn list would hover it
    // move_to() has just moved the pointer to the row, so a press case needs it put back where the
    // press happened. In the key cases it stays over the row.
    if (c.press.x >= 0) in->at = c.press;
    EXPECT_EQ(combo_frame(selected, c.before), 2u);
    EXPECT_FALSE(is_open());
    EXPECT_FALSE(list_shown());
    EXPECT_EQ(selected, 2u);
  }
}

TEST_F(ComboTest, AListWhoseWindowWasNotDrawnIsClosed) {
  std::size_t selected = 0;
  bool draw_window = true;
  // The layout decides where the box lands inside the window, so its place is taken from what was
  // drawn. Each sprite overwrites the one before and the last one stays.
  Vec2 box_at;
  auto widgets = [&](ToolkitState& s) {
    if (!draw_window) return;
    s.window(window_at(1, {0, 0}, {400, 300}));
    (void)combo().ui(s, selected);
    // The combo box's frame is the window's last image.
    for (const PaintCommand& c : s.windows.at(1).painter.commands())
      if (const auto* sp = std::get_if<cmd::Sprite>(&c)) box_at = {sp->dest.x, sp->dest.y};
    s.end_window();
  };
  // box_at has no useful value until the window has been drawn, so these frames must come before
  // the press.
  frame(widgets);
  frame(widgets);
  press_at(box_at.x + 5, box_at.y + 5);
  frame(widgets);
  ASSERT_TRUE(is_open());
  release_at(box_at.x + 5, box_at.y + 5);
  frame(widgets);
  ASSERT_TRUE(is_open());
  // For one frame neither the window nor the box is called, so the box can't close its own list.
  // The checks follow once both are drawn again: the list must not come back with them.
  draw_window = false;
  frame(widgets);
  draw_window = true;
  frame(widgets);
  EXPECT_FALSE(is_open());
  EXPECT_FALSE(list_shown());
}

// Three tabs share 300 pixels, 100 each. Each background is inset by one pixel on both sides, so
// the first runs from 1 to 99 and the second starts at 101.
TEST_F(ComboTest, TabsShareTheWidthWithAOnePixelGapAndSelectOnRelease) {
  const std::array<std::string_view, 3> tabs{"a", "b", "c"};
  std::uint32_t result = 99;
  std::vector<Rect> backgrounds;
  auto widgets = [&](ToolkitState& s) {
    result = s.tab_bar(41, {300, 20}, {tabs.begin(), tabs.end()});
    backgrounds = filled_rects(s.root_window.painter);
  };
  frame(widgets);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(backgrounds.size(), 3u);
  EXPECT_EQ(backgrounds[0], (Rect{1, 0, 98, 20}));
  EXPECT_EQ(backgrounds[1], (Rect{101, 0, 98, 20}));
  EXPECT_EQ(backgrounds[2], (Rect{201, 0, 98, 20}));

  // Releases on the gaps between the tabs hit none.
  for (float gap : {99.5f, 100.0f, 100.5f}) {
    // 99.5, 100 and 100.5 all lie between the first background's end at 99 and the second's start
    // at 101.
    release_at(gap, 10);
    frame(widgets);
    EXPECT_EQ(result, 0u);
  }

  // The release returns the new tab at once; its frame still draws the old one selected.
  const WidgetStyle& style = ui->default_skin.tab_bar;
  std::vector<Color> fills;
  auto fills_of = [&](ToolkitState& s) {
    widgets(s);
    fills.clear();
    for (const PaintCommand& c : s.root_window.painter.commands())
      if (const auto* r = std::get_if<cmd::Rectangle>(&c); r && r->fill) fills.push_back(*r->fill);
  };
  // x = 150 is inside the second tab, which runs from 101 to 199.
  release_at(150, 10);
  frame(fills_of);
  EXPECT_EQ(result, 1u);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0], style.color_selected);
  // The pointer is still over the tab just released on, and this frame draws it as hovered, not
  // yet as selected.
  EXPECT_EQ(fills[1], style.color_hovered);
  // Moves the pointer off the bar, so that the hover colour no longer hides the selected one.
  move_to(600, 300);
  frame(fills_of);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(fills[0], style.color);
  EXPECT_EQ(fills[1], style.color_selected);
  // With no index given by the caller, the bar keeps the selection in tree_states under its own
  // id.
  EXPECT_EQ(ui->tree_states.at(41), 1);
}

TEST_F(ComboTest, ATabBarWithoutTabsDrawsNothingAndACallersIndexIsUsed) {
  // The stored index comes back as it is, although a bar without tabs has no tab 2.
  ui->tree_states[42] = 2;
  std::uint32_t result = 99;
  std::size_t commands = 99;
  frame([&](ToolkitState& s) {
    result = s.tab_bar(42, {300, 20}, {});
    commands = s.root_window.painter.commands().size();
  });
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(commands, 0u);

  const std::array<std::string_view, 2> tabs{"x", "y"};
  std::uint32_t mine = 0;
  TabBar bar;
  bar.id = 43;
  bar.tabs = tabs;
  bar.size = {200, 20};
  // With a caller's index the bar reads and writes that variable and makes no tree_states entry.
  // Two tabs over 200 pixels are 100 wide each, so the release at 150 picks tab 1.
  bar.selected = &mine;
  release_at(150, 10);
  frame([&](ToolkitState& s) { result = bar.ui(s); });
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(mine, 1u);
  EXPECT_FALSE(ui->tree_states.contains(43));
}
