// The favourites and messages pages on a real (hidden) window, read back over a known
// clear colour: the default card's badge, the selected card's frame, and the messages
// page's selected row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "service/data/data.h"
#include "service/paths.h"
#include "app/page/favorites.h"
#include "app/page/message.h"
#include "app/testing/gl_window.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "l10n/global.h"
#include "support/error.h"
#include "support/runtime.h"
#include "ui/testing/ui_audio.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace tt = tarvo::testing;
namespace data = tarvo::data;
using framework::Color;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();
constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

class FavoritesGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    auto d = data::get_data_mut();
    d->collection_uuids.clear();
    d->collection_cache.clear();
    d->me.reset();
  }
  // One update and drawing of the page into the target; the Ui's half height.
  static float draw(tarvo::page::favorites::FavoritesPage& page, tarvo::page::SharedState& state,
                    ui::TextPainter& painter, const tt::GlTarget& target) {
    ui::Ui ui(painter, target.viewport());
    EXPECT_TRUE(page.update(state));
    EXPECT_TRUE(page.render(ui, state));
    return ui.aspect;
  }

  tt::ServiceScope scope_{tarvo::client::ServiceConfig::built_in()};
};

TEST_F(FavoritesGl, TheDefaultCardsBadgeAndTheSelectedCardsFrame) {
  data::LocalCollection c;
  c.name = "Favorites";
  c.is_default = true;
  ASSERT_TRUE(data::get_data_mut()->create_collection(c));
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(1600, 1200, kClear);
    tarvo::page::SharedState state;
    state.t = state.rt = 10;
    tarvo::page::favorites::FavoritesPage page(std::make_shared<tarvo::icons::Icons>(), {}, 0u, std::nullopt);
    const float top = draw(page, state, painter, target);
    const framework::Image img = target.pixels();
    // Card 1 (the collection) in the second column; the scroll starts 0.13 below the top.
    const float x = -1 + 0.12f + 0.443f, y = -top + 0.13f + 0.02f;
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x + 0.41f - 0.004f, y + 0.3f - 0.004f), 255, 161, 0))
        << "the badge's bottom-right corner";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x + 0.41f + 0.0025f, y + 0.15f), 255, 255, 255))
        << "the frame right of the selected card";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x + 0.2f, y + 0.305f - 0.0025f), 255, 255, 255))
        << "the frame under it";
    // The show-all card is not selected: nothing but the clear colour beside it.
    const float x0 = -1 + 0.12f;
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x0 - 0.0025f, y + 0.15f), 51, 102, 153));
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x0 + 0.3f, y + 0.1f), 36, 71, 107))
        << "the show-all card darkened by 0.3 over its black cover";
  });
}

// A folder shows its first chart's picture under black at 0.3; the show-all card keeps the
// default picture, opaque black.
TEST_F(FavoritesGl, AFolderShowsItsFirstChartsPicture) {
  constexpr Color kPicture{0.9f, 0.5f, 0.1f, 1};
  // Below the process's data root, which the service scope set up.
  const auto folder = std::filesystem::path(*tarvo::data_root().get()) / "data/charts/custom/pic";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "info.yml") << "name: Picture\nchart: chart.json\nillustration: bg.png\n";
  ASSERT_TRUE(framework::Image::gen_image_color(64, 48, kPicture).export_png((folder / "bg.png").string()));
  data::LocalCollection c;
  c.name = "Mine";
  c.charts = {data::ChartRef{"custom/pic", std::nullopt}};
  ASSERT_TRUE(data::get_data_mut()->create_collection(c));
  support::Runtime runtime;
  auto entered = runtime.enter();
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(1600, 1200, kClear);
    tarvo::page::SharedState state;
    state.t = state.rt = 10;
    tarvo::page::favorites::FavoritesPage page(std::make_shared<tarvo::icons::Icons>(), {}, std::nullopt,
                                               std::nullopt);
    ASSERT_EQ(page.folders.size(), 2u);
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      draw(page, state, painter, target);
      return page.folders[1].illustration.loaded();
    }));
    state.t = state.rt = 11;  // past the fade-in
    const float top = draw(page, state, painter, target);
    const framework::Image img = target.pixels();
    const float y = -top + 0.13f + 0.02f + 0.15f;
    const float x0 = -1 + 0.12f + 0.2f, x1 = x0 + 0.443f;
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x1, y), 0.7f * 229.5f, 0.7f * 127.5f, 0.7f * 25.5f))
        << "the folder's cover";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x0, y), 0, 0, 0)) << "the show-all card";
  });
}

TEST_F(FavoritesGl, TheSelectedMessageRowIsWhiteWithAGreyTitle) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(1600, 1200, kClear);
    tarvo::page::SharedState state;
    state.t = state.rt = 10;
    tarvo::page::message::MessagePage page(std::make_shared<tarvo::icons::Icons>(), {}, nullptr);
    page.messages.emplace();
    for (int i = 0; i < 2; ++i) {
      tarvo::client::Message m;
      m.id = i;
      m.title = "MMMMMMMM";
      m.author = "staff";
      page.messages->push_back(tarvo::page::message::MessageItem{m});
    }
    page.selected = 0;
    float top = 0;
    {
      ui::Ui ui(painter, target.viewport());
      top = ui.aspect;
      ASSERT_TRUE(page.render(ui, state));
    }
    const framework::Image img = target.pixels();
    const float row_x = -0.92f + 0.014f, row_y = -top + 0.15f + 0.014f;
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, row_x + 0.43f, row_y + 0.045f), 255, 255, 255))
        << "the selected row's right end";
    // The darkest pixel of the title is its grey.
    int darkest = 255;
    tt::Pixel darkest_px{};
    for (float px = row_x + 0.02f; px < row_x + 0.3f; px += 0.002f)
      for (float py = row_y + 0.02f; py < row_y + 0.07f; py += 0.002f) {
        const tt::Pixel p = target.at_ui(img, px, py);
        if (p[0] < darkest) {
          darkest = p[0];
          darkest_px = p;
        }
      }
    EXPECT_TRUE(tt::near_colour(darkest_px, 77, 77, 77)) << "the selected title";
    // The other row: black at 0.4 over the panel's black at 0.4 over the clear colour.
    const float other_y = row_y + 0.104f;
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, row_x + 0.43f, other_y + 0.045f), 18, 37, 55));
  });
}

}  // namespace
