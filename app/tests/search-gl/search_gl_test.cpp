// The search page on a real (hidden) window with the built-in font, read back over a known
// clear colour: an admin's name in its colour, and where the chart heading starts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/page/search.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "support/runtime.h"

namespace {

namespace tt = tarvo::testing;
namespace search = tarvo::page::search;
using framework::Color;

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

tarvo::client::User user(std::int32_t id, const char* name, std::vector<std::string> badges) {
  tarvo::client::User u;
  u.id = id;
  u.name = name;
  u.badges = std::move(badges);
  return u;
}

search::ChartResult chart(std::int32_t id, const char* name, const engine::SharedTexture& picture) {
  search::ChartResult c{{}, {}, tarvo::page::Illustration::from_texture(picture)};
  c.chart.id = id;
  c.chart.name = name;
  return c;
}

class SearchGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  }
  // Builds a page in the GL frame (it makes textures), draws it once at 2400 × 1350 (thick enough strokes for a pixel of the full colour) and hands
  // the pixels and the page to `check`.
  void with_drawn(
      const std::function<void(search::SearchPage&, const engine::SharedTexture&)>& fill,
      const std::function<void(search::SearchPage&, tt::GlTarget&, const framework::Image&)>& check) {
    support::Runtime rt;
    auto enter = rt.enter();
    tt::in_gl_window([&] {
      const auto black =
          engine::SharedTexture::from_image(framework::Image::gen_image_color(2, 2, {0, 0, 0, 1}));
      search::SearchPage page(std::make_shared<tarvo::icons::Icons>(), {});
      page.query = "a";
      fill(page, black);
      auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
      tt::GlTarget target(2400, 1350, kClear);
      tarvo::page::SharedState state;
      state.t = state.rt = 5;
      {
        ui::Ui ui(painter, target.viewport());
        EXPECT_TRUE(page.render(ui, state).has_value());
      }
      check(page, target, target.pixels());
    });
  }
};

TEST_F(SearchGl, AnAdminsNameIsDrawnInTheAdminColour) {
  with_drawn(
      [](search::SearchPage& page, const engine::SharedTexture& black) {
        page.users.push_back({user(1, "WWWW", {"admin"}), {}});
        page.users.push_back({user(2, "WWWW", {}), {}});
        page.charts.push_back(chart(10, "One", black));
        page.charts.push_back(chart(11, "Two", black));
      },
      [](search::SearchPage& page, tt::GlTarget& target, const framework::Image& img) {
        // Where the name line of each card lies: from 0.2 to 0.4 right of the card's left
        // edge, 0.045 above its middle.
        const auto count_in = [&](const ui::ShadowButton& b, int r, int g, int bl) {
          const auto& q = *b.inner.quad;
          const float cy = (q[0].y + q[2].y) / 2 - 0.045f;
          int hits = 0;
          for (float y = cy - 0.02f; y <= cy + 0.02f; y += 0.001f)
            for (float x = q[0].x + 0.2f; x <= q[0].x + 0.4f; x += 0.001f) {
              const tt::Pixel p = target.at_ui(img, x, y);
              if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - bl) <= 2) ++hits;
            }
          return hits;
        };
        EXPECT_GT(count_in(page.users[0].button, 103, 58, 183), 0) << "the admin's name";
        EXPECT_EQ(count_in(page.users[1].button, 103, 58, 183), 0);
        EXPECT_GT(count_in(page.users[1].button, 255, 255, 255), 0) << "a plain name is white";
      });
}

TEST_F(SearchGl, TheChartHeadingStartsTheListWhenNoPlayerCame) {
  // Bright pixels (the heading's white at 0.7) in a band of the list's content rows.
  const auto bright_in = [](search::SearchPage& page, tt::GlTarget& target, const framework::Image& img,
                            float from, float to) {
    const auto& bar = *page.search_btn.inner.quad;
    const float x0 = bar[0].x, y0 = bar[0].y + 0.13f;
    int hits = 0;
    for (float y = y0 + from; y < y0 + to; y += 0.001f)
      for (float x = x0; x < x0 + 0.3f; x += 0.001f) {
        const tt::Pixel p = target.at_ui(img, x, y);
        if (p[0] > 150 && p[1] > 150 && p[2] > 150) ++hits;
      }
    return hits;
  };
  with_drawn([](search::SearchPage& page,
                const engine::SharedTexture& black) { page.charts.push_back(chart(10, "One", black)); },
             [&](search::SearchPage& page, tt::GlTarget& target, const framework::Image& img) {
               EXPECT_EQ(bright_in(page, target, img, 0, 0.018f), 0) << "nothing above 0.02";
               EXPECT_GT(bright_in(page, target, img, 0.02f, 0.07f), 0) << "the heading";
               const auto& card = *page.charts[0].button.inner.quad;
               EXPECT_GT(card[0].y - ((*page.search_btn.inner.quad)[0].y + 0.13f), 0.05f);
             });
  // With players, their heading takes the top.
  with_drawn([](search::SearchPage& page,
                const engine::SharedTexture&) { page.users.push_back({user(1, "A", {}), {}}); },
             [&](search::SearchPage& page, tt::GlTarget& target, const framework::Image& img) {
               EXPECT_GT(bright_in(page, target, img, 0, 0.018f), 0);
             });
}

// A failed search reads as a failure, not as the empty result of a search that came
// through: the first row of the list carries "Search failed", pixel for pixel as the text
// drawn alone, and not "Nothing found".
TEST_F(SearchGl, AFailedSearchSaysSoWhereAnEmptyResultWouldSayNothingFound) {
  struct Case {
    bool failed;
    const char* shown;
    const char* not_shown;
  };
  for (const Case& c :
       {Case{true, "Search failed", "Nothing found"}, Case{false, "Nothing found", "Search failed"}}) {
    SCOPED_TRACE(c.shown);
    with_drawn(
        [&](search::SearchPage& page, const engine::SharedTexture&) { page.search_failed = c.failed; },
        [&](search::SearchPage& page, tt::GlTarget& target, const framework::Image& img) {
          const auto& bar = *page.search_btn.inner.quad;
          const float x0 = bar[0].x, y0 = bar[0].y + 0.13f;
          auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
          // Pixels of the first row where one of the two differs from the page.
          const auto differing = [&](const char* text) {
            // Over the panel's colour: the clear colour under black at 0.4.
            tt::GlTarget alone(target.w, target.h, {kClear.r * 0.6f, kClear.g * 0.6f, kClear.b * 0.6f, 1});
            {
              ui::Ui ui(painter, alone.viewport());
              ui.text(text).pos(x0, y0).size(0.5f).color({1, 1, 1, 0.7f}).draw();
            }
            const framework::Image ref = alone.pixels();
            int lit = 0, differ = 0;
            for (float y = y0; y < y0 + 0.06f; y += 0.001f)
              for (float x = x0; x < x0 + 0.6f; x += 0.001f) {
                const bool want = target.at_ui(ref, x, y)[0] > 150, got = target.at_ui(img, x, y)[0] > 150;
                lit += want;
                differ += want != got;
              }
            EXPECT_GT(lit, 100) << text << " left too few pixels to tell";
            return static_cast<float>(differ) / static_cast<float>(std::max(lit, 1));
          };
          EXPECT_LT(differing(c.shown), 0.1f);
          EXPECT_GT(differing(c.not_shown), 0.5f);
        });
  }
}

}  // namespace
