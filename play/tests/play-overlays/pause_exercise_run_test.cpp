// An exercise play on the scene stack, frame by frame: the first lead-in waits at the range
// start, the range is typed into the text-input dialog, the speed slider is dragged, and
// after the resume the clock runs to the range end and is put back to its start.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "log/log.h"
#include "ui/input.h"
#include "play/scene/scene_stack.h"
#include "pause_fixture.h"

namespace {

using namespace pausetest;
using play::scene::SceneStack;

class PauseExerciseRun : public PauseTest {
 protected:
  void TearDown() override {
    ui::reset_requests_for_tests();
    PauseTest::TearDown();
  }

  // One frame of the stack, 1/60 s after the last, with this frame's touches, characters
  // and keys.
  void step(SceneStack& stack, const std::vector<Tap>& taps = {}, std::u32string_view typed = U"",
            std::initializer_list<window::KeyCode> keys = {}) {
    now += 1.0 / 60.0;
    queue(taps);
    for (char32_t c : typed) stage->char_event(*ctx, c, {}, false);
    for (window::KeyCode k : keys) stage->key_down_event(*ctx, k, {}, false);
    auto updated = stack.update();
    ASSERT_TRUE(updated) << updated.error().one_line();
    auto rendered = stack.render(*painter);
    ASSERT_TRUE(rendered) << rendered.error().one_line();
    framework::get_context().keys_pressed.clear();
  }

  // The speed knob, from 1.0 to 1.5: the slider sits 0.3 right and 0.3 up, its track of
  // 0.5 under its caption.
  void drag_speed_knob(SceneStack& stack) {
    ui::Ui probe(*painter, engine::Viewport{0, 0, 1280, 720});
    const float caption =
        probe.text(fmt::format("{}: {:.3f}", "Speed Multiplier", 1.0f)).size(0.4f).measure().h;
    const float ky = -0.3f + caption + 0.03f;
    step(stack, {started(0.3f + 0.5f / 3, ky, 6)});
    step(stack, {moved(0.3f + 0.5f * 2 / 3, ky, 6)});
    step(stack, {ended(0.3f + 0.5f * 2 / 3, ky, 6)});
  }

  // A tap on a range button where it was last drawn, then the bound typed anew.
  void set_bound(SceneStack& stack, const ui::RectButton& button, std::u32string_view text) {
    ASSERT_TRUE(button.quad);
    const auto& q = *button.quad;
    const float x = (q[0].x + q[2].x) / 2, y = (q[0].y + q[2].y) / 2;
    step(stack, {started(x, y, 5)});
    step(stack, {ended(x, y, 5)});
    ASSERT_NE(ui::current_input_dialog(), nullptr);
    step(stack, {}, U"", {window::KeyCode::Delete});
    step(stack, {}, text, {window::KeyCode::Enter});
    EXPECT_EQ(ui::current_input_dialog(), nullptr);
  }
};

TEST_F(PauseExerciseRun, RangeTypedInThenLooped) {
  chart::ChartInfo info;
  info.offset = 1.0f;
  auto owned = scene(GameMode::Exercise, 2, {}, info, 12.0);
  owned->exercise_start = 1.0;  // a new exercise play starts at the chart's offset
  GameScene& s = *owned;
  SceneStack stack(std::move(owned), clock);
  ASSERT_TRUE(stack.top().enter(stack.clock, std::nullopt));

  while (now < 100.8) step(stack);
  EXPECT_EQ(s.state, GameState::Playing);
  EXPECT_TRUE(stack.clock.paused()) << "the first lead-in waits for the player";
  EXPECT_NEAR(stack.clock.now(), 1.0, 1e-9);

  set_bound(stack, s.exercise_start_button, U"00:00:02.00");
  EXPECT_EQ(s.exercise_start, 2.0);
  set_bound(stack, s.exercise_end_button, U"00:00:06.00");
  EXPECT_EQ(s.exercise_end, 6.0);
  EXPECT_TRUE(stack.clock.paused());

  drag_speed_knob(stack);
  EXPECT_FLOAT_EQ(s.res.config.speed, 1.5f);

  tarvo_log::LogCapture capture;
  step(stack, {started(0.17f, -0.3f, 8)});
  ASSERT_FALSE(stack.clock.paused());
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Debug, "recreating music"));
  EXPECT_EQ(stack.clock.speed, 1.5);
  // The clock stood before the range: play goes on 3 s before its start.
  EXPECT_NEAR(stack.clock.now(), 2.0 - 3.0, 1e-9);
  EXPECT_EQ(s.state, GameState::BeforeMusic);

  double last_running = -10.0;
  for (int i = 0; i < 3000 && !stack.clock.paused(); ++i) {
    last_running = stack.clock.now();
    step(stack);
  }
  ASSERT_TRUE(stack.clock.paused()) << "the clock ran past the range end";
  EXPECT_NEAR(stack.clock.now(), 2.0, 1e-9);
  EXPECT_GT(last_running, 6.0 - 1.5 / 60.0 - 1e-6);
  EXPECT_LE(last_running, 6.0);
  EXPECT_EQ(s.state, GameState::Playing);
  EXPECT_FALSE(s.resume_countdown);
}

// A window wider than the chart: the chart area sits between bars, and the touches the
// Ui holds (window coordinates) are stretched onto it for the slider.
TEST_F(PauseExerciseRun, ControlsInAPillarboxedChartArea) {
  display.state.width = 1600;
  stage->resize_event(*ctx, 1600, 720);
  chart_left = 160;
  auto owned = paused_at(GameMode::Exercise, 3.0, 12.0);
  GameScene& s = *owned;
  SceneStack stack(std::move(owned), clock);
  step(stack);
  ASSERT_TRUE(s.res.camera.viewport_rect);
  EXPECT_EQ(s.res.camera.viewport_rect->x, 160);
  drag_speed_knob(stack);
  EXPECT_FLOAT_EQ(s.res.config.speed, 1.5f);
  set_bound(stack, s.exercise_end_button, U"9");
  EXPECT_EQ(s.exercise_end, 9.0);
  step(stack, {started(0.17f, -0.3f, 8)});
  EXPECT_FALSE(stack.clock.paused());
}

TEST_F(PauseExerciseRun, OnlyTheRangeButtonsKeepTheirTouches) {
  auto s = paused_at(GameMode::Exercise, 3.0, 12.0);
  ASSERT_TRUE(frame(*s));
  ASSERT_TRUE(s->exercise_start_button.quad);
  const auto& q = *s->exercise_start_button.quad;
  const framework::Vec2 on{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
  auto touch = [](framework::TouchPhase phase, framework::Vec2 p) {
    return framework::Touch{9, phase, p, 0};
  };
  // Started on the button and ended beside it: the button keeps the touch to its end.
  auto a = s->touch(clock, touch(framework::TouchPhase::Started, on));
  auto b = s->touch(clock, touch(framework::TouchPhase::Ended, {on.x, on.y + 0.2f}));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(*a);
  EXPECT_TRUE(*b);
  auto c = s->touch(clock, touch(framework::TouchPhase::Started, {0.5f, -0.2f}));
  ASSERT_TRUE(c);
  EXPECT_FALSE(*c) << "left for the speed slider";
}

}  // namespace
