// The play HUD's pixels on a real (hidden) window with Mesa: the progress bar and the
// invisible fixed text.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iterator>

#include "framework/testing/gl_window.h"
#include "play/judge/judge.h"
#include "chart/parse/pec/pec.h"
#include "play/scene/game.h"
#include "chart/testing/resource.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/texture.h"
#include "scene/game/hud.h"
#include "ui/testing/fonts.h"

namespace {

using Pixel = std::array<int, 4>;

// (x, y) with y counted from the top, over rows read back from the bottom.
Pixel at(const framework::Image& img, int x, int y) {
  // For a 720-row image, y = 3 reads row 716. y must stay below the height, or the unsigned
  // subtraction wraps and the index leaves the buffer.
  const std::size_t row = img.height - 1 - static_cast<std::size_t>(y);
  const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Compares red, green and blue within 3 steps each; alpha is ignored, so the 255 in the expected
// colours is never tested.
bool near(Pixel p, Pixel want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > 3) return false;
  return true;
}

TEST(HudGl, TheProgressBarAtHalfTheTrack) {
  // GTEST_SKIP returns from the test, so without a display neither the window code nor the cleanup
  // at the end runs.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  framework::testing::in_first_frame([] {
    constexpr int w = 1280, h = 720;
    auto chart =
        support::must(chart::parse::parse_pec("0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n", {}), "chart");
    auto res = chart::testing::test_resource();
    auto music = support::must(res.create_music(), "music");
    // The judge is built from the chart here because the next statement moves the chart into the
    // scene.
    auto judge = play::judge::Judge::without_poller(chart);
    play::scene::GameScene scene(std::move(chart), std::move(res), std::move(music), std::move(judge));
    scene.state = play::scene::GameState::Playing;
    scene.res.aspect_ratio = static_cast<float>(w) / h;
    // Time 2.0 of a 4.0 track is half, which puts the bar's end at x = 640 of 1280.
    scene.res.track_length = 4.0;
    scene.res.time = 2.0;
    engine::TimeManager clock;

    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
    framework::RenderTarget rt = framework::render_target(w, h);
    framework::Camera2D cam;
    // Scaling y by w/h makes the visible y range ±h/w, here ±0.5625, while x spans ±1; the minus
    // sign flips the y axis.
    cam.zoom = {1, -static_cast<float>(w) / h};
    cam.render_target = rt;
    framework::set_camera(cam);
    framework::clear_background({0, 0, 0, 1});
    {
      ui::Ui ui(painter, engine::Viewport{0, 0, w, h});
      play::scene::draw_hud(scene, clock, ui);
    }
    framework::get_internal_gl().flush();
    // The pixels are copied into img before the target is destroyed; the checks below read only
    // this copy.
    const framework::Image img = rt.texture.get_texture_data();
    framework::set_default_camera();
    rt.destroy();

    // The bar covers the top 0.02/A of the chart area: 7.2 rows here.
    for (int x : {2, 320, 630})
      EXPECT_TRUE(near(at(img, x, 3), {153, 153, 153, 255})) << "0.6 white at x " << x;
    for (int x : {639, 640}) EXPECT_TRUE(near(at(img, x, 3), {255, 255, 255, 255})) << "the tip at x " << x;
    for (int x : {645, 960, 1277})
      EXPECT_TRUE(near(at(img, x, 3), {0, 0, 0, 255})) << "past the bar at x " << x;
    EXPECT_TRUE(near(at(img, 320, 10), {0, 0, 0, 255})) << "below the bar";
    // The fixed text at the centre leaves no mark.
    int brightest = 0;
    // Scans the red channel from the centre rightwards, 60 rows down. The check is for exactly 0,
    // without the tolerance of near, so even a faint trace fails.
    for (int y = 360; y < 420; ++y)
      for (int x = 640; x < 1100; ++x) brightest = std::max(brightest, at(img, x, y)[0]);
    EXPECT_EQ(brightest, 0);
  });
  ui::forget_materials_for_tests();
  framework::reset_global_context_for_tests();
}

}  // namespace
