// The chart download's overlay drawn by the Ui on a real GL context (Mesa under xvfb-run),
// over a white picture: the dim, the status line in its box, the cancel button and the
// progress arc.

#include <gtest/gtest.h>

#include <numbers>

#include "service/client/model/chart.h"
#include "app/scene/song/download.h"
#include "app/testing/overlay_probe.h"
#include "framework/testing/gl_window.h"
#include "support/runtime.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"

namespace {

using tarvo::testing::grey_near;
using tarvo::testing::kOverlayHeight;
using tarvo::testing::kOverlayWidth;
using tarvo::testing::pixel_at;
using tarvo::testing::WhiteTarget;
using ui::Rect;

// A handle as start_chart_download makes it, without a job: only what the overlay reads.
tarvo::scene::ChartDownload handle(std::string status, std::optional<float> fraction) {
  auto text = std::make_shared<tarvo::scene::LockedText>();
  text->set(std::move(status));
  auto progress = std::make_shared<tarvo::deeplink::DownloadProgress>();
  progress->fraction = fraction;
  support::Task<tarvo::scene::ChartDownloadResult> idle(
      []() -> asio::awaitable<tarvo::scene::ChartDownloadResult> {
        co_return support::fail("not a download");
      });
  return tarvo::scene::ChartDownload{{},
                                     {},
                                     std::nullopt,
                                     std::move(text),
                                     std::move(progress),
                                     std::make_shared<std::mutex>(),
                                     std::move(idle),
                                     0.0f};
}

TEST(ChartDownloadOverlayGl, DimsTheScreenAndDrawsStatusCancelAndArc) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  framework::testing::in_first_frame([] {
    ui::TextPainter painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
    auto download = handle("Downloading chart...", 0.5f);
    // The eased sweep already at half a turn, and t = 0 puts the arc's start at angle 0.
    download.shown_progress = std::numbers::pi_v<float>;
    WhiteTarget target;
    ui::Ui ui(painter, engine::Viewport{0, 0, kOverlayWidth, kOverlayHeight});
    const Rect button = tarvo::testing::overlay_cancel_rect(ui, "Cancel");
    const Rect status = ui.text("Downloading chart...").pos(0, 0.02f).anchor(0.5f, 0).size(0.6f).measure();
    tarvo::scene::render_download_overlay(download, ui, 0.0f);
    const framework::Image img = target.pixels();

    tarvo::testing::expect_overlay(img, ui, button, "Cancel");
    ASSERT_TRUE(download.cancel_button.inner.quad);
    EXPECT_TRUE(download.cancel_button.inner.contains(ui.to_global(0, button.y + button.h / 2)));

    // The status line: white glyphs inside its box, the dim all around it.
    int lit_inside = 0, lit_outside = 0;
    for (float x = -0.6f; x < 0.6f; x += 0.004f) {
      for (float y = status.y - 0.015f; y < status.y + status.h + 0.015f; y += 0.004f) {
        if (pixel_at(img, x, y)[0] < 200) continue;
        const bool inside =
            x >= status.x && x <= status.x + status.w && y >= status.y && y <= status.y + status.h;
        ++(inside ? lit_inside : lit_outside);
      }
    }
    EXPECT_GT(lit_inside, 20);
    EXPECT_EQ(lit_outside, 0);

    // Half a turn of arc from the bottom of the ring around (0, -0.06), through its left:
    // the left side lit, the right keeps the dim.
    EXPECT_NEAR(download.shown_progress, std::numbers::pi_v<float>, 1e-5f);
    EXPECT_GT(pixel_at(img, -0.05f, -0.06f)[0], 200);
    EXPECT_TRUE(grey_near(pixel_at(img, 0.05f, -0.06f), 102, 2));
  });
}

}  // namespace
