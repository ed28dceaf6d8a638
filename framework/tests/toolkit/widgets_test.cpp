// Labels, buttons, textures, checkboxes, separators and tree nodes.

#include <gmock/gmock.h>

#include "toolkit_fixture.h"

using namespace tktest;

namespace {
const Texture2D TEX{window::Texture{7, 4, 4, window::TextureFormat::RGBA8}};
}  // namespace

// A button reports its click in the frame of the press, without waiting for the release. A window
// in front takes away both hover and click, while a scroll drag suppresses the click alone.
TEST_F(ToolkitTest, AButtonClicksOnPressUnlessCoveredOrAScrollHandleDrags) {
  struct Case {
    const char* name;
    bool covered;  // another window in front over the button
    bool scroll_dragging;
    bool clicks;
  };
  for (const Case& c :
       {Case{"plain", false, false, true}, Case{"covered by another window", true, false, false},
        Case{"while a scroll handle drags", false, true, false}}) {
    SCOPED_TRACE(c.name);
    // Each case needs a new toolkit, otherwise the focus order and the scroll_dragging flag of the
    // case before would carry over.
    SetUp();
    std::vector<bool> clicked, hovered;
    auto widgets = [&](ToolkitState& s) {
      s.window(window_at(1, {0, 0}, {200, 200}));
      clicked.push_back(s.button("press", Vec2{0, 0}, Vec2{80, 30}));
      hovered.push_back(s.last_hovered);
      s.end_window();
      if (c.covered) {
        s.window(window_at(2, {0, 0}, {100, 100}));
        s.end_window();
      }
    };
    // The windows are set up by two frames without input, so the press meets a settled window
    // order and not windows that are just appearing.
    frame(widgets);
    frame(widgets);
    if (c.covered) ui->focus_window(2);
    ui->scroll_dragging = c.scroll_dragging;
    press_at(20, 30);  // inside the button at (1, 15) .. (81, 45)
    frame(widgets);
    EXPECT_EQ(clicked.back(), c.clicks);
    EXPECT_EQ(hovered.back(), !c.covered);
  }
}

TEST_F(ToolkitTest, AButtonsStatesPickItsColours) {
  const WidgetStyle& style = ui->default_skin.button;
  // Draws one button in the root window and returns the fill of the first paint command, its
  // background. The commands are read inside the callback, while the frame's list is still in
  // place.
  auto fill_of_button = [&](bool selected) {
    std::optional<Color> fill;
    frame([&](ToolkitState& s) {
      s.button("b", Vec2{0, 0}, Vec2{50, 20}, selected);
      fill = std::get<cmd::Rectangle>(s.root_window.painter.commands().front()).fill;
    });
    return fill;
  };
  // The plain colour also shows that the root window counts as focused; otherwise the alpha would
  // be faded from 235 to 188.
  EXPECT_EQ(fill_of_button(false), style.color);
  EXPECT_EQ(fill_of_button(true), style.color_selected);
  // The pointer stays here for the remaining checks, since the end of a frame clears presses but
  // not the position.
  move_to(10, 10);
  EXPECT_EQ(fill_of_button(false), style.color_hovered);
  EXPECT_EQ(fill_of_button(true), style.color_selected_hovered);
  press_at(10, 10);
  EXPECT_EQ(fill_of_button(false), style.color_clicked);
}

TEST_F(ToolkitTest, ACheckboxTogglesOnTheReleaseOverItsBox) {
  bool value = false;
  auto widgets = [&](ToolkitState& s) { s.checkbox(3, "option", value, 0.5f, Vec2{0, 0}, Vec2{200, 22}); };
  // The box is 19 × 19 at (200 × 0.5 - 34, margin 2).
  const float bx = 100 - 34 + 5, by = 2 + 5;
  // The point is (71, 7), five pixels inside the box, whose corner is at (66, 2).
  press_at(bx, by);
  frame(widgets);
  EXPECT_FALSE(value) << "the press alone does nothing";
  release_at(bx, by);
  frame(widgets);
  EXPECT_TRUE(value);
  // At x 111 the pointer is past the box, which ends at 85, and over the label, which starts at
  // 100.
  release_at(bx + 40, by);  // the release over the label
  frame(widgets);
  EXPECT_TRUE(value);
  release_at(bx, by);
  // Without this flag the release over the box would turn the value back to false.
  ui->scroll_dragging = true;
  frame(widgets);
  EXPECT_TRUE(value) << "not while a scroll handle drags";
}

TEST_F(ToolkitTest, ACheckboxShowsItsValueAndTheLabelStartsAtTheRatio) {
  const WidgetStyle& style = ui->default_skin.checkbox;
  bool value = true;
  frame([&](ToolkitState& s) {
    s.checkbox(3, "option", value, 0.5f, Vec2{0, 0}, Vec2{200, 22});
    const auto& cmds = s.root_window.painter.commands();
    const auto& box = std::get<cmd::Rectangle>(cmds.front());
    // 200 * 0.5 - 34 = 66 puts the box left of the label's start at 100, and the top margin gives
    // y 2.
    EXPECT_EQ(box.rect, (Rect{66, 2, 19, 19}));
    EXPECT_EQ(box.fill, style.color_selected);
    // The label's first glyph sits at the middle of the row, past the label's margin.
    const auto& first = std::get<cmd::Glyph>(cmds[1]);
    // The text starts at 100 plus the label margin of 2. The range of 8 pixels leaves room for the
    // glyph's own offset.
    EXPECT_GE(first.dest.x, 100 + 2);
    EXPECT_LT(first.dest.x, 100 + 2 + 8);
  });
}

TEST_F(ToolkitTest, OpenTreeNodesIndentByFivePerLevel) {
  std::vector<float> label_x;
  std::vector<int> results;
  bool inner_open = true;
  auto widgets = [&](ToolkitState& s) {
    results.clear();
    // The result is 0 for an open node, 1 for one that was opened by a click in this frame and 2
    // for a closed one.
    results.push_back(s.tree_node(1, "outer", true));
    // Just an open node is paired with tree_node_end(). A closed one has added no lasting indent,
    // so ending it would take away a level too many.
    if (results.back() != 2) {
      results.push_back(s.tree_node(2, "inner", inner_open));
      if (results.back() != 2) {
        label_x.push_back(s.root_window.cursor.indent);
        s.tree_node_end();
      }
      label_x.push_back(s.root_window.cursor.indent);
      s.tree_node_end();
    }
    label_x.push_back(s.root_window.cursor.indent);
  };
  frame(widgets);
  // The deepest level is recorded first: two open nodes give 10, after the inner end 5, after the
  // outer end 0.
  EXPECT_EQ(label_x, (std::vector<float>{10, 5, 0}));
  EXPECT_EQ(results, (std::vector<int>{0, 0}));

  // Click the inner node (row 2: the root's cursor puts rows 14 apart): it closes.
  label_x.clear();
  press_at(20, 14 + 3);
  frame(widgets);
  EXPECT_EQ(results, (std::vector<int>{0, 2}));
  EXPECT_EQ(label_x, (std::vector<float>{5, 0})) << "a closed node leaves the indent";
  label_x.clear();
  frame(widgets);
  // inner_open is still true here, so the argument counts as the initial state and the stored one
  // wins afterwards.
  EXPECT_EQ(results, (std::vector<int>{0, 2})) << "the open flag is kept";
  press_at(20, 14 + 3);
  frame(widgets);
  EXPECT_EQ(results, (std::vector<int>{0, 1})) << "opened again, and clicked this frame";
}

TEST_F(ToolkitTest, TexturesReportAReleaseOverThemEvenWhenClipped) {
  std::vector<bool> released;
  std::size_t raw_commands = 0;
  auto widgets = [&](ToolkitState& s) {
    // The clip area lies far from the texture at (0, 0), so no paint command survives, yet the
    // release is still tested against the full 40 by 40 rectangle.
    s.root_window.painter.reset_clip(Rect{500, 500, 10, 10});
    released.push_back(s.texture(TEX, 40, 40, Vec2{0, 0}));
    raw_commands = 0;
    for (const PaintCommand& c : s.root_window.painter.commands())
      raw_commands += std::holds_alternative<cmd::RawTexture>(c);
  };
  release_at(10, 10);
  frame(widgets);
  EXPECT_TRUE(released.back());
  EXPECT_EQ(raw_commands, 0u);
  move_to(60, 10);
  frame(widgets);
  release_at(60, 10);
  frame(widgets);
  EXPECT_FALSE(released.back());
}

TEST_F(ToolkitTest, ATextureInARectangleReportsThroughLastClicked) {
  frame();  // the root takes the pointer from the first new frame on
  press_at(15, 15);
  frame([](ToolkitState& s) {
    s.texture_in_rect(TEX, {10, 10, 20, 20});
    // Here the press is enough, whereas texture() above reports the release.
    EXPECT_TRUE(s.last_hovered && s.last_clicked);
    EXPECT_TRUE(std::holds_alternative<cmd::RawTexture>(s.root_window.painter.commands().back()));
  });
}

TEST_F(ToolkitTest, LabelsAndSeparatorsTakeTheirPlaceInTheLayout) {
  frame([](ToolkitState& s) {
    const Vec2 size = s.measure_label("hello");
    s.label("hello");
    EXPECT_EQ(s.root_window.cursor.row_height, size.y);
    s.separator();
    // The separator closes the label's row, so y moves down by the label's height with no margin
    // between, and the separator then forms a row 1 high.
    EXPECT_EQ(s.root_window.cursor.y, size.y);
    EXPECT_EQ(s.root_window.cursor.row_height, 1);
    s.label("fixed", Vec2{300, 300}, Vec2{50, 50});
    // This is the last glyph, so its right edge is also the end of the text.
    const auto& glyph = std::get<cmd::Glyph>(s.root_window.painter.commands().back());
    EXPECT_GT(glyph.dest.x, 300);
    EXPECT_LT(glyph.dest.x + glyph.dest.w, 350) << "centred in the given box";
  });
}
