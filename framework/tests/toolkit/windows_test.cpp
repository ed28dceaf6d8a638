// Windows, groups, the layout cursor, scrolling and the state store.

#include <gmock/gmock.h>

#include <cmath>

#include "toolkit_fixture.h"

using namespace tktest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The row is 200 wide with margin 2. From x 150 a width of 60 would reach 210 and wraps, while 40
// reaches 190 and stays. Two widgets 50 wide stand at 2 and 2 + 50 + 2 = 54, and the taller one,
// 20 high, puts the next row at y 2 + 20 = 22.
TEST(LayoutCursor, PlacesWidgetsInRows) {
  struct Step {
    float w, h;
    LayoutMode mode;
    bool same_line = false;
    float same_line_x = 0;
    Vec2 want;
  };
  struct Case {
    const char* name;
    float start_x;
    std::vector<Step> steps;
  };
  const LayoutVertical V;
  const LayoutHorizontal H;
  for (const Case& c : {
           Case{"a horizontal widget past the row wraps to x 3",
                150,
                {{60, 10, H, false, 0, {3, 2 + 10 + 2}}}},
           Case{"a horizontal widget that fits stays in the row", 150, {{40, 10, H, false, 0, {150, 2}}}},
           Case{"vertical after a horizontal row goes below it at the margin",
                2,
                {{50, 20, H, false, 0, {2, 2}},
                 {50, 10, H, false, 0, {54, 2}},
                 {30, 10, V, false, 0, {2, 22}}}},
           Case{"same_line 0 keeps the row's x",
                2,
                {{50, 10, V, false, 0, {2, 2}}, {30, 10, V, true, 0, {54, 2}}}},
           Case{"same_line 40 puts the widget at x 40 of the row",
                2,
                {{50, 10, V, false, 0, {2, 2}}, {30, 10, V, true, 40, {40, 2}}}},
           Case{"a free widget leaves the cursor",
                2,
                {{10, 10, LayoutFree{{70, 80}}, false, 0, {70, 80}}, {10, 10, V, false, 0, {2, 2}}}},
       }) {
    SCOPED_TRACE(c.name);
    LayoutCursor cursor = LayoutCursor::fresh({200, 300}, {0, 0}, 2);
    // Replaces the starting x of the margin, so a case can begin near the end of a row.
    cursor.x = c.start_x;
    for (const Step& s : c.steps) {
      // Both fields are set again before every fit, so a step never inherits the same_line of the
      // step before.
      cursor.same_line = s.same_line;
      cursor.same_line_x = s.same_line_x;
      EXPECT_EQ(cursor.fit(s.w, s.h, s.mode), s.want);
    }
  }
}

TEST(LayoutCursor, PositionsAddOriginScrollAndIndentAndBoundsGrow) {
  LayoutCursor cursor = LayoutCursor::fresh({100, 100}, {10, 20}, 2);
  cursor.scroll_offset = {0, -5};
  cursor.indent = 5;
  // The result is in screen coordinates: (17, 17). The scroll offset is added, so a negative one
  // moves content up.
  EXPECT_EQ(cursor.fit(50, 150, LayoutVertical{}), (Vec2{2 + 10 + 5, 2 + 20 - 5}));
  // Bounds are kept in content coordinates, without origin or scroll: the bottom is 2 + 150 = 152,
  // and the width stays 100 because the widget ends before that.
  EXPECT_EQ(cursor.bounds, (Rect{0, 0, 100, 152}));
  // The left edge moves to -4 while the right edge stays at 100, which makes the width 104. Had
  // the NaN got through, the bounds would stay unusable for later comparisons.
  cursor.fit(std::nanf(""), 10, LayoutFree{{-4, 0}});
  EXPECT_EQ(cursor.bounds, (Rect{-4, 0, 104, 152})) << "a NaN width yields to the other side";
}

TEST_F(ToolkitTest, AWindowBegunForTheFirstTimeComesToTheFront) {
  auto widgets = [](bool second) {
    // second is captured by value because the outer lambda has returned by the time a frame runs
    // this one.
    return [second](ToolkitState& s) {
      s.window(window_at(1, {0, 0}, {100, 100}));
      s.end_window();
      if (second) {
        s.window(window_at(2, {50, 50}, {100, 100}));
        s.end_window();
      }
    };
  };
  frame(widgets(false));
  frame(widgets(true));
  // The front window comes first in focus_order.
  EXPECT_THAT(ui->focus_order, ElementsAre(2, 1));
  ui->focus_window(1);
  frame(widgets(true));
  EXPECT_THAT(ui->focus_order, ElementsAre(1, 2)) << "a window shown last frame keeps its place";
}

namespace {
// A window 100 high (86 visible below the title) holding one label of the given height.
auto tall_content(float content_height) {
  // The height is captured by value, since the returned callback runs after this function has
  // ended.
  return [content_height](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {200, 100}));
    // The cursor starts at margin 2, and a vertical widget reserves its height plus margin.
    s.label("x", std::nullopt, Vec2{10, content_height});
    s.end_window();
  };
}
}  // namespace

// Heights 83, 84 and 85 give content of 85, 86 and 87 against 86 visible pixels. An exact fit
// shows no bar; one pixel more brings the bar of the skin's scroll_width, 10.
TEST_F(ToolkitTest, ContentOnePixelTallerThanTheWindowShowsTheScrollBar) {
  // 86 pixels show below the title; the label's box reaches 2 + its height.
  for (auto [height, bar] : {std::pair{83.0f, 0.0f}, {84.0f, 0.0f}, {85.0f, 10.0f}}) {
    SetUp();
    frame(tall_content(height));  // bounds of this frame become the last ones
    // The bar is decided from the bounds of the frame before, so the first frame alone could not
    // show it.
    frame(tall_content(height));
    EXPECT_EQ(ui->windows.at(1).scrollbar_width, bar) << "content " << 2 + height;
  }
}

// The wheel needs both conditions at once: the window has the focus and the pointer is over its
// content. The title, 14 high, does not count as content, which is why y 5 does not scroll.
TEST_F(ToolkitTest, TheWheelScrollsOnlyAFocusedWindowUnderThePointer) {
  struct Case {
    const char* name;
    Vec2 pointer;
    bool other_in_front;
    bool scrolls;
  };
  for (const Case& c :
       {Case{"focused and hovered", {50, 50}, false, true}, Case{"pointer outside", {500, 50}, false, false},
        Case{"pointer over the title", {50, 5}, false, false},
        Case{"another window has the focus", {50, 50}, true, false}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto widgets = [&](ToolkitState& s) {
      tall_content(300)(s);
      // The second window is there in all the cases, far from the pointer, so that it can take the
      // focus without covering the first.
      s.window(window_at(2, {400, 400}, {50, 50}));
      s.end_window();
    };
    frame(widgets);
    frame(widgets);
    if (c.other_in_front)
      ui->focus_window(2);
    else
      ui->focus_window(1);
    move_to(c.pointer.x, c.pointer.y);
    in->wheel_movement = {0, -1};  // stored negated: downward
    frame(widgets);
    // The wheel movement is gone by this frame, so it gives a scroll from the frame before time to
    // take effect but adds none.
    frame(widgets);
    const float scrolled = ui->windows.at(1).cursor.scroll.y;
    if (c.scrolls)
      EXPECT_GT(scrolled, 0.0f);
    else
      EXPECT_EQ(scrolled, 0.0f);
  }
}

TEST_F(ToolkitTest, DraggingTheScrollHandleScrollsAndBlocksClicks) {
  bool clicked = false;
  auto widgets = [&](ToolkitState& s) {
    tall_content(300)(s);
    s.window(window_at(2, {300, 0}, {100, 100}));
    // Collected with or over all frames, so a click in any one of them would be seen at the end.
    clicked |= s.button("b");
    s.end_window();
  };
  frame(widgets);
  frame(widgets);
  ui->focus_window(1);
  // The bar takes the last 10 pixels of the 200 wide window, and y 20 is just below the title.
  press_at(195, 20);  // on the handle at the top of the bar
  frame(widgets);
  EXPECT_TRUE(ui->scroll_dragging);
  move_to(195, 60);
  frame(widgets);
  const float scrolled = ui->windows.at(1).cursor.scroll.y;
  EXPECT_GT(scrolled, 0.0f);
  // The furthest scroll is the content height minus the visible height, so the last line of
  // content can reach the bottom but not move past it.
  EXPECT_LE(scrolled, ui->windows.at(1).cursor.last_bounds.h - ui->windows.at(1).cursor.inner_size.y);
  release_at(195, 60);
  frame(widgets);
  frame(widgets);
  EXPECT_FALSE(ui->scroll_dragging);
  EXPECT_FALSE(clicked);
}

TEST_F(ToolkitTest, ScrollingToANaNPositionStopsAtTheTop) {
  // This frame supplies the content height that the next one scrolls against; the window opened
  // there has no content yet.
  frame(tall_content(300));
  frame([](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {200, 100}));
    EXPECT_EQ(s.scroll_here_ratio(std::nanf("")), 0.0f);
    // The positive result shows that this window can scroll, so the 0 above comes from the NaN and
    // not from a lack of content.
    EXPECT_GT(s.scroll_here_ratio(-10.0f), 0.0f);
    s.end_window();
  });
}

namespace {
// Each frame adds one result per group, so back() is the latest frame and the loops over a whole
// vector check all of them.
struct Drop {
  std::vector<GroupResult> a, b;
};
// Two draggable groups side by side in the root window.
auto two_groups(Drop& out) {
  // Holds a reference to the caller's Drop, which must outlive the callback.
  return [&out](ToolkitState& s) {
    out.a.push_back(s.group({.id = 21, .size = {50, 50}, .position = Vec2{0, 0}, .draggable = true}));
    // A group is closed with end_window(), like a window.
    s.end_window();
    out.b.push_back(s.group({.id = 22, .size = {50, 50}, .position = Vec2{100, 0}, .draggable = true}));
    s.end_window();
  };
}
}  // namespace

TEST_F(ToolkitTest, AGroupPressedWithoutMovingFivePixelsNeverDrags) {
  Drop d;
  press_at(10, 10);
  frame(two_groups(d));
  // From (10, 10) the move is (3, 4), whose length is sqrt(9 + 16) = 5. The drag starts beyond
  // five pixels, not at five.
  move_to(13, 14);  // 5 pixels exactly
  frame(two_groups(d));
  release_at(13, 14);
  frame(two_groups(d));
  frame(two_groups(d));
  for (const GroupResult& r : d.a) EXPECT_EQ(r.kind, GroupKind::None);
  EXPECT_FALSE(ui->group_drag);
}

// A dragged group reads the drop target left by the previous frame, so the target shows up one
// frame after the pointer reaches it. This makes the report independent of whether the target is
// called before or after the dragged group.
TEST_F(ToolkitTest, ADroppedGroupReportsTheLastFramesDropTarget) {
  Drop d;
  press_at(10, 10);
  frame(two_groups(d));
  move_to(120, 10);
  frame(two_groups(d));  // now dragging over group 22: the drop target of this frame
  EXPECT_EQ(d.a.back().kind, GroupKind::Dragging);
  // The pointer is already over group 22, but the frame before this one had no target.
  EXPECT_EQ(d.a.back().drop_target, std::nullopt);
  frame(two_groups(d));
  EXPECT_EQ(d.a.back().drop_target, 22u);
  release_at(120, 10);
  // Groups are called in order: 21 reports before 22 sets this frame's target.
  frame(two_groups(d));
  EXPECT_EQ(d.a.back().kind, GroupKind::Dropped);
  EXPECT_EQ(d.a.back().drop_target, 22u);
  EXPECT_EQ(d.a.back().pointer, (Vec2{120, 10}));
  frame(two_groups(d));
  EXPECT_EQ(d.a.back().kind, GroupKind::None);
  // Group 22 is just a target: the press began in group 21, so 22 reports no drag of its own.
  for (const GroupResult& r : d.b) EXPECT_EQ(r.kind, GroupKind::None);
}

TEST_F(ToolkitTest, TheDraggedGroupIsDrawnAgainUnderThePointer) {
  Drop d;
  press_at(10, 10);
  frame(two_groups(d));
  // The pointer moves by (30, 20), far enough to drag, and the copy moves by the same amount: its
  // corner goes from (0, 0) to (30, 20).
  move_to(40, 30);
  frame(two_groups(d));
  ui->feed_input();
  two_groups(d)(*ui);
  std::vector<UiDrawCall> list;
  ui->render(list);
  // The outline's first quad starts at the group's corner, once in place, once moved.
  int in_place = 0, moved = 0;
  for (const UiDrawCall& call : list)
    for (const UiVertex& v : call.vertices) {
      in_place += v.position.x == 0 && v.position.y == 0;
      moved += v.position.x == 30 && v.position.y == 20;
    }
  EXPECT_GE(in_place, 1);
  EXPECT_GE(moved, 1);
  ui->new_frame(1.0f / 60);
}

TEST_F(ToolkitTest, TheStateStoreKeepsOneTypePerId) {
  ui->bool_state(5) = true;
  EXPECT_TRUE(ui->bool_state(5));
  EXPECT_EQ(ui->state_store.get_or_insert(6, "first"), "first");
  // The second value is ignored because the id already has an entry.
  EXPECT_EQ(ui->state_store.get_or_insert(6, "second"), "first");
  // Id 5 holds a bool from above, so asking for a string panics. The message names the id, the
  // stored type and the requested type.
  std::string msg = support::testing::panic_message([&] { ui->state_store.get_or_default<std::string>(5); });
  EXPECT_THAT(msg, HasSubstr("id 5"));
  EXPECT_THAT(msg, HasSubstr("bool"));
  // This spelling of std::string belongs to libstdc++; another standard library would name the
  // type differently.
  EXPECT_THAT(msg, HasSubstr("std::__cxx11::basic_string"));
}

TEST_F(ToolkitTest, CloseButtonAndCurrentWindowQueries) {
  bool closed = false;
  auto widgets = [&](ToolkitState& s) {
    WindowArgs a = window_at(1, {0, 0}, {200, 100});
    a.close_button = true;
    s.window(a);
    EXPECT_TRUE(s.is_current_window_focused());
    s.end_window();
    // Read in the same frame, after the window has ended, because the flag is gone in the next
    // one.
    closed = s.windows.at(1).want_close;
  };
  frame(widgets);
  frame(widgets);
  EXPECT_FALSE(closed);
  // The close button is as wide as the title is high, 14, and sits at the right edge from x 186,
  // so 189 lies inside it.
  press_at(200 - 14 + 3, 5);
  frame(widgets);
  EXPECT_TRUE(closed);
  frame(widgets);
  EXPECT_FALSE(closed) << "want_close lasts one frame";
  EXPECT_FALSE(ui->is_current_window_focused()) << "no current window outside a begin";
}

// One press at (60, 60) lies over three things: the modal's button from (50, 50), window 1, and
// the root's button from (60, 60). The modal has to win, and the root must not even report a
// hover.
TEST_F(ToolkitTest, WidgetsGoIntoTheModalWindowWhileItIsOpen) {
  std::vector<bool> modal_clicks, root_hovered;
  auto widgets = [&](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {300, 300}));
    s.end_window();
    WidgetContext m = s.begin_modal(9, {50, 50}, {100, 100});
    // begin_modal makes the modal the current window, so the calls up to end_modal() go into it,
    // and the window current before is restored there.
    EXPECT_EQ(m.window, &s.current_window_record());
    EXPECT_TRUE(m.focused && s.pointer_over_current);
    modal_clicks.push_back(s.button("ok", Vec2{0, 0}, Vec2{40, 20}));
    s.end_modal();
    // Back in the root, under window 1: the pointer belongs to the window, not the root.
    (void)s.button("root", Vec2{60, 60}, Vec2{40, 20});
    root_hovered.push_back(s.last_hovered);
  };
  frame(widgets);
  frame(widgets);
  press_at(60, 60);
  frame(widgets);
  EXPECT_TRUE(modal_clicks.back()) << "the modal takes the click over the window beneath";
  EXPECT_FALSE(root_hovered.back());
  // The modal takes the click without taking the front place in the focus order.
  EXPECT_EQ(ui->focus_order.front(), 1u);
}

TEST_F(ToolkitTest, AGroupOutlineShowsHoverAndHighlight) {
  const WidgetStyle& style = ui->default_skin.group;
  struct Case {
    bool hovered, highlight;
    Color want;
  };
  // Begun once before: a group's record, made in its first begin, is what makes a group
  // of the root always focused.
  frame([](ToolkitState& s) {
    s.group({.id = 5, .size = {50, 50}, .position = Vec2{0, 0}});
    s.end_window();
  });
  for (const Case& c :
       {Case{false, false, style.color}, Case{true, false, style.color_hovered},
        Case{false, true, style.color_selected}, Case{true, true, style.color_selected_hovered}}) {
    // The group is 50 wide at the origin, so x 10 is inside and x 400 is well outside.
    move_to(c.hovered ? 10 : 400, 10);
    frame([&](ToolkitState& s) {
      s.group(
          {.id = 5, .size = {50, 50}, .position = Vec2{0, 0}, .highlight = c.highlight, .hoverable = true});
      // The outline is the last command as soon as the group has begun, so it is read before
      // content or the end of the group can add more.
      const auto& outline = std::get<cmd::Rectangle>(s.windows.at(5).painter.commands().back());
      EXPECT_EQ(outline.outline, c.want) << c.hovered << c.highlight;
      EXPECT_FALSE(outline.fill);
      s.end_window();
    });
  }
}
