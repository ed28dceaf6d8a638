// The frame cycle: input feed, key repeat, pointer and focus, render order, new frame.

#include <gmock/gmock.h>

#include "common/fixture.h"
#include "toolkit_fixture.h"

using namespace tktest;
using ::testing::ElementsAre;

namespace {

InputKey key(ToolkitKey k, bool shift = false, bool ctrl = false) { return {k, shift, ctrl}; }
InputKey ch(char32_t c) { return {c, false, false}; }

}  // namespace

TEST_F(ToolkitTest, AFrameWithoutWidgetsDrawsNothing) {
  // The list has no calls at all here, not even the plain one without vertices that a first
  // command would open.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(frame().empty());
  EXPECT_EQ(ui->frame_count, 3u);
}

TEST_F(ToolkitTest, AHeldKeyQueuesOnceThenRepeatsEveryFrameAfterHalfASecond) {
  std::vector<std::size_t> queued;
  key_goes_down(KeyCode::Left);
  for (int i = 0; i < 40; ++i)
    frame([&](ToolkitState& s) {
      queued.push_back(std::count(s.frame_keys.begin(), s.frame_keys.end(), key(ToolkitKey::Left)));
    });
  EXPECT_EQ(queued[0], 1u);
  // The first 30 frames after the press stay silent. Frames 31 and 32 are left open, so the test
  // does not fix the exact frame in which the repeat sets in.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(queued[i], 0u) << "frame " << i;
  for (int i = 33; i < 40; ++i) EXPECT_EQ(queued[i], 1u) << "frame " << i;
  // Let go: nothing more, and a new press starts the delay again.
  in->down.clear();
  frame([&](ToolkitState& s) { EXPECT_TRUE(s.frame_keys.empty()); });
  key_goes_down(KeyCode::Left);
  frame([&](ToolkitState& s) { EXPECT_THAT(s.frame_keys, ElementsAre(key(ToolkitKey::Left))); });
  // Had the delay not started again, the repeat would put Left in this second frame as well.
  frame([&](ToolkitState& s) { EXPECT_TRUE(s.frame_keys.empty()); });
}

// Held together, both keys queue as they go down; only the later in the mapping order can
// repeat, and the other is not queued again while held.
TEST_F(ToolkitTest, OfTwoHeldKeysOnlyTheLaterOneRepeats) {
  key_goes_down(KeyCode::Right);
  key_goes_down(KeyCode::Left);
  std::vector<std::vector<InputKey>> keys;
  for (int i = 0; i < 40; ++i) frame([&](ToolkitState& s) { keys.push_back(s.frame_keys); });
  EXPECT_THAT(keys[0], ElementsAre(key(ToolkitKey::Right), key(ToolkitKey::Left)));
  for (int i = 1; i <= 30; ++i) EXPECT_TRUE(keys[i].empty()) << "frame " << i;
  for (int i = 33; i < 40; ++i) EXPECT_THAT(keys[i], ElementsAre(key(ToolkitKey::Left))) << "frame " << i;
}

TEST_F(ToolkitTest, CharactersArriveOldestFirstAndAreDroppedUnderCtrl) {
  in->chars = {U'a', U'b'};
  frame([&](ToolkitState& s) { EXPECT_THAT(s.frame_keys, ElementsAre(ch(U'a'), ch(U'b'))); });

  in->down.insert(KeyCode::RightControl);
  in->chars = {U'c'};
  key_goes_down(KeyCode::C);
  frame([&](ToolkitState& s) {
    // The key arrives with its Ctrl flag and the character typed with it is gone; with both
    // queued, a text box would get a shortcut and a letter to insert from one stroke.
    EXPECT_THAT(s.frame_keys, ElementsAre(key(ToolkitKey::C, false, true)));
    EXPECT_TRUE(s.ctrl_held);
  });
  EXPECT_TRUE(in->chars.empty());  // taken, not left for the next frame
}

TEST_F(ToolkitTest, CtrlCCopiesOnlyARecordedSelectionAndOnlyAsTheKeyGoesDown) {
  in->down.insert(KeyCode::LeftControl);
  key_goes_down(KeyCode::C);
  // Without a recorded selection the clipboard is not touched, so its old content is not replaced
  // by an empty text.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_TRUE(clip->sets.empty());
  EXPECT_FALSE(clip->text);

  // An edit box records its selection in one frame; the next frame's feed copies it.
  in->down.erase(KeyCode::C);
  frame([](ToolkitState& s) { s.clipboard_selection = "picked"; });
  // Left Ctrl is still down, and Ctrl+X takes the same path as Ctrl+C. The selection is recorded
  // anew in each of the 30 frames, yet the text is set once: the copy hangs on the key going down,
  // not on its being held.
  key_goes_down(KeyCode::X);
  for (int i = 0; i < 30; ++i) frame([](ToolkitState& s) { s.clipboard_selection = "picked"; });
  EXPECT_THAT(clip->sets, ElementsAre("picked"));
}

TEST_F(ToolkitTest, EnterAndEscapeLastOneFrame) {
  key_goes_down(KeyCode::Enter);
  key_goes_down(KeyCode::Escape);
  frame([](ToolkitState& s) { EXPECT_TRUE(s.enter_pressed && s.escape_pressed); });
  // The flags follow the held keys, not the press: they are true again without a new press and end
  // only with the release.
  frame([](ToolkitState& s) { EXPECT_TRUE(s.enter_pressed && s.escape_pressed); });  // still held
  in->down.clear();
  frame([](ToolkitState& s) { EXPECT_FALSE(s.enter_pressed || s.escape_pressed); });
}

TEST_F(ToolkitTest, ClicksOnWindowsFocusAndDragByTheTitleBarOnly) {
  // Returns a function that builds both windows; `movable` is captured by value since it is a
  // parameter that ends with the call. The windows overlap from (100, 100) to (200, 200), so the
  // presses at (50, 50) and (50, 5) hit window 1 alone.
  auto two = [&](bool movable) {
    return [movable](ToolkitState& s) {
      s.window(window_at(1, {0, 0}, {200, 200}, movable));
      s.end_window();
      s.window(window_at(2, {100, 100}, {200, 200}, movable));
      s.end_window();
    };
  };
  frame(two(true));
  frame(two(true));
  ASSERT_THAT(ui->focus_order, ElementsAre(2, 1));

  struct Case {
    const char* name;
    bool movable;
    Vec2 press;
    std::vector<WidgetId> order;
    Vec2 window_1_after_move;  // the pointer then moves by (+30, +40)
  };
  for (const Case& c : {Case{"below the title", true, {50, 50}, {1, 2}, {0, 0}},
                        Case{"title of a movable window", true, {50, 5}, {1, 2}, {30, 40}},
                        Case{"title of a fixed window", false, {50, 5}, {1, 2}, {0, 0}}}) {
    SCOPED_TRACE(c.name);
    // gtest sets the fixture up once per test, so each case rebuilds it to lose the focus order,
    // the positions and the pointer of the case before.
    SetUp();
    frame(two(c.movable));
    frame(two(c.movable));
    press_at(c.press.x, c.press.y);
    frame(two(c.movable));
    EXPECT_EQ(ui->focus_order, c.order);
    move_to(c.press.x + 30, c.press.y + 40);
    frame(two(c.movable));
    // The press comes a whole frame before the move, so the window follows by the pointer's
    // travel: going from (50, 5) to (80, 45) moves it by (30, 40).
    EXPECT_EQ(ui->windows.at(1).position, c.window_1_after_move);
    release_at(c.press.x + 30, c.press.y + 40);
    frame(two(c.movable));
    move_to(c.press.x + 90, c.press.y + 90);
    frame(two(c.movable));
    EXPECT_EQ(ui->windows.at(1).position, c.window_1_after_move) << "the drag ends with the release";
  }
}

TEST_F(ToolkitTest, AClickInTheModalWindowLeavesTheFocusOrder) {
  auto widgets = [](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {200, 200}));
    s.end_window();
    s.window(window_at(2, {100, 100}, {200, 200}));
    s.end_window();
    s.begin_modal(9, {0, 0}, {150, 150});
    s.end_modal();
  };
  frame(widgets);
  frame(widgets);
  press_at(50, 50);  // over window 1 too, which is behind window 2
  frame(widgets);
  // A press that reached window 1 would have made the order 1, 2.
  EXPECT_THAT(ui->focus_order, ElementsAre(2, 1));
  EXPECT_EQ(ui->hovered_window, 9u);
}

TEST_F(ToolkitTest, AWindowNotBegunIsInvisibleAndIgnoresThePointer) {
  auto one = [](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {200, 200}));
    s.end_window();
  };
  frame(one);
  move_to(50, 50);
  frame(one);
  EXPECT_EQ(ui->hovered_window, 1u);
  EXPECT_TRUE(ui->is_mouse_over(50, 50));
  frame();  // not begun
  frame();
  EXPECT_EQ(ui->hovered_window, 0u);
  EXPECT_FALSE(ui->is_mouse_over(50, 50));
  EXPECT_TRUE(ui->pointer_over_current);  // the root takes the pointer
  EXPECT_TRUE(frame().empty());
}

// The flat position in the draw list of the first vertex at (x, y), or -1.
long vertex_at(const std::vector<UiDrawCall>& list, float x, float y) {
  // Counts on across the calls, so a smaller number means drawn earlier and therefore further
  // back. Exact comparison works because the tests look for whole-number coordinates.
  long n = 0;
  for (const UiDrawCall& call : list)
    for (const UiVertex& v : call.vertices) {
      if (v.position.x == x && v.position.y == y) return n;
      ++n;
    }
  return -1;
}

TEST_F(ToolkitTest, WindowsRenderBackToFrontAndChildrenOnlyWhereTheyShow) {
  auto widgets = [](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {200, 200}));
    // A group is closed by the same end_window as a window, so the ends pair up from the inside
    // out; the third one closes window 1.
    s.group({.id = 11, .size = {50, 50}, .position = Vec2{10, 10}});
    s.end_window();
    s.group({.id = 12, .size = {50, 50}, .position = Vec2{400, 10}});  // beyond the parent's right edge
    s.end_window();
    s.end_window();
    s.window(window_at(2, {300, 0}, {100, 100}));
    s.end_window();
  };
  frame(widgets);
  auto list = frame(widgets);
  ASSERT_THAT(ui->focus_order, ElementsAre(2, 1));
  // Window frames start their sprite grid at the window's corner; content starts at (1, 15).
  EXPECT_LT(vertex_at(list, 0, 0), vertex_at(list, 300, 0));
  // Group positions count from the content corner: (10, 10) + (1, 15) = (11, 25). The second group
  // lands at x = 401, beyond the 200 wide parent.
  EXPECT_GE(vertex_at(list, 11, 25), 0) << "the group inside the content area is drawn";
  EXPECT_EQ(vertex_at(list, 401, 25), -1) << "the group outside it is not";

  // Focus decides the render order: window 1 comes to the front, so its vertices now follow those
  // of window 2 in the list.
  ui->focus_window(1);
  list = frame(widgets);
  EXPECT_GT(vertex_at(list, 0, 0), vertex_at(list, 300, 0));
}

// ---- Through the global context -----------------------------------------------------------

class ToolkitInContextTest : public fwtest::FrameworkTest {};

TEST_F(ToolkitInContextTest, TheGlobalContextRunsTheToolkitAndBorrowsItOnce) {
  ASSERT_NE(dynamic_cast<ToolkitState*>(g().toolkit.get()), nullptr);
  g().chars_pressed_ui = {U'x', U'y'};
  frame();
  EXPECT_EQ(gl.count("glDrawElementsInstanced"), 0u) << "nothing drawn, nothing submitted";
  EXPECT_TRUE(g().toolkit_draw_list.empty());
  EXPECT_TRUE(g().chars_pressed_ui.empty());

  // Keeps the borrow until the end of the test. The second call below panics only because `root`
  // is still alive.
  auto root = toolkit_root();
  EXPECT_EQ(root->frame_count, 1u);
  EXPECT_THAT(fwtest::panic_message([] { auto again = toolkit_root(); }),
              ::testing::HasSubstr("already borrowed"));
}

TEST_F(ToolkitInContextTest, TheFrameDriverInputReadsTheFrameInLogicalPixels) {
  // Set before start(), and the pointer is given in physical pixels: (200, 100) / 2 = (100, 50).
  display.state.window_scale = 2.0f;
  start();
  g().mouse_position = {200, 100};
  g().mouse_pressed.insert(MouseButton::Left);
  g().keys_down.insert(KeyCode::Left);
  g().chars_pressed_ui = {U'x', U'y'};
  FrameDriverInput in;
  EXPECT_EQ(in.pointer(), (Vec2{100, 50}));
  EXPECT_TRUE(in.left_pressed());
  EXPECT_FALSE(in.left_released());
  EXPECT_TRUE(in.is_key_down(KeyCode::Left));
  EXPECT_FALSE(in.is_key_pressed(KeyCode::Left));
  EXPECT_EQ(in.dpi_scale(), 2.0f);
  EXPECT_EQ(in.screen_size(), (Vec2{1280, 720}));
  std::vector<char32_t> chars;
  in.take_chars(chars);
  EXPECT_THAT(chars, ElementsAre(U'x', U'y'));
}

// The list keeps last frame's calls for their storage; what it then holds is this frame's
// drawing alone, as a fresh list would get it.
TEST_F(ToolkitTest, AReusedDrawListHoldsOnlyThisFramesCalls) {
  const Texture2D tex{window::Texture{7, 4, 4, window::TextureFormat::RGBA8}};
  auto big = [&](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {300, 300}));
    for (int i = 0; i < 20; ++i) (void)s.button("button");
    (void)s.texture(tex, 10, 10);
    s.label("after the texture");
    s.end_window();
  };
  auto small = [](ToolkitState& s) { s.label("one"); };
  std::vector<UiDrawCall> reused;
  // The order makes the list shrink, empty and grow again, so calls left over from a larger frame
  // would show in the next one. The empty entry is a frame without widgets; it is tested before
  // the call because calling an empty std::function throws.
  for (const auto& widgets :
       std::vector<std::function<void(ToolkitState&)>>{big, small, {}, big, small, big}) {
    ui->feed_input();
    if (widgets) widgets(*ui);
    ui->render(reused);
    std::vector<UiDrawCall> fresh;
    // Both renders come before new_frame, so they draw the same recorded frame; the list that
    // starts empty gives the expected result.
    ui->render(fresh);
    ui->new_frame(1.0f / 60);
    ASSERT_EQ(reused.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(reused[i].vertices.size(), fresh[i].vertices.size()) << i;
      EXPECT_EQ(reused[i].indices, fresh[i].indices) << i;
      EXPECT_EQ(reused[i].texture, fresh[i].texture) << i;
      EXPECT_EQ(reused[i].clip.has_value(), fresh[i].clip.has_value()) << i;
    }
  }
}
