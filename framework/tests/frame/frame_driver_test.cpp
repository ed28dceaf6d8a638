/*
 * Drives a headless stage by hand and checks what the framework's free functions report
 * afterwards. Window events go straight to the stage and change input state at once, while frame()
 * runs one draw, which steps the routines and then ages the input. Where a frame() call stands
 * among the events is therefore part of what each test checks. Calling start() builds a new
 * context, so tests use it after changing the display or dropping the global context.
 */
#include <gtest/gtest.h>

#include <time.h>

#include "common/fixture.h"
#include "framework/context.h"
#include "framework/exec.h"
#include "framework/telemetry.h"

using namespace framework;
using window::WindowTouchPhase;

namespace {

class FrameDriverTest : public fwtest::FrameworkTest {
 protected:
  // The fixed time of 1.5 is what the touch test later reads back from the stored touch.
  void touch(WindowTouchPhase p, std::uint64_t id, float x, float y) {
    stage->touch_event(*ctx, p, id, x, y, 1.5);
  }
};

// Two suspensions split the body into three parts, so the count rises once per resume and the
// third resume completes the task. The counter belongs to the caller and can still be read after
// the coroutine is gone.
support::FrameTask<void> three_frames(int* polls) {
  ++*polls;
  co_await support::next_frame();
  ++*polls;
  co_await support::next_frame();
  ++*polls;
}

}  // namespace

TEST_F(FrameDriverTest, MainRoutineCompletesAtFrameThreeAndTheWindowQuits) {
  int polls = 0, coroutine_polls = 0;
  set_main_routine(three_frames(&polls));
  // The counter is passed as a parameter, not captured: parameters are copied into the coroutine's
  // own frame, while a capture would die with the temporary lambda at the end of this statement.
  start_coroutine([](int* n) -> support::FrameTask<void> {
    for (;;) {
      ++*n;
      co_await support::next_frame();
    }
  }(&coroutine_polls));
  frame();
  frame();
  // After two resumes the main routine is still suspended, so no quit may have been ordered yet.
  EXPECT_EQ(display.quit_orders, 0);
  frame();
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(display.quit_orders, 1);
  EXPECT_FALSE(has_main_routine());
  // Coroutines step only while the main routine is pending: not in its last frame.
  EXPECT_EQ(coroutine_polls, 2);
  // A further frame without a main routine steps nothing and must not order a second quit.
  frame();
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(coroutine_polls, 2);
  EXPECT_EQ(display.quit_orders, 1);
}

TEST_F(FrameDriverTest, TouchesKeepTheLastEventPerIdAndAge) {
  // With simulation off, these touches do not also act as the left mouse button.
  set_simulate_mouse_with_touch(false);
  touch(WindowTouchPhase::Started, 1, 5, 5);
  touch(WindowTouchPhase::Ended, 1, 6, 6);
  touch(WindowTouchPhase::Started, 2, 10, 10);
  touch(WindowTouchPhase::Moved, 2, 11, 11);
  touch(WindowTouchPhase::Moved, 2, 12, 13);
  auto t = touches();
  // Five events leave two entries: id 1 went from Started to Ended, and id 2 keeps only its last
  // move, to (12, 13).
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  EXPECT_EQ(t[1].phase, TouchPhase::Moved);
  EXPECT_EQ(t[1].position, (Vec2{12, 13}));
  EXPECT_EQ(t[1].time, 1.5);
  frame();
  t = touches();
  // The frame drops the ended touch and turns the moved one into Stationary, though no new event
  // came for it.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].id, 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Stationary);
  // A resting finger sends no events, so its entry has to survive further frames unchanged.
  frame();
  EXPECT_EQ(touches()[0].phase, TouchPhase::Stationary);
}

TEST_F(FrameDriverTest, SimulatedMouseFollowsTouchesAndACancelReleasesTheButton) {
  touch(WindowTouchPhase::Started, 9, 40, 50);
  EXPECT_TRUE(is_mouse_button_down(MouseButton::Left));
  EXPECT_TRUE(is_mouse_button_pressed(MouseButton::Left));
  frame();
  touch(WindowTouchPhase::Moved, 9, 41, 52);
  EXPECT_EQ(mouse_position(), (Vec2{41, 52}));
  // The frame before has used up the press, so the release seen here can only come from the
  // cancel.
  touch(WindowTouchPhase::Cancelled, 9, 41, 52);
  EXPECT_FALSE(is_mouse_button_down(MouseButton::Left));
  EXPECT_TRUE(is_mouse_button_released(MouseButton::Left));
}

TEST_F(FrameDriverTest, KeysCharactersWheelAndGrabbedMotionLiveAsLongAsTheyShould) {
  // D goes in before A, so insertion order and code order disagree and the check below can tell
  // them apart.
  stage->key_down_event(*ctx, KeyCode::D, {}, false);
  stage->key_down_event(*ctx, KeyCode::A, {}, false);
  EXPECT_TRUE(is_key_pressed(KeyCode::D));
  EXPECT_EQ(get_last_key_pressed(), KeyCode::A);  // ordered by code
  frame();
  // A repeat of a held key keeps it down but does not count as a new press.
  stage->key_down_event(*ctx, KeyCode::D, {}, true);
  EXPECT_TRUE(is_key_down(KeyCode::D));
  EXPECT_FALSE(is_key_pressed(KeyCode::D));
  stage->key_up_event(*ctx, KeyCode::D, {});
  EXPECT_TRUE(is_key_released(KeyCode::D));
  frame();
  EXPECT_FALSE(is_key_released(KeyCode::D));
  EXPECT_FALSE(get_last_key_pressed());

  // Two characters arrive before the frame and one after it. The program takes the newest first
  // and across frames: c, b, then a.
  stage->char_event(*ctx, U'a', {}, false);
  stage->char_event(*ctx, U'b', {}, false);
  frame();
  // Unlike a repeated key press, a repeated character is still queued.
  stage->char_event(*ctx, U'c', {}, true);
  EXPECT_EQ(get_char_pressed(), U'c');
  EXPECT_EQ(get_char_pressed(), U'b');
  EXPECT_EQ(get_char_pressed_ui(), U'c');  // the toolkit's own copy, until its next feed
  frame();
  EXPECT_FALSE(get_char_pressed_ui());
  EXPECT_EQ(get_char_pressed(), U'a');  // the program's characters wait to be taken

  stage->mouse_wheel_event(*ctx, 1, 2);
  // The later wheel event replaces the earlier one within a frame; adding them up would give (1,
  // -1).
  stage->mouse_wheel_event(*ctx, 0, -3);
  EXPECT_EQ(mouse_wheel(), (Vec2{0, -3}));
  frame();
  EXPECT_EQ(mouse_wheel(), (Vec2{0, 0}));

  stage->mouse_motion_event(*ctx, 100, 100);
  set_cursor_grab(true);
  EXPECT_TRUE(display.cursor_grabbed);
  // While the cursor is grabbed, absolute positions are ignored and only raw deltas move the
  // mouse: 100 + 5 and 100 - 5.
  stage->mouse_motion_event(*ctx, 300, 300);
  EXPECT_EQ(mouse_position(), (Vec2{100, 100}));
  stage->raw_mouse_motion(*ctx, 5, -5);
  EXPECT_EQ(mouse_position(), (Vec2{105, 95}));
}

// Frame times and the context's start are taken on the monotonic clock, so a change of the
// wall clock cannot make a frame last an hour or no time at all.
TEST_F(FrameDriverTest, FrameTimesAreTakenOnTheMonotonicClock) {
  // Reads the same clock in seconds, so its values can be compared directly with the context's
  // times.
  auto mono = [] {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  };
  // Each recorded time is bracketed by a reading before and after the call. A time from another
  // clock would fall outside the bracket.
  const double before_start = mono();
  start();
  const double after_start = mono();
  EXPECT_LE(before_start, g().start_time);
  EXPECT_LE(g().start_time, after_start);
  const double before_frame = mono();
  frame();
  const double after_frame = mono();
  EXPECT_LE(before_frame, g().last_frame_time);
  EXPECT_LE(g().last_frame_time, after_frame);
  // The frame time spans at most from the context's start to the end of the frame, and both lie
  // between these two readings.
  EXPECT_LE(g().frame_time, after_frame - before_start);
}

TEST_F(FrameDriverTest, FrameTimeSizesAndQuitNegotiation) {
  // No frame has been measured yet, so the nominal value is reported.
  EXPECT_FLOAT_EQ(get_frame_time(), 1.0f / 60.0f);
  frame();
  EXPECT_GT(get_frame_time(), 0.0f);
  EXPECT_LT(get_frame_time(), 1.0f);
  EXPECT_GE(get_time(), 0.0);

  // Sizes are given in physical pixels and reported divided by the scale: 1920 / 1.5 = 1280 and
  // 1080 / 1.5 = 720.
  display.state.width = 1920;
  display.state.height = 1080;
  display.state.window_scale = 1.5;
  start();
  EXPECT_FLOAT_EQ(screen_width(), 1280);
  EXPECT_FLOAT_EQ(screen_height(), 720);
  stage->resize_event(*ctx, 960, 600);
  EXPECT_FLOAT_EQ(screen_width(), 640);
  // Mouse positions are scaled in the same way, to (640, 400). That is the bottom-right corner of
  // the resized window, hence (1, 1) in local coordinates.
  stage->mouse_motion_event(*ctx, 960, 600);
  EXPECT_EQ(mouse_position(), (Vec2{640, 400}));
  EXPECT_EQ(mouse_position_local(), (Vec2{1, 1}));

  // Without prevent_quit() the request goes through: nothing is cancelled.
  stage->quit_requested_event(*ctx);
  EXPECT_EQ(display.quit_cancels, 0);
  prevent_quit();
  stage->quit_requested_event(*ctx);
  EXPECT_EQ(display.quit_cancels, 1);
  // The flag lets the program react to the cancelled request, and lasts until the end of the
  // frame.
  EXPECT_TRUE(is_quit_requested());
  frame();
  EXPECT_FALSE(is_quit_requested());
}

TEST_F(FrameDriverTest, SubscribersGetEveryEventInOrder) {
  // Registering comes first, so that all the events below reach this subscriber's queue.
  std::size_t id = register_input_subscriber();
  stage->mouse_button_down_event(*ctx, MouseButton::Left, 1, 2);
  stage->key_down_event(*ctx, KeyCode::J, {}, true);
  stage->touch_event(*ctx, WindowTouchPhase::Ended, 4, 5, 6, 7.0);
  auto events = take_input_events(id);
  // The simulated mouse of the touch is queued before the touch itself.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<event::MouseButtonDown>(events[0]));
  EXPECT_TRUE(std::get<event::KeyDown>(events[1]).repeat);
  EXPECT_TRUE(std::holds_alternative<event::MouseButtonUp>(events[2]));
  EXPECT_EQ(std::get<event::Touch>(events[3]).time, 7.0);
  // Taking the events empties the queue, so a second take returns none.
  EXPECT_TRUE(take_input_events(id).empty());
}

TEST_F(FrameDriverTest, MissingContextsAndTelemetryMisuseStop) {
  // Without a global context both getters have to panic, each with its own message.
  reset_global_context_for_tests();
  EXPECT_EQ(fwtest::panic_message([] { get_context(); }), "explicit panic");
  EXPECT_EQ(fwtest::panic_message([] { get_quad_context(); }), "assertion failed: !QUAD_CONTEXT.is_null()");
  start();
  telemetry::begin_gpu_query("A");
  EXPECT_EQ(fwtest::panic_message([] { telemetry::begin_gpu_query("B"); }),
            "Only one active query is allowed by OpenGL");
  // The refused "B" leaves "A" active, so this end succeeds and the next one has nothing to close.
  telemetry::end_gpu_query();
  EXPECT_EQ(fwtest::panic_message([] { telemetry::end_gpu_query(); }), "End query without begin query");
  // Zones record only after gathering resumes, which applies at the next frame reset.
  telemetry::resume_gathering();
  // The first frame puts the resume into effect and the second is the one whose zones are
  // recorded.
  frame();
  frame();
  auto f = telemetry::frame();
  ASSERT_EQ(f.zones.size(), 1u);
  EXPECT_EQ(f.zones[0].name, "Event::draw");
  ASSERT_EQ(f.zones[0].children.size(), 2u);
  EXPECT_EQ(f.zones[0].children[0].name, "Event::draw begin_frame");
  EXPECT_EQ(f.zones[0].children[1].name, "Event::draw end_frame");
  EXPECT_EQ(fwtest::panic_message([] { telemetry::end_zone(); }), "end_zone called without begin_zone");
  // The zone is left open on purpose, so that the reset finds an unpaired begin.
  telemetry::begin_zone("open");
  EXPECT_EQ(fwtest::panic_message([] { telemetry::reset(); }),
            "New frame started with unpaired begin/end zones.");
}

TEST_F(FrameDriverTest, AFrameCaptureCoversExactlyTheFrameAfterTheRequest) {
  telemetry::capture_frame();
  frame();  // the request is taken at this frame's end
  EXPECT_TRUE(telemetry::is_capturing());
  // One triangle per frame gives the captured call its three indices.
  set_main_routine([]() -> support::FrameTask<void> {
    for (;;) {
      // The spans point into temporary vectors, which live until the end of this full expression
      // and so cover the call.
      framework::get_context().quad_gl.geometry(
          std::span<const QuadVertex>(std::vector<QuadVertex>(3)),
          std::span<const std::uint16_t>(std::vector<std::uint16_t>{0, 1, 2}));
      co_await support::next_frame();
    }
  }());
  frame();
  EXPECT_FALSE(telemetry::is_capturing());
  auto captured = telemetry::captures();
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].index_count, 3);
  EXPECT_EQ(captured[0].texture.raw.width, 128u);
  // This frame draws the same triangle, but the capture is over and the list must not grow.
  frame();
  EXPECT_EQ(telemetry::captures().size(), 1u);
}
