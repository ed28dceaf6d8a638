// The song scene's own pixels on a real window: the dimmed backdrop, the play button over
// it, the icon bar's right edges, the badge of a 930,000 record, and the side panel's
// gradient halfway through its slide.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "service/data/data.h"
#include "app/scene/song/scene.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "framework/context.h"
#include "framework/image.h"
#include "framework/testing/pixels.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "ui/testing/ui_audio.h"
#include "ui/testing/ui_fixture.h"
#include "ui/ui.h"
#include "window/native/gl/gl_functions.h"

namespace {

using framework::testing::near_rgb;
using framework::testing::Pixel;
using framework::testing::rgb_text;

// Runs during static initialisation, so the silent audio is registered before any test starts; the
// pointer is there only to give that call a place.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr int kWidth = 640, kHeight = 360;
// Height over width, 0.5625: the scene's x runs from -1 to 1 and its y from -0.5625 to 0.5625.
constexpr float kAspect = static_cast<float>(kHeight) / kWidth;
// The illustration's one colour and each icon's.
constexpr framework::Color kBackdrop{0.8f, 0.4f, 0.2f, 1};
// All different, so icons drawn in the wrong order fail as surely as missing ones.
const std::array<framework::Color, 5> kIconColours{framework::Color{0, 1, 0, 1}, framework::Color{0, 0, 1, 1},
                                                   framework::Color{1, 1, 0, 1}, framework::Color{0, 1, 1, 1},
                                                   framework::Color{1, 0, 1, 1}};

// From the scene's coordinates to a window pixel: (0, 0) becomes (320, 180). Points must stay
// below 1 and `kAspect`, as the edge itself would give 640 or 360, one past the last pixel.
Pixel at(float x, float y) {
  const int px = static_cast<int>((x + 1) / 2 * kWidth);
  const int py = static_cast<int>((y / kAspect + 1) / 2 * kHeight);
  return framework::testing::window_pixel(px, py, kHeight);
}
// `scale` darkens the colour but not the alpha. The backdrop at 0.45 gives 0.8 * 0.45 * 255 =
// 91.8, so 92, then 46 and 23.
Pixel rgb(framework::Color c, float scale = 1) {
  const auto ch = [&](float v) { return static_cast<int>(std::lround(v * scale * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}
// One flat colour, so the result doesn't depend on how the texture is scaled or cropped.
engine::SharedTexture solid(framework::Color c) {
  return engine::SharedTexture::from_image(framework::Image::gen_image_color(4, 4, c));
}

// Pixels can be read only while the window lives, so `show` fills this in and the test judges it
// after the window has closed.
struct Readings {
  Pixel backdrop{}, play{};
  std::array<Pixel, 5> inside{}, outside{};
  Pixel badge{};
  Pixel panel{};
  float panel_v = 0;
  std::vector<std::string> errors;
};

constexpr float kPanelX = 0.3f;  // in the panel's own coordinates

support::FrameTask<void> show(Readings* out) {
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
  auto icons = std::make_shared<tarvo::icons::Icons>();
  icons->back = solid(framework::WHITE);
  icons->menu = solid(kIconColours[0]);
  icons->info = solid(kIconColours[1]);
  icons->star_outline = solid(kIconColours[2]);
  icons->edit = solid(kIconColours[3]);
  icons->mod = solid(kIconColours[4]);
  icons->resume = solid(framework::WHITE);
  std::array<engine::SharedTexture, 8> ranks;
  // Only the S rank is green and all the others are red, so a wrong rank for the 930,000 record
  // shows in the badge's colour.
  for (std::size_t k = 0; k < ranks.size(); ++k)
    ranks[k] = solid(k == static_cast<std::size_t>(play::scene::Rank::S) ? framework::Color{0, 1, 0, 1}
                                                                         : framework::Color{1, 0, 0, 1});
  tarvo::charts_view::ChartEntry entry;
  entry.info.name = "";
  entry.illustration = tarvo::page::Illustration::from_texture(solid(kBackdrop));
  double now = 10;
  engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });
  tarvo::scene::SongScene scene(std::move(entry), "custom/gl", icons, ranks, engine::config::Mods{}, nullptr);
  scene.preview_task.reset();
  scene.record = tarvo::data::SimpleRecord{930000, 0.93f, false};
  const auto frame = [&] {
    now += 1.0 / 60.0;
    // Errors are collected because gtest's fatal checks return from the function, which a
    // coroutine can't do.
    if (auto r = scene.update(clock); !r) out->errors.push_back(r.error().one_line());
    ui::Ui ui(painter);
    if (auto r = scene.render(clock, ui); !r) out->errors.push_back(r.error().one_line());
    // Sends out what was drawn, since the pixels are read right after, before the frame ends.
    framework::get_internal_gl().flush();
  };
  if (auto r = scene.enter(clock, std::nullopt); !r) out->errors.push_back(r.error().one_line());
  for (int i = 0; i < 40; ++i) {  // past the opening fade of 0.3 s
    frame();
    co_await support::next_frame();
  }
  // Drawn without a wait behind it, so the readings below see this frame.
  frame();
  out->backdrop = at(0, 0);
  out->play = at(0.68f, kAspect - 0.21f);
  // Right edges, from the rightmost icon inwards, 0.11 apart. Each is probed just inside and just
  // outside, so an icon shifted by little more than 0.01 is noticed.
  const std::array<float, 5> edges{0.97f, 0.86f, 0.75f, 0.64f, 0.53f};
  for (std::size_t k = 0; k < edges.size(); ++k) {
    out->inside[k] = at(edges[k] - 0.01f, 0.03f - kAspect + 0.04f);
    out->outside[k] = at(edges[k] + 0.012f, 0.03f - kAspect + 0.04f);
  }
  out->badge = at(-0.815f, kAspect - 0.185f);
  co_await support::next_frame();

  // The info panel, opened 0.16 s ago: half of its 0.32 s slide.
  scene.panel = tarvo::scene::SongPanel::Info;
  // `frame` moves the clock on by 1/60 s before it draws; adding that here makes the panel exactly
  // 0.16 s old when drawn.
  scene.panel_time = static_cast<float>(now + 1.0 / 60.0 - 0.16);
  frame();
  // Halfway in time is not halfway in distance: the slide eases out with a cube, so it has covered
  // 1 - 0.5^3 = 0.875.
  const float e = 1 - std::pow(0.5f, 3.0f);
  out->panel_v = e;
  // At 0 the panel starts at 1.04, just off the right edge; at 1 it ends flush with it. With a
  // width of 0.75 and 0.875 of the way, its left side is at about 0.35 and the probe at about
  // 0.65.
  const float left = 1.04f - e * (tarvo::scene::panel_width(scene.panel) + 0.04f);
  out->panel = at(left + kPanelX, 0);
  co_await support::next_frame();
}

TEST(SongSceneGl, BackdropButtonIconsBadgeAndPanel) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  platform::testing::XServerHold keeper;
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope(api.service_config());
  {
    // The block ends the hold on the data before the scene runs. Every field that could differ
    // between runs is set, and the chart has the same path as the scene's.
    auto data = tarvo::data::get_data_mut();
    data->config = {};
    data->config.offline_mode = true;
    data->me.reset();
    data->charts.clear();
    tarvo::data::LocalChart chart;
    chart.local_path = "custom/gl";
    data->charts.push_back(chart);
    data->collection_uuids.clear();
  }
  support::Runtime runtime;
  auto guard = runtime.enter();
  window::Conf conf;
  conf.title = "song scene test";
  conf.width = kWidth;
  conf.height = kHeight;
  conf.hidden = true;
  Readings got;
  framework::run_main_window(conf, show(&got));
  ui::forget_materials_for_tests();
  framework::reset_global_context_for_tests();

  // `front()` is evaluated only when the check fails, and then the list has an entry.
  EXPECT_TRUE(got.errors.empty()) << got.errors.front();
  const Pixel backdrop = rgb(kBackdrop, 0.45f);
  EXPECT_TRUE(near_rgb(got.backdrop, backdrop, 2)) << rgb_text(got.backdrop);
  // The button is see-through, so no exact colour is asked for, only that each channel is clearly
  // lighter than the backdrop.
  for (int c = 0; c < 3; ++c) EXPECT_GT(got.play[c], got.backdrop[c] + 10) << rgb_text(got.play);
  for (std::size_t k = 0; k < kIconColours.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(near_rgb(got.inside[k], rgb(kIconColours[k]), 3)) << rgb_text(got.inside[k]);
    EXPECT_TRUE(near_rgb(got.outside[k], backdrop, 3)) << rgb_text(got.outside[k]);
  }
  EXPECT_TRUE(near_rgb(got.badge, {0, 255, 0, 255}, 3)) << "the S badge: " << rgb_text(got.badge);
  // The backdrop under the dim (0.6 v) and the gradient, whose alpha runs from 0 at -0.2
  // to 0.7 v at the panel's width.
  const float v = got.panel_v;
  // With v = 0.875 the alpha is 0.7 * 0.875 * 0.5 / 0.95, about 0.32.
  const float gradient = 0.7f * v * (kPanelX + 0.2f) / (0.75f + 0.2f);
  // The three dims multiply: 0.45 * 0.475 * 0.678 is about 0.145, which makes the expected pixel
  // (30, 15, 7).
  const Pixel panel = rgb(kBackdrop, 0.45f * (1 - 0.6f * v) * (1 - gradient));
  EXPECT_TRUE(near_rgb(got.panel, panel, 3)) << rgb_text(got.panel) << " want " << rgb_text(panel);
}

}  // namespace
