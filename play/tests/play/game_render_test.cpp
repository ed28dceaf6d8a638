// The play picture on the recording GL table: the letterbox, the off-screen target and its
// multisampling, and the notes judged Bad.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ui/testing/ui_fixture.h"
#include "chart/core/render.h"
#include "game_harness.h"

namespace {

using namespace playtest;
using play::scene::GameMode;
using play::scene::GameState;

class GameRender : public HeadlessTest {
 protected:
  // The base class must run first, as it makes the graphics context. Materials kept from an
  // earlier test are forgotten before the painter and the scenes use this one.
  void SetUp() override {
    HeadlessTest::SetUp();
    ui::forget_materials_for_tests();
    painter.emplace(
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "p"));
  }
  // The painter goes first, while the context it was made under is still in place; the base class
  // then resets the global one.
  void TearDown() override {
    painter.reset();
    HeadlessTest::TearDown();
  }
  // Draws one frame into a window of the given size, with a new `Ui` each time. It does not update
  // the scene, so state and chart time stay as the test set them.
  support::Result<void> frame(play::scene::GameScene& s, std::int32_t w, std::int32_t h) {
    ui::Ui ui(*painter, engine::Viewport{0, 0, w, h});
    return s.render(clock, ui);
  }
  std::optional<ui::TextPainter> painter;
};

// A window wider than the wanted ratio gets bars at the sides; a narrower one is filled unless the
// chart forces its ratio. A ratio in the settings wins over the chart's, and NaN stands for no
// ratio at all.
TEST_F(GameRender, LetterboxOfTheChartArea) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::int32_t w, h;
    float info_ratio;
    bool force;
    std::optional<float> setting;
    framework::IRect area;
    float ratio;
  };
  // At 1600x900 and 4:3 the width is 900 * 4/3 = 1200, leaving (1600 - 1200) / 2 = 200 on each
  // side. Forcing 16:9 into 900x1600 gives a height of 506.25, cut to 506, and a top of (1600 -
  // 506) / 2 = 547.
  const std::vector<Case> cases{
      {"wider window: bars at the sides",
       1600,
       900,
       4.0f / 3.0f,
       false,
       std::nullopt,
       {200, 0, 1200, 900},
       4.0f / 3},
      {"narrower window fills it", 900, 1600, 16.0f / 9.0f, false, std::nullopt, {0, 0, 900, 1600}, 0.5625f},
      {"forced: bars top and bottom",
       900,
       1600,
       16.0f / 9.0f,
       true,
       std::nullopt,
       {0, 547, 900, 506},
       16.0f / 9},
      {"the setting overrides the chart", 1600, 900, 16.0f / 9.0f, false, 1.0f, {350, 0, 900, 900}, 1.0f},
      {"no ratio: the window's", 1600, 900, nan, false, std::nullopt, {0, 0, 1600, 900}, 16.0f / 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::config::Config config;
    config.aspect_ratio = c.setting;
    chart::ChartInfo info;
    info.aspect_ratio = c.info_ratio;
    info.force_aspect_ratio = c.force;
    auto s = scene(GameMode::Normal, 2, config, info);
    ASSERT_TRUE(frame(*s, c.w, c.h));
    ASSERT_TRUE(s->res.camera.viewport_rect);
    const auto& r = *s->res.camera.viewport_rect;
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{c.area.x, c.area.y, c.area.w, c.area.h}));
    EXPECT_FLOAT_EQ(s->res.aspect_ratio, c.ratio);
  }
}

TEST_F(GameRender, TargetRebuiltOncePerResize) {
  // The context must allow at least the four samples asked for, otherwise no multisampled
  // renderbuffer would be made and there would be nothing to count.
  gl.max_samples = 8;
  engine::config::Config config;
  config.sample_count = 4;
  auto s = scene(GameMode::Normal, 2, config);
  // The size changes at the first and third frames only. That makes two targets, and one deletion
  // when the second replaces the first; the second is still alive when the calls are counted.
  for (auto [w, h] : {std::pair{1600, 900}, {1600, 900}, {800, 600}, {800, 600}, {800, 600}})
    ASSERT_TRUE(frame(*s, w, h));
  EXPECT_EQ(gl.count("glGenRenderbuffers"), 2u);
  EXPECT_EQ(gl.count("glDeleteRenderbuffers"), 1u);
}

// The count asked for is limited to what the context offers. A target is needed when more than one
// sample is left or when effects are on; otherwise the chart is drawn straight to the output.
TEST_F(GameRender, SampleCountAgainstTheContext) {
  struct Case {
    const char* name;
    std::uint32_t asked;
    int max_samples;
    bool no_effect;
    bool target;           // an off-screen target exists
    std::int64_t samples;  // of the multisampled storage; 0: none
  };
  const std::vector<Case> cases{
      {"four samples, no effects", 4, 8, true, true, 4},
      {"one sample, no effects: straight to the output", 1, 8, true, false, 0},
      {"one sample with effects", 1, 8, false, true, 0},
      {"clamped to the context's maximum", 16, 8, true, true, 8},
      {"no multisampling in the context", 4, 0, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gl.clear();
    gl.max_samples = c.max_samples;
    engine::config::Config config;
    config.sample_count = c.asked;
    auto s = scene(GameMode::Normal, 2, config);
    // Set before the first frame, because the choice of target is made while rendering.
    s->res.no_effect = c.no_effect;
    ASSERT_TRUE(frame(*s, 1280, 720));
    EXPECT_EQ(s->res.chart_target.has_value(), c.target);
    const auto storage = gl.log("glRenderbufferStorageMultisample");
    if (c.samples == 0) {
      EXPECT_TRUE(storage.empty());
    } else {
      ASSERT_EQ(storage.size(), 1u);
      // The comma after the count closes the number, so an expected 4 cannot match a 40.
      EXPECT_THAT(storage[0], ::testing::HasSubstr("(36161, " + std::to_string(c.samples) + ","));
      EXPECT_EQ(gl.count("glBlitFramebuffer"), 1u) << "the chart is resolved once";
    }
  }
}

TEST_F(GameRender, FinishedBadNotesAreDropped) {
  auto s = scene(GameMode::Normal);
  s->res.time = 2.0;
  // At chart time 2.0 the ages are 0.1, 1.5, 0.05 and 1.9 s. Finished notes are mixed with fresh
  // ones, so trimming one end of the list would not pass, and the two that stay must keep their
  // order.
  for (double t : {1.9, 0.5, 1.95, 0.1}) {
    chart::core::BadNote b;
    b.time = t;
    s->bad_notes.push_back(b);
  }
  ASSERT_TRUE(frame(*s, 1280, 720));
  ASSERT_EQ(s->bad_notes.size(), 2u);
  EXPECT_EQ(s->bad_notes[0].time, 1.9);
  EXPECT_EQ(s->bad_notes[1].time, 1.95);
}

// Does nothing; stands in for the results scene.
struct Blank final : play::scene::Scene {
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
};

TEST_F(GameRender, TheAverageFrameRateCountsRunningPlayFramesOnly) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    // The clock reads this variable, and both rounds share it, so each starts from the same
    // moment.
    now = 100.0;
    engine::config::Config config;
    config.show_avg_fps = show;
    auto s = scene(GameMode::Normal, 2, config);
    std::optional<play::scene::EndingInputs> handed;
    s->make_ending =
        [&handed](play::scene::EndingInputs in) -> support::Result<std::unique_ptr<play::scene::Scene>> {
      handed = std::move(in);
      return std::make_unique<Blank>();
    };
    ASSERT_TRUE(s->enter(clock, std::nullopt));
    // Frames of 1/60 s, but half a second apart during a pause in the play: counted, those
    // would pull the average down to about 27.
    int playing = 0;
    for (int i = 0; i < 2000 && !handed; ++i) {
      // The state stays Playing during the pause, so the counter goes on and ends the pause ten
      // frames later. Those frames take 5 s in all: around 240 frames over 4 s would become much
      // the same number over 9 s.
      if (s->state == GameState::Playing && ++playing == 60) clock.pause();
      if (playing == 70 && clock.paused()) clock.resume();
      // Advanced after the pause or resume above, so each frame's step fits the clock state it is
      // updated in.
      now += clock.paused() ? 0.5 : 1.0 / 60.0;
      ASSERT_TRUE(s->update(clock));
      ASSERT_TRUE(frame(*s, 1280, 720));
    }
    ASSERT_TRUE(handed);
    // With the setting off no average is handed over at all, rather than a zero.
    if (!show) {
      EXPECT_FALSE(handed->avg_fps);
      continue;
    }
    ASSERT_TRUE(handed->avg_fps);
    EXPECT_NEAR(*handed->avg_fps, 60.0f, 0.5f);
  }
}

}  // namespace
