/*
 * Drives the stage's window callbacks by hand and checks what frame input reports for them. Events
 * gather until collect_frame_input closes a frame; frame_touches, current_touches and
 * append_frame_keys then read that frame, while take_wheel also empties what it reads. Each test
 * therefore sends events first, collects, and only then looks. The last test needs no window and
 * checks the mapping from window pixels to play coordinates on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "ui/frame_input.h"
#include "framework/camera.h"

namespace {

using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;
using namespace ui;

// Subscribes to input before each test body runs, because events sent ahead of the first
// collect_frame_input would have no subscriber to record them.
class FrameInputTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    collect_frame_input();  // subscribes
  }
};

TEST_F(FrameInputTest, MouseButtonsBecomeTouchesAndTheHeldLeftButtonMoves) {
  stage->mouse_button_down_event(*ctx, framework::MouseButton::Right, 10, 20);
  stage->mouse_button_up_event(*ctx, framework::MouseButton::Right, 11, 21);
  stage->mouse_button_down_event(*ctx, framework::MouseButton::Left, 30, 40);
  collect_frame_input();
  // Touches made from mouse buttons carry minus infinity as their time, unlike real touches, which
  // keep the time they came with.
  const double none = -std::numeric_limits<double>::infinity();
  // Recorded events come first, in the order sent, and the held left button's move is appended
  // last. The right button gets no move, since it was released before the frame was collected.
  EXPECT_EQ(frame_touches(),
            (std::vector<Touch>{{engine::kRightButtonTouch, TouchPhase::Started, {10, 20}, none},
                                {engine::kRightButtonTouch, TouchPhase::Ended, {11, 21}, none},
                                {engine::kLeftButtonTouch, TouchPhase::Started, {30, 40}, none},
                                {engine::kLeftButtonTouch, TouchPhase::Moved, {30, 40}, none}}));
  // Still held a frame later: only the move.
  collect_frame_input();
  EXPECT_EQ(frame_touches(),
            (std::vector<Touch>{{engine::kLeftButtonTouch, TouchPhase::Moved, {30, 40}, none}}));
  stage->mouse_button_up_event(*ctx, framework::MouseButton::Left, 30, 40);
  stage->mouse_button_down_event(*ctx, framework::MouseButton::Middle, 1, 1);
  stage->mouse_button_up_event(*ctx, framework::MouseButton::Unknown, 1, 1);
  collect_frame_input();
  const auto t = frame_touches();
  // Release, middle press and unknown release make three. A fourth entry would mean the left
  // button still counted as held after its release.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  EXPECT_EQ(t[1].id, engine::kMiddleButtonTouch);
  EXPECT_EQ(t[2].id, engine::kOtherButtonTouch);
}

TEST_F(FrameInputTest, TouchesKeepTheirIdsPhasesAndTimes) {
  framework::set_simulate_mouse_with_touch(false);
  stage->touch_event(*ctx, window::WindowTouchPhase::Started, 5, 800, 450, 1.5);
  stage->touch_event(*ctx, window::WindowTouchPhase::Cancelled, 5, 810, 450, 1.6);
  collect_frame_input();
  const auto px = frame_touches();
  ASSERT_EQ(px.size(), 2u);
  EXPECT_EQ(px[0], (Touch{5, TouchPhase::Started, {800, 450}, 1.5}));
  EXPECT_EQ(px[1].phase, TouchPhase::Cancelled);
  const auto play = current_touches();
  // The same touch is read in two systems: frame_touches gives window pixels, (800, 450), and
  // current_touches gives play coordinates, where the centre is the origin.
  EXPECT_EQ(play[0].position, (Vec2{0, 0}));  // the window's centre
  EXPECT_EQ(play[0].time, 1.5);
}

TEST_F(FrameInputTest, KeysWithoutRepeatsAndTheWheelTakenOnce) {
  stage->key_down_event(*ctx, window::KeyCode::Space, {}, false);
  stage->key_down_event(*ctx, window::KeyCode::Space, {}, true);
  stage->key_down_event(*ctx, window::KeyCode::Space, {}, true);
  stage->key_up_event(*ctx, window::KeyCode::Space, {});
  stage->mouse_wheel_event(*ctx, 0, 1);
  stage->mouse_wheel_event(*ctx, 0.5f, 2);
  collect_frame_input();
  std::vector<engine::PolledInputEvent> keys;
  append_frame_keys(keys);
  const auto space = static_cast<std::uint8_t>(window::KeyCode::Space);
  // Of the four key events the two flagged as repeats are dropped, leaving one press and one
  // release.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].id, space);
  EXPECT_TRUE(keys[0].pressed);
  EXPECT_EQ(keys[1].key, space);
  EXPECT_FALSE(keys[1].pressed);
  EXPECT_LE(keys[0].time, keys[1].time);
  // Wheel steps add up between reads: 0 + 0.5 across and 1 + 2 along give (0.5, 3). Reading resets
  // the sum, so the second call returns zero.
  EXPECT_EQ(take_wheel(), (Vec2{0.5f, 3}));
  EXPECT_EQ(take_wheel(), (Vec2{0, 0}));
}

TEST(FrameInputMapping, WindowPixelsToPlayCoordinates) {
  struct Case {
    std::string name;
    engine::Viewport viewport;
    bool mirror;
    float screen_height;
    Vec2 point, play;
  };
  for (const Case& c : std::vector<Case>{
           {"a half-width viewport's right edge", {0, 0, 800, 900}, false, 900, {800, 450}, {1, 0}},
           {"mirrored", {0, 0, 800, 900}, true, 900, {0, 450}, {1, 0}},
           {"2:1 window, top edge", {0, 0, 1600, 800}, false, 800, {800, 0}, {0, -0.5f}},
           {"2:1 window, bottom edge", {0, 0, 1600, 800}, false, 800, {800, 800}, {0, 0.5f}},
           {"a viewport raised from the bottom", {0, 100, 1600, 800}, false, 900, {0, 0}, {-1, -0.5f}},
       }) {
    // Both axes are divided by half the viewport's width, so x spans -1 to 1 and y depends on the
    // aspect: at 1600x800 the top edge is (0 - 400) / 800 = -0.5. Viewport y counts from the
    // bottom and points from the top, hence the screen height: with 900, the raised viewport's top
    // is 900 - 100 - 800 = 0.
    const Vec2 p = engine::to_play(c.point, {c.viewport, c.mirror}, c.screen_height);
    EXPECT_NEAR(p.x, c.play.x, 1e-6) << c.name;
    EXPECT_NEAR(p.y, c.play.y, 1e-6) << c.name;
  }
}

}  // namespace
