// The chart grid and the two dialogs on a real (hidden) window, read back: the frame of a
// selected card, the tags panel's fill, and a full star against half a star.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/charts_view.h"
#include "app/rate.h"
#include "app/tags.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "engine/ext/shared_texture.h"
#include "framework/image.h"
#include "l10n/global.h"
#include "ui/buttons.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace tt = tarvo::testing;
using framework::Color;

// Draws the chart grid, the tags dialog and the rating dialog in a hidden GL window and compares
// single pixels with the expected colours. Each test creates its text painter and an 800 by 600
// target inside in_gl_window, draws within an inner block so that the Ui is gone before the pixels
// are read, and then samples points given in UI coordinates. The clear colour is what shows where
// nothing covers the target, so the dimming behind a dialog can be calculated from it.
constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

class ChartsViewGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no window is attempted without a
    // display.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    ui::REDUCED_MOTION = true;  // every fade at its end
  }
  // The flag is global, so it is put back for tests that run later in the same process.
  void TearDown() override { ui::REDUCED_MOTION = false; }
};

TEST_F(ChartsViewGl, ASelectedCardHasItsBlueFrame) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 600, kClear);
    tarvo::charts_view::ChartsView view(nullptr, {});
    std::vector<tarvo::charts_view::ChartCard> cards;
    for (int i = 0; i < 3; ++i) {
      tarvo::charts_view::ChartEntry e;
      e.info.name = "chart";
      e.local_path = "custom/" + std::to_string(i);
      e.illustration = tarvo::page::Illustration::from_texture(tarvo::page::default_illustration());
      cards.push_back(tarvo::charts_view::ChartCard::from_entry(std::move(e)));
    }
    view.set(std::move(cards), 0);
    // The entries have no id, so card 0 is referred to by its local path.
    view.selection = std::vector<tarvo::data::ChartRef>{{"custom/0", std::nullopt}};
    view.refresh_hint = false;
    {
      ui::Ui ui(painter, target.viewport());
      view.render(ui, {-1, -0.5f, 2, 1}, 1);
    }
    // The sample at x −0.9915 lies 0.0045 outside the card's left edge, about the middle of the
    // 0.008 frame.
    const framework::Image img = target.pixels();
    // Card 0 spans x −0.987 … −0.513; its frame reaches 0.008 beyond.
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.9915f, -0.35f), 30, 136, 229))
        << "the selected card's frame";
    // The same spot one column, 0.5, to the right: just left of card 1, where its frame would be
    // if it were selected.
    const auto unselected = target.at_ui(img, -0.4915f, -0.35f);
    EXPECT_FALSE(std::abs(unselected[0] - 30) <= 2 && std::abs(unselected[2] - 229) <= 2)
        << "the next card has no frame";
  });
}

TEST_F(ChartsViewGl, TheTagsPanelFill) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 600, kClear);
    tarvo::tags::TagsDialog dialog(false);
    dialog.open(0);
    dialog.update(0.1f);
    ASSERT_TRUE(dialog.shown);
    {
      ui::Ui ui(painter, target.viewport());
      dialog.render(ui, 0.1f);
    }
    const framework::Image img = target.pixels();
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.38f, -0.3f), 42, 50, 60)) << "right of the title";
    // Outside the panel the screen is dimmed to 30 % of the clear colour.
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.7f, 0.0f), 15, 30, 45)) << "the dimmed screen";
  });
}

TEST_F(ChartsViewGl, AFullStarIsWhiteAndAHalfStarsRightHalfHalfAsBright) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 600, kClear);
    // A plain white texture gives the star the same colour throughout, so a sample depends on the
    // tint alone and not on a star's outline.
    auto star =
        engine::SharedTexture::from_image(framework::Image::gen_image_color(16, 16, Color{1, 1, 1, 1}));
    tarvo::rate::RateDialog dialog(false, star);
    // The value counts half stars, so 3 fills the first star and the left half of the second.
    dialog.first.value = 3;  // one and a half stars
    dialog.open(0);
    dialog.finish_animation(0.1f);
    ASSERT_TRUE(dialog.shown);
    {
      ui::Ui ui(painter, target.viewport());
      dialog.render(ui, 0.1f);
    }
    const framework::Image img = target.pixels();
    const float y = dialog.first.rect.y;  // the stars' middle: the touch band lies 0.05 lower
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.26f, y), 255, 255, 255)) << "the full first star";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.155f, y), 255, 255, 255))
        << "the second star's left half";
    // White at alpha 0.5 over the panel (42, 50, 60).
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.105f, y), 148, 152, 157))
        << "the second star's right half";
  });
}

}  // namespace
