// The crash screen drawn on a real GL context (Mesa under xvfb-run) and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/crash.h"
#include "framework/context.h"
#include "framework/testing/gl_window.h"
#include "framework/testing/pixels.h"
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
int brightest_in(quil::ui::Rect rect) {
  const float step = 2.0f / kWidth;
  int best = 0;
  for (float x = rect.x; x < rect.x + rect.w; x += step)
    for (float y = rect.y; y < rect.y + rect.h; y += step) best = std::max(best, at(x, y)[0]);
  return best;
}

TEST(CrashSceneGl, BackgroundPanelAndDarkButtonsWithBrightLabels) {
  framework::testing::in_first_frame(
      [] {
        quil::ui::TextPainter painter = support::must(
            quil::ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
        quil::TimeManager clock;
        tarvo::crash::CrashScene scene(quil::log::CrashInfo{"boom", "report"});
        ASSERT_TRUE(scene.enter(clock, std::nullopt));
        {
          quil::ui::Ui ui(painter);
          ASSERT_TRUE(scene.render(clock, ui));
        }
        framework::get_internal_gl().flush();

        // The corner: the screen's colour (0.035, 0.04, 0.055).
        const Pixel corner = framework::testing::window_pixel(2, 2, kHeight);
        EXPECT_TRUE(near_rgb(corner, {9, 10, 14, 255}, 2)) << rgb_text(corner);
        // Inside the panel, clear of text: black at 0.7 over that colour.
        const Pixel panel = at(0.76f, 0.2f);
        EXPECT_TRUE(near_rgb(panel, {3, 3, 4, 255}, 2)) << rgb_text(panel);
        // The buttons' faces black at 0.4 over the panel, their labels white.
        for (const quil::ui::Rect& button :
             {tarvo::crash::CrashScene::kExportRect, tarvo::crash::CrashScene::kExitRect}) {
          const Pixel face = at(button.x + 0.02f, button.y + button.h / 2);
          EXPECT_TRUE(near_rgb(face, {2, 2, 3, 255}, 2)) << rgb_text(face);
          EXPECT_GT(brightest_in(button), 200) << "a bright label";
        }
      },
      framework::testing::hidden_conf("crash screen", kWidth, kHeight));
}

}  // namespace
