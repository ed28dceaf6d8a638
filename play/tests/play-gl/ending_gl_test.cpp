// The results screen on a real GL context (Mesa under xvfb-run): the "NEW BEST" line of a
// play that beat its best stays readable over the slanted illustration panel, at 16:9 and
// at 4:3, read back from the window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/testing/fake_host.h"
#include "ui/testing/ui_fixture.h"
#include "play/scene/ending.h"
#include "ui/message.h"
#include "engine/time.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/image.h"
#include "platform/testing/x_server.h"
#include "support/runtime.h"
#include "window/native/gl/gl_functions.h"

namespace {

using namespace engine;
using namespace chart;
using namespace play::scene;
using namespace ui;

struct Readings {
  std::optional<ui::Rect> line;
  int white_pixels = 0;  // in the part of the line that lies over the panel
  int panel_pixels = 0;  // of the panel's own colour there
  std::vector<std::string> errors;
};

SharedTexture solid(framework::Color c) {
  return SharedTexture::from_image(framework::Image::gen_image_color(4, 4, c));
}

support::FrameTask<void> show(int width, int height, Readings* out) {
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
  EndingInputs in;
  in.background = solid({0, 0, 0, 1});
  in.illustration = solid({0, 1, 0, 1});  // the panel: pure green
  in.result.score = 954321;
  in.result.max_combo = 10;
  in.result.num_of_notes = 12;
  in.previous_best = 900000;
  in.ending_music = audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(4800), 48000);
  in.audio_host = std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 48000, audio::SampleFormat::F32}}));
  double now = 0;
  TimeManager clock = TimeManager::manual([&now] { return now; });
  auto made = EndingScene::create(std::move(in));
  if (!made) {
    out->errors.push_back(made.error().display());
    co_return;
  }
  EndingScene& scene = **made;
  if (auto entered = scene.enter(clock, std::nullopt); !entered)
    out->errors.push_back(entered.error().display());
  now = 3.4;  // everything in its final place
  {
    ui::Ui ui(painter);
    if (auto drawn = scene.render(clock, ui); !drawn) out->errors.push_back(drawn.error().display());
  }
  framework::get_internal_gl().flush();
  out->line = scene.new_best_rect();
  if (out->line) {
    const float a = static_cast<float>(height) / static_cast<float>(width);
    // The panel's edge crosses the line left of about x = -0.24 at both aspects; the line's
    // left end lies well inside it.
    const ui::Rect r = *out->line;
    const int x0 = static_cast<int>((r.x + 1) / 2 * static_cast<float>(width));
    const int x1 = static_cast<int>((std::min(r.x + r.w, -0.26f) + 1) / 2 * static_cast<float>(width));
    const int y0 = static_cast<int>((r.y + a) / (2 * a) * static_cast<float>(height));
    const int y1 = static_cast<int>((r.y + r.h + a) / (2 * a) * static_cast<float>(height));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        std::array<std::uint8_t, 4> p{};
        window::gl::glReadPixels(x, height - 1 - y, 1, 1, window::gl::GL_RGBA, window::gl::GL_UNSIGNED_BYTE,
                                 p.data());
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++out->white_pixels;
        if (p[0] < 30 && p[1] > 200 && p[2] < 30) ++out->panel_pixels;
      }
  }
  co_await support::next_frame();
}

TEST(EndingGl, TheNewBestLineIsReadableOverTheIllustrationPanel) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (auto [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    platform::testing::XServerHold keeper;
    support::Runtime runtime;
    auto guard = runtime.enter();
    window::Conf conf;
    conf.title = "results test";
    conf.width = width;
    conf.height = height;
    conf.hidden = true;
    Readings got;
    framework::run_main_window(conf, show(width, height, &got));
    ui::forget_materials_for_tests();
    framework::reset_global_context_for_tests();
    reset_messages_for_tests();

    EXPECT_TRUE(got.errors.empty()) << got.errors.front();
    ASSERT_TRUE(got.line) << "the line was not drawn";
    EXPECT_LT(got.line->x, -0.3f) << "the line reaches into the panel";
    // The text's strokes show white over the green panel.
    EXPECT_GT(got.white_pixels, 40);
    EXPECT_GT(got.panel_pixels, 40) << "the panel lies under the line";
  }
}

}  // namespace
