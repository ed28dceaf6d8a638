// The road of an autoplay play on a real GL context (Mesa under xvfb-run), four samples: the
// picture read back from the window while the chart plays in a chart area narrower than
// the window, and on the results screen.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/testing/ui_audio.h"
#include "ui/buttons.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "framework/testing/pixels.h"
#include "platform/testing/x_server.h"
#include "play/testing/road.h"
#include "window/native/gl/gl_functions.h"

namespace {

using framework::testing::Pixel;
using play::scene::EndingScene;
using play::scene::GameScene;
using play::scene::GameState;
using roadtest::Road;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr int kWidth = 1280, kHeight = 720;

Pixel window_pixel(int x, int y) { return framework::testing::window_pixel(x, y, kHeight); }
using framework::testing::near_rgb;
using framework::testing::rgb_text;

struct Readings {
  std::uint32_t samples = 0;
  bool multisampled = false;
  std::array<std::int32_t, 4> chart_area{};
  Pixel bar{}, chart{}, button{};
  std::vector<std::string> errors;
  bool played = false, ended = false;
};

support::FrameTask<void> play(Readings* out) {
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
  engine::config::Config config;
  config.mods.insert(engine::config::Mods::AUTOPLAY);
  config.sample_count = 4;
  config.adjust_time_new = false;
  Road road(nullptr, nullptr, painter,
            {.config = config, .info = [](chart::ChartInfo& info) { info.aspect_ratio = 4.0f / 3.0f; }});

  // Into the play, past the second note.
  for (int i = 0; i < 3000; ++i) {
    road.step();
    auto* game = road.top_as<GameScene>();
    if (game && game->state == GameState::Playing && road.chart_time > 1.8) {
      framework::get_internal_gl().flush();
      out->played = true;
      out->samples = game->res.config.sample_count;
      out->multisampled = game->res.chart_target && game->res.chart_target->ms_pass;
      if (const auto& vp = game->res.camera.viewport_rect) out->chart_area = {vp->x, vp->y, vp->w, vp->h};
      out->bar = window_pixel(60, 200);
      // Above the judge line and left of the notes' column, farther from where the notes are
      // hit than the hit particles fly (they fly off at random, about 200 px at most).
      out->chart = window_pixel(400, 120);
      break;
    }
    co_await support::next_frame();
  }

  // The results screen once its buttons are drawn (1.5 s).
  int shown = 0;
  for (int i = 0; i < 3000 && shown < 90; ++i) {
    road.step();
    if (road.top_as<EndingScene>() != nullptr) ++shown;
    co_await support::next_frame();
  }
  if (shown >= 90) {
    road.step();
    framework::get_internal_gl().flush();
    out->ended = true;
    // The proceed button's face, right of its label: UI (0.945, a − 0.09).
    out->button = window_pixel(1244, 662);
  }
  out->errors = road.errors;
}

TEST(RoadGl, PlayAndResultsOnTheScreen) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  platform::testing::XServerHold keeper;
  support::Runtime runtime;
  auto guard = runtime.enter();
  window::Conf conf;
  conf.title = "road test";
  conf.width = kWidth;
  conf.height = kHeight;
  conf.hidden = true;
  Readings got;
  ui::REDUCED_MOTION = true;  // the loading scene hands over after 1 s
  framework::run_main_window(conf, play(&got));
  ui::REDUCED_MOTION = false;
  ui::forget_materials_for_tests();
  framework::reset_global_context_for_tests();

  EXPECT_TRUE(got.errors.empty()) << got.errors.front();
  ASSERT_TRUE(got.played);
  EXPECT_EQ(got.samples, 4u);
  EXPECT_TRUE(got.multisampled);
  // A 4:3 chart area centred in the 16:9 window.
  EXPECT_EQ(got.chart_area, (std::array<std::int32_t, 4>{160, 0, 960, 720}));
  // The bars show the blurred illustration (one colour here) darkened by 0.3; the chart
  // area the same, dimmed by the description's 0.6 on top.
  const Pixel background{36, 89, 143, 255};
  EXPECT_TRUE(near_rgb(got.bar, background, 6)) << rgb_text(got.bar);
  EXPECT_TRUE(near_rgb(got.chart, {14, 36, 57, 255}, 6)) << rgb_text(got.chart);

  ASSERT_TRUE(got.ended);
  EXPECT_TRUE(near_rgb(got.button, {63, 81, 181, 255}, 8)) << rgb_text(got.button);
}

}  // namespace
