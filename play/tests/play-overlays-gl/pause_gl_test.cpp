// The paused play screen on a real GL context: the three icons stand out of the dim layer.

#include <gtest/gtest.h>

#include <optional>

#include "framework/testing/gl_window.h"
#include "ui/testing/ui_fixture.h"
#include "play/judge/judge.h"
#include "play/scene/game.h"
#include "chart/testing/resource.h"
#include "ui/text.h"
#include "framework/context.h"
#include "framework/image.h"
#include "framework/texture.h"

namespace {

using framework::Color;
using framework::Image;

engine::SharedTexture solid(Color c) {
  return engine::SharedTexture::from_image(Image::gen_image_color(32, 32, c));
}

// The first frame of a play without notes on a grey background with white icons, running
// or paused, read back from its 320 × 180 target.
Image first_frame(bool paused, ui::TextPainter& painter) {
  chart::core::Resource res = chart::testing::test_resource();
  res.background = solid(Color{0.8f, 0.8f, 0.8f, 1});
  res.icon_back = solid(Color{1, 1, 1, 1});
  res.icon_retry = solid(Color{1, 1, 1, 1});
  res.icon_resume = solid(Color{1, 1, 1, 1});
  res.track_length = 4.0;
  chart::core::ChartModel chart(0.0f, {}, chart::core::BpmList({{0.0, 120.0}}), {}, {}, {});
  auto judge = play::judge::Judge::without_poller(chart);
  auto music = support::must(res.create_music(), "music");
  play::scene::GameScene scene(std::move(chart), std::move(res), std::move(music), std::move(judge));

  double now = 50.0;
  engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });
  const framework::RenderTarget target = framework::render_target(320, 180);
  EXPECT_TRUE(scene.enter(clock, target));
  scene.state = play::scene::GameState::Playing;
  if (paused) clock.pause();
  {
    ui::Ui ui(painter, engine::Viewport{0, 0, 320, 180});
    EXPECT_TRUE(scene.render(clock, ui));
  }
  framework::get_internal_gl().flush();
  Image picture = target.texture.get_texture_data();
  target.destroy();
  return picture;
}

// Red of the pixel at chart coordinates (x, y); the chart area fills the 16:9 target.
int red(const Image& p, float x, float y) {
  const auto col = static_cast<std::size_t>((x + 1.0f) * 160.0f);
  const auto row = static_cast<std::size_t>(y * 160.0f + 90.0f);
  return static_cast<int>(p.bytes[(row * p.width + col) * 4]);
}

TEST(PauseGl, IconsStandOutOfTheDimLayer) {
  framework::testing::in_first_frame([] {
    ui::forget_materials_for_tests();
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "p");
    const Image running = first_frame(false, painter);
    const Image paused = first_frame(true, painter);
    ASSERT_EQ(paused.width, 320u);
    // Away from the icons, and between two of them.
    const framework::Vec2 bare[] = {{0.6f, 0.2f}, {-0.6f, -0.2f}, {0.0f, 0.3f}, {-0.085f, 0.0f}};
    for (const auto p : bare) {
      SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
      // Black at 0.6 over the chart leaves 0.4 of it.
      EXPECT_NEAR(red(paused, p.x, p.y), 0.4 * red(running, p.x, p.y), 3.0);
      for (float x : {-0.17f, 0.0f, 0.17f}) EXPECT_GT(red(paused, x, 0.0f), red(paused, p.x, p.y) + 150);
    }
    for (float x : {-0.17f, 0.0f, 0.17f}) EXPECT_LT(red(running, x, 0.0f), 100) << "no icons while running";
  });
}

}  // namespace
