// The library page on a real (hidden) window with the built-in fonts, twelve local charts
// on the local tab, read back over a known clear colour: the favourites button of a shown
// collection, and the selection count in multi-select.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/page/library/page.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "ui/testing/ui_audio.h"
#include "support/runtime.h"

namespace {

namespace tt = tarvo::testing;
namespace lib = tarvo::page::library;
using framework::Color;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

class LibraryGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  }
  using Fill = std::function<void(lib::LibraryPage&)>;
  using Check = std::function<void(lib::LibraryPage&, tt::GlTarget&, const framework::Image&)>;
  // In one GL frame with white icons and twelve local charts: for each case a page that
  // `fill` sets up, drawn once at 2400 × 1350, its pixels handed to `check`.
  void with_drawn(const std::vector<std::pair<Fill, Check>>& cases) {
    support::Runtime rt;
    auto enter = rt.enter();
    tt::in_gl_window([&] {
      const auto white =
          engine::SharedTexture::from_image(framework::Image::gen_image_color(2, 2, {1, 1, 1, 1}));
      auto icons = std::make_shared<tarvo::icons::Icons>();
      for (auto* t : {&icons->star, &icons->star_outline, &icons->select, &icons->mod, &icons->close,
                      &icons->search, &icons->order, &icons->plus, &icons->filter})
        *t = white;
      tarvo::page::SharedState state;
      state.t = state.rt = 5;
      for (int i = 0; i < 12; ++i) {
        tarvo::charts_view::ChartEntry e;
        e.info.name = "Chart " + std::to_string(i);
        e.local_path = "custom/" + std::to_string(i);
        e.illustration = tarvo::page::Illustration::from_texture(white);
        e.source = tarvo::charts_view::ChartSource::Local;
        state.chart_items.push_back(std::move(e));
      }
      auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
      ui::install_bold_painter(
          support::must(ui::TextPainter::create(tt::read_bold_font(), tt::read_ui_font()), "bold painter"));
      for (const auto& [fill, check] : cases) {
        lib::LibraryPage page(icons, {}, lib::LibraryEnv{});
        state.t = state.rt = 5;
        page.chart_list(state);
        fill(page);
        // The cards have faded in.
        state.t = state.rt = 7;
        tt::GlTarget target(2400, 1350, kClear);
        {
          ui::Ui ui(painter, target.viewport());
          EXPECT_TRUE(page.render(ui, state).has_value());
        }
        check(page, target, target.pixels());
      }
      ui::bold_painter_slot().clear();
    });
  }
};

framework::Rect quad_rect(const ui::ShadowButton& b) {
  const auto& q = *b.inner.quad;
  return {q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y};
}

TEST_F(LibraryGl, AShownCollectionAndMultiSelectLightTheirButtons) {
  with_drawn(
      {{[](lib::LibraryPage& page) { page.collection = 0; },
        [](lib::LibraryPage& page, tt::GlTarget& target, const framework::Image& img) {
          ASSERT_TRUE(page.favorites_btn.inner.quad);
          const auto r = quad_rect(page.favorites_btn);
          EXPECT_TRUE(tt::near_colour(target.at_ui(img, r.x + 0.005f, r.y + r.h / 2), 255, 255, 255))
              << "the face";
          EXPECT_TRUE(tt::near_colour(target.at_ui(img, r.x + r.w / 2, r.y + r.h / 2), 255, 193, 7))
              << "the star";
        }},
       // Without a collection the button is dark and the star untinted.
       {[](lib::LibraryPage&) {},
        [](lib::LibraryPage& page, tt::GlTarget& target, const framework::Image& img) {
          const auto r = quad_rect(page.favorites_btn);
          EXPECT_LT(target.at_ui(img, r.x + 0.005f, r.y + r.h / 2)[0], 200);
          EXPECT_TRUE(tt::near_colour(target.at_ui(img, r.x + r.w / 2, r.y + r.h / 2), 255, 255, 255));
        }},
       // In multi-select the status button is white across its width.
       {[](lib::LibraryPage& page) {
          page.grid().selection =
              std::vector<tarvo::data::ChartRef>{{"custom/1", std::nullopt}, {"custom/2", std::nullopt}};
        },
        [](lib::LibraryPage& page, tt::GlTarget& target, const framework::Image& img) {
          ASSERT_TRUE(page.multi_status_btn.inner.quad);
          EXPECT_FALSE(page.import_btn.inner.quad) << "no import button in multi-select";
          const auto r = quad_rect(page.multi_status_btn);
          EXPECT_TRUE(tt::near_colour(target.at_ui(img, r.x + 0.005f, r.y + r.h / 2), 255, 255, 255));
          EXPECT_TRUE(tt::near_colour(target.at_ui(img, r.x + r.w - 0.01f, r.y + r.h / 2), 255, 255, 255));
          EXPECT_GT(r.w, r.h) << "as wide as its text";
        }}});
}

// Near-white pixels of the rectangle [x0, x1] × [y0, y1] (UI units).
int lit_in(tt::GlTarget& target, const framework::Image& img, float x0, float x1, float y0, float y1) {
  int n = 0;
  for (float y = y0; y <= y1; y += 0.002f)
    for (float x = x0; x <= x1; x += 0.002f) {
      const tt::Pixel p = target.at_ui(img, x, y);
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return n;
}

// An online tab without cards: a grid that nothing is loading says why in words across its
// middle rather than spinning its loading arc (which keeps within 0.06 of the middle), and
// the pager names a page only once there are pages.
TEST_F(LibraryGl, AnOnlineTabShowsNoSpinnerNorPageWithoutThem) {
  // The online tab's grid, and the pager line under it, at 2400 × 1350.
  const float top = 1350.0f / 2400.0f;
  const float cx = -0.7f + 1.67f / 2, cy = (0.15f - top) + (2 * top - 0.26f) / 2;
  const float pager_y = (0.15f - top) + (2 * top - 0.26f) + 0.034f;
  struct Case {
    const char* name;
    std::optional<std::string> notice;
    std::uint64_t pages;
    bool words, page_named;
  };
  const std::vector<Case> cases = {{"refused", "Please login to view online charts.", 0, true, false},
                                   {"loading", std::nullopt, 0, false, false},
                                   {"loaded before", std::nullopt, 3, false, true}};
  std::vector<std::pair<Fill, Check>> drawn;
  for (const Case& c : cases)
    drawn.emplace_back(
        [c](lib::LibraryPage& page) {
          tarvo::tabs::detail::switch_to(page.tabs, 1, 0);
          page.grid().notice = c.notice;
          page.page_total = c.pages;
        },
        [=](lib::LibraryPage&, tt::GlTarget& target, const framework::Image& img) {
          SCOPED_TRACE(c.name);
          const int sides = lit_in(target, img, cx - 0.3f, cx - 0.12f, cy - 0.03f, cy + 0.03f) +
                            lit_in(target, img, cx + 0.12f, cx + 0.3f, cy - 0.03f, cy + 0.03f);
          EXPECT_EQ(sides > 20, c.words) << sides << " lit pixels beside the grid's middle";
          const int label = lit_in(target, img, cx - 0.1f, cx + 0.1f, pager_y, pager_y + 0.035f);
          EXPECT_EQ(label > 20, c.page_named) << label << " lit pixels where the page is named";
        });
  with_drawn(drawn);
}

}  // namespace
