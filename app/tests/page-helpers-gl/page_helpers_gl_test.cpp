// The shared page widgets on a real (hidden) window, read back over a known clear colour:
// the popup's panel, the tab titles under the moving highlight, an illustration's fade.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/kit/illustration.h"
#include "app/popup.h"
#include "app/tabs.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "engine/ext/shared_texture.h"
#include "l10n/global.h"
#include "support/error.h"
#include "ui/buttons.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace tt = tarvo::testing;
using framework::Color;

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

std::vector<framework::Touch> tap(framework::Vec2 p) {
  return {framework::Touch{1, framework::TouchPhase::Started, p, 0},
          framework::Touch{1, framework::TouchPhase::Ended, p, 0}};
}

std::string first_title() { return "General"; }
std::string second_title() { return "Audio"; }

class PageHelpersGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  }
};

TEST_F(PageHelpersGl, OpenPopupPanel) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 600, kClear);
    tarvo::popup::Popup popup;
    popup.set_options({"One", "Two"});
    {
      ui::Ui ui(painter, target.viewport());
      popup.show(ui, 0, {-0.5f, -0.2f, 0.6f, 0.4f});
      popup.render(ui, 1, 1.0f);  // the opening is over
    }
    const framework::Image img = target.pixels();
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.085f, -0.15f), 42, 50, 60)) << "right of the first label";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.2f, 0.15f), 42, 50, 60)) << "below the last row";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.5f, 0.0f), 51, 102, 153)) << "beside the panel";
  });
}

TEST_F(PageHelpersGl, TitleUnderTheHighlightIsBlackOnWhite) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 600, kClear);
    tarvo::tabs::Tabs<int> tabs({{first_title, 0}, {second_title, 1}});
    const framework::Rect panel{-0.7f, -0.5f, 1.6f, 1.0f};
    auto nothing = [](ui::Ui&, int&) {};
    float aspect = 0;
    {
      ui::Ui ui(painter, target.viewport());
      aspect = ui.aspect;
      tabs.render(ui, 0, panel, nothing);
    }
    const float y0 = -aspect + 0.16f;
    for (const auto& touch : tap({-0.84f, y0 + 0.125f + 0.0625f})) (void)tabs.touch(touch, 0);
    ASSERT_EQ(tabs.selected, 1u);
    tt::GlTarget again(800, 600, kClear);
    {
      ui::Ui ui(painter, again.viewport());
      tabs.render(ui, 0.12f, panel, nothing);
    }
    const framework::Image img = again.pixels();
    // Mid-switch the highlight covers the second title: scan its text's row.
    const float top = tabs.highlight_top.now(0.12f) + 0.012f;
    const float bottom = tabs.highlight_bottom.now(0.12f) - 0.012f;
    const float y = y0 + 0.1875f;
    ASSERT_GT(y, top);
    ASSERT_LT(y, bottom);
    // The glyphs are thin at this size: count dark ink over the text's band, one pixel apart.
    int black = 0, white = 0, other = 0;
    for (float yy = y - 0.01f; yy <= y + 0.01f; yy += 0.0025f) {
      for (float x = -0.93f; x < -0.75f; x += 0.0025f) {
        const auto p = again.at_ui(img, x, yy);
        if (p[0] < 100 && p[1] < 100 && p[2] < 100)
          ++black;
        else if (p[0] > 215 && p[1] > 215 && p[2] > 215)
          ++white;
        if (std::abs(p[0] - p[1]) > 20 || std::abs(p[1] - p[2]) > 20)
          ++other;  // not grey: the strip shows through
      }
    }
    EXPECT_GT(black, 15);
    EXPECT_GT(white, 100);
    EXPECT_EQ(other, 0);
  });
}

TEST_F(PageHelpersGl, IllustrationHalfwayThroughItsFade) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 600, kClear);
    const auto white =
        engine::SharedTexture::from_image(framework::Image::gen_image_color(4, 4, {1, 1, 1, 1}));
    auto ill = tarvo::page::Illustration::from_texture(white);
    ill.settle(3);
    const float alpha = ill.alpha(3.2f);
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
    const framework::Rect r{-0.4f, -0.3f, 0.8f, 0.6f};
    {
      ui::Ui ui(painter, target.viewport());
      ui.fill_rect(
          r, ui::Shading(ill.texture.texture(), r, engine::ScaleType::CropCenter, Color{1, 1, 1, alpha}));
    }
    const framework::Image img = target.pixels();
    const int r8 = static_cast<int>(std::lround(0.5 * 255 + 0.5 * 0.2 * 255));
    const int g8 = static_cast<int>(std::lround(0.5 * 255 + 0.5 * 0.4 * 255));
    const int b8 = static_cast<int>(std::lround(0.5 * 255 + 0.5 * 0.6 * 255));
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0, 0), r8, g8, b8)) << "centre";
  });
}

}  // namespace
