// A headless play in the offset-tuning mode: taps on the panel's buttons through the game
// scene's own frame, and what the scene makes of the answers.

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <variant>

#include "ui/testing/ui_fixture.h"
#include "play/scene/game.h"
#include "ui/text_button.h"
#include "offset_panel.h"
#include "play/game_harness.h"

namespace {

using namespace offsettest;
using play::scene::GameMode;
using play::scene::GameScene;
using play::scene::GameState;

class OffsetPlay : public playtest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ui::forget_materials_for_tests();
    ui::forget_widget_states_for_tests();
    painter.emplace(support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt),
                                  "painter"));
  }
  void TearDown() override {
    painter.reset();
    HeadlessTest::TearDown();
  }

  // A tuning play started at `offset`, run into its Playing state.
  std::unique_ptr<GameScene> playing(float offset, engine::config::Config config = {}) {
    chart::ChartInfo info;
    info.offset = offset;
    auto s = scene(GameMode::TweakOffset, 2, config, info);
    EXPECT_TRUE(s->enter(clock, std::nullopt));
    for (int i = 0; i < 3 && s->state != GameState::Playing; ++i) step(*s, 0.4);
    EXPECT_EQ(s->state, GameState::Playing);
    return s;
  }

  // One frame: the clock moves by dt, the scene updates and draws with the touches.
  void step(GameScene& s, double dt, std::vector<framework::Touch> touches = {}) {
    now += dt;
    ASSERT_TRUE(s.update(clock));
    ui::Ui ui(*painter, engine::Viewport{0, 0, 1280, 720});
    ui.touches = std::move(touches);
    ASSERT_TRUE(s.render(clock, ui));
  }
  void click(GameScene& s, Vec2 at) {
    step(s, 0.016, {touch_at(at, framework::TouchPhase::Started)});
    step(s, 0.016, {touch_at(at, framework::TouchPhase::Ended)});
  }
  PanelPoints points(float value) {
    ui::Ui ui(*painter, engine::Viewport{0, 0, 1280, 720});
    return panel_points(ui, texts(), value);
  }

  std::optional<ui::TextPainter> painter;
};

std::optional<std::optional<float>> pop_with(std::optional<float> value) {
  return std::optional<std::optional<float>>(std::in_place, value);
}

// The offset a pop hands down: none when the scene did not pop with a float.
std::optional<std::optional<float>> popped(play::scene::NextScene next) {
  const auto* pop = std::get_if<play::scene::next::PopWithResult>(&next);
  if (!pop) return std::nullopt;
  return std::any_cast<std::optional<float>>(pop->value);
}

TEST_F(OffsetPlay, StepTapsChangeTheOffsetAtOnce) {
  auto s = playing(0.02f);
  struct Step {
    const char* id;
    float change;
  };
  float want = 0.02f;
  for (const auto& st : std::vector<Step>{{"lg_add", 0.05f},
                                          {"sm_add", 0.005f},
                                          {"ti_add", 0.001f},
                                          {"lg_sub", -0.05f},
                                          {"ti_sub", -0.001f},
                                          {"sm_sub", -0.005f},
                                          {"sm_sub", -0.005f}}) {
    click(*s, points(s->info_offset).steps.at(st.id));
    want += st.change;
    EXPECT_EQ(s->info_offset, want) << st.id;
    // The chart follows in the very next frame: the offset is the chart's, the setting's
    // and the edited one.
    EXPECT_FLOAT_EQ(s->offset(), s->chart.offset + s->res.config.offset + want);
  }
  EXPECT_EQ(std::holds_alternative<play::scene::next::None>(s->next_scene(clock)), true);
}

TEST_F(OffsetPlay, StepsWaitForThePlayAndForInteractive) {
  // During the intro the steps do nothing.
  {
    chart::ChartInfo info;
    info.offset = 0.01f;
    auto s = scene(GameMode::TweakOffset, 2, {}, info);
    ASSERT_TRUE(s->enter(clock, std::nullopt));
    click(*s, points(0.01f).steps.at("lg_add"));
    EXPECT_EQ(s->state, GameState::Starting);
    EXPECT_EQ(s->info_offset, 0.01f);
    // Cancel answers all the same.
    click(*s, points(0.01f).cancel);
    EXPECT_EQ(popped(s->next_scene(clock)), pop_with(std::nullopt));
  }
  // Nor with the setting off, while playing.
  engine::config::Config config;
  config.interactive = false;
  auto s = playing(0.01f, config);
  click(*s, points(0.01f).steps.at("lg_add"));
  EXPECT_EQ(s->info_offset, 0.01f);
  // And in Playing they work also while the clock is paused.
  auto t = playing(0.01f);
  clock.pause();
  click(*t, points(0.01f).steps.at("lg_add"));
  EXPECT_EQ(t->info_offset, 0.01f + 0.05f);
}

TEST_F(OffsetPlay, SaveCancelAndReset) {
  struct Case {
    const char* name;
    bool save;
    bool cancel;
    std::optional<std::optional<float>> pop;
    float offset_after;
  };
  // The play starts at 0.2; one +5 ms step makes 0.205.
  const float stepped = 0.2f + 0.005f;
  const std::vector<Case> cases{
      {"save pops with the value", true, false, pop_with(stepped), stepped},
      {"cancel pops with none", false, true, pop_with(std::nullopt), stepped},
      {"reset zeroes the value and stays", false, false, std::nullopt, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = playing(0.2f);
    click(*s, points(0.2f).steps.at("sm_add"));
    ASSERT_EQ(s->info_offset, stepped);
    const auto p = points(stepped);
    click(*s, c.save ? p.save : c.cancel ? p.cancel : p.reset);
    EXPECT_EQ(s->info_offset, c.offset_after);
    EXPECT_EQ(popped(s->next_scene(clock)), c.pop);
  }
}

TEST_F(OffsetPlay, TouchesDragThePlotAndGoOn) {
  auto s = playing(0.0f);
  s->tweak_offset.state = play::scene::AnalysisDone{estimate(0.0, 0.0, 0.5f)};
  step(*s, 0.016);
  step(*s, 0.016);  // centred in the first frame, shown so in the second
  const float before = s->tweak_offset.scroll.x_scroller.offset;
  ASSERT_GT(before, 0.1f);
  // The plot lies below the title, in the panel's top half.
  const Vec2 from{0.43f + 0.3f, 0.5625f - 0.42f + 0.15f};
  const double t0 = now;
  for (int i = 0; i <= 5; ++i) {
    const auto phase = i == 0   ? framework::TouchPhase::Started
                       : i == 5 ? framework::TouchPhase::Ended
                                : framework::TouchPhase::Moved;
    const framework::Touch t = touch_at({from.x + 0.02f * static_cast<float>(i), from.y}, phase, 9);
    const auto consumed = s->touch(clock, t);
    ASSERT_TRUE(consumed);
    EXPECT_FALSE(*consumed);
    step(*s, 0.016);
  }
  ASSERT_GT(now, t0);
  EXPECT_LT(s->tweak_offset.scroll.x_scroller.offset, before - 0.05f) << "dragged right, shown further left";
}

}  // namespace
