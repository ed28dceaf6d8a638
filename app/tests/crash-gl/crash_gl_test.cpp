// The crash screen drawn on a real GL context (Mesa under xvfb-run) and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/crash.h"
#include "service/testing/run.h"
#include "framework/context.h"
#include "framework/testing/gl_window.h"
#include "framework/testing/pixels.h"
#include "support/testing/temp_dir.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

using framework::testing::near_rgb;
using framework::testing::Pixel;
using framework::testing::rgb_text;

constexpr int kWidth = 1280, kHeight = 720;

// The window's pixel under the screen point (x, y): x from -1 to 1, y from -h/w to h/w.
Pixel at(float x, float y) {
  const float a = static_cast<float>(kHeight) / kWidth;
  const int px = std::clamp(static_cast<int>((x + 1) / 2 * kWidth), 0, kWidth - 1);
  const int py = std::clamp(static_cast<int>((y / a + 1) / 2 * kHeight), 0, kHeight - 1);
  return framework::testing::window_pixel(px, py, kHeight);
}

// The brightest red channel of the pixels in `rect`.
int brightest_in(ui::Rect rect) {
  const float step = 2.0f / kWidth;
  int best = 0;
  for (float x = rect.x; x < rect.x + rect.w; x += step)
    for (float y = rect.y; y < rect.y + rect.h; y += step) best = std::max(best, at(x, y)[0]);
  return best;
}

TEST(CrashSceneGl, BackgroundPanelAndDarkButtonsWithBrightLabels) {
  framework::testing::in_first_frame(
      [] {
        ui::TextPainter painter = support::must(
            ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
        engine::TimeManager clock;
        tarvo::crash::CrashScene scene(tarvo_log::CrashInfo{"boom", "report"});
        ASSERT_TRUE(scene.enter(clock, std::nullopt));
        {
          ui::Ui ui(painter);
          ASSERT_TRUE(scene.render(clock, ui));
        }
        framework::get_internal_gl().flush();

        // The corner: the screen's colour (0.035, 0.04, 0.055).
        const Pixel corner = framework::testing::window_pixel(2, 2, kHeight);
        EXPECT_TRUE(near_rgb(corner, {9, 10, 14, 255}, 2)) << rgb_text(corner);
        // Inside the panel, clear of text: black at 0.7 over that colour.
        const float s = tarvo::crash::CrashScene::layout_scale(static_cast<float>(kHeight) / kWidth);
        const Pixel panel = at(0.76f * s, 0.2f * s);
        EXPECT_TRUE(near_rgb(panel, {3, 3, 4, 255}, 2)) << rgb_text(panel);
        // The buttons' faces black at 0.4 over the panel, their labels white.
        for (const ui::Rect& button : {scene.export_rect(), scene.exit_rect()}) {
          const Pixel face = at(button.x + 0.02f, button.y + button.h / 2);
          EXPECT_TRUE(near_rgb(face, {2, 2, 3, 255}, 2)) << rgb_text(face);
          EXPECT_GT(brightest_in(button), 200) << "a bright label";
        }
      },
      framework::testing::hidden_conf("crash screen", kWidth, kHeight));
}

// The pixels of the window's outermost `band` rows and columns, from a window w x h.
std::vector<Pixel> edge_pixels(int w, int h, int band) {
  std::vector<Pixel> out;
  const auto read = [&](int x, int y, int rw, int rh) {
    std::vector<std::uint8_t> p(std::size_t(rw) * rh * 4);
    window::gl::glReadPixels(x, y, rw, rh, window::gl::GL_RGBA, window::gl::GL_UNSIGNED_BYTE, p.data());
    for (std::size_t i = 0; i < p.size(); i += 4) out.push_back({p[i], p[i + 1], p[i + 2], p[i + 3]});
  };
  read(0, 0, w, band);
  read(0, h - band, w, band);
  read(0, 0, band, h);
  read(w - band, 0, band, h);
  return out;
}

// On a 16:9 window the panel, every text (a summary long enough to wrap, the status of a
// failed export) and both buttons lie inside the window: its edges show only the screen's
// colour, the status is drawn below the buttons, and each button's face is in view.
TEST(CrashSceneGl, EverythingLiesInsideA16By9Window) {
  for (const auto& size : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    const int w = size.first, h = size.second;
    SCOPED_TRACE(fmt::format("{}x{}", w, h));
    framework::testing::in_first_frame(
        [w, h] {
          ui::TextPainter painter = support::must(
              ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
          engine::TimeManager clock;
          support::testing::TempDir dir;
          tarvo::crash::CrashScene::Options options;
          options.data_root = dir.path().string();
          tarvo::crash::CrashScene scene(
              tarvo_log::CrashInfo{
                  "called `Option::unwrap()` on a `None` value while the chart's judge lines were "
                  "being read from an archive whose entries had been damaged in transfer",
                  "report"},
              std::move(options));
          ASSERT_TRUE(scene.enter(clock, std::nullopt));
          {
            ui::Ui ui(painter);
            ASSERT_TRUE(scene.render(clock, ui));
          }
          // Export with no log writer: it fails at once and says so under the buttons.
          const ui::Rect button = scene.export_rect();
          for (auto phase : {framework::TouchPhase::Started, framework::TouchPhase::Ended})
            ASSERT_TRUE(scene.touch(
                clock, framework::Touch{1, phase, {button.x + button.w / 2, button.y + button.h / 2}, 0.0f}));
          ASSERT_TRUE(tarvo::testing::eventually([&] { return scene.update(clock) && !scene.exporting(); }));
          ASSERT_TRUE(scene.status());
          EXPECT_NE(scene.status()->find("log manager is unavailable"), std::string::npos);
          {
            ui::Ui ui(painter);
            ASSERT_TRUE(scene.render(clock, ui));
          }
          framework::get_internal_gl().flush();

          std::size_t off = 0;
          Pixel first_off{};
          for (const Pixel& p : edge_pixels(w, h, 3)) {
            if (near_rgb(p, {9, 10, 14, 255}, 2)) continue;
            if (off++ == 0) first_off = p;
          }
          EXPECT_EQ(off, 0u) << "edge pixels not of the screen's colour, the first " << rgb_text(first_off);

          const float a = static_cast<float>(h) / w;
          const auto at = [&](float x, float y) {
            const int px = std::clamp(static_cast<int>((x + 1) / 2 * w), 0, w - 1);
            const int py = std::clamp(static_cast<int>((y / a + 1) / 2 * h), 0, h - 1);
            return framework::testing::window_pixel(px, py, h);
          };
          for (const ui::Rect& r : {scene.export_rect(), scene.exit_rect()}) {
            EXPECT_GT(r.y, -a);
            EXPECT_LT(r.y + r.h, a);
            const Pixel face = at(r.x + 0.02f, r.y + r.h / 2);
            EXPECT_TRUE(near_rgb(face, {2, 2, 3, 255}, 2)) << rgb_text(face);
          }
          // The status: bright text between the buttons and the window's bottom edge.
          const ui::Rect below = scene.export_rect();
          int brightest = 0;
          for (float y = below.y + below.h + 0.005f; y < a; y += 1.0f / w)
            for (float x = -0.6f; x < 0.6f; x += 2.0f / w) brightest = std::max(brightest, at(x, y)[0]);
          EXPECT_GT(brightest, 150) << "no status text in view";
        },
        framework::testing::hidden_conf("crash screen", w, h));
  }
}

}  // namespace
