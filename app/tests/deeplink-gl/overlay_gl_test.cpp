// The deep-link overlays drawn by the Ui on a real GL context (Mesa under xvfb-run), over a
// white picture.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>

#include "app/common_l10n.h"
#include "app/deeplink.h"
#include "app/testing/overlay_probe.h"
#include "ui/text.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/testing/gl_window.h"
#include "support/runtime.h"
#include "support/url.h"
#include "ui/testing/fonts.h"

namespace {

using tarvo::testing::kOverlayHeight;
using tarvo::testing::kOverlayWidth;
using tarvo::testing::WhiteTarget;
using ui::Rect;

std::vector<std::uint8_t> font() { return uitest::read_font(uitest::kMainFont); }

std::string cancel_label() { return tarvo::common::module_l10n().format("cancel").str(); }

Rect cancel_rect(ui::Ui& ui) { return tarvo::testing::overlay_cancel_rect(ui, cancel_label()); }

// Takes the button's rectangle from the caller, measured on the same Ui that draws, and adds the
// label so that both tests check one layout.
void expect_overlay(const framework::Image& img, ui::Ui& ui, const Rect& button) {
  tarvo::testing::expect_overlay(img, ui, button, cancel_label());
}

TEST(DeeplinkOverlayGl, DownloadingDimsTheScreenAndEasesTheProgress) {
  // The runtime is entered before the download is constructed and outlives it, because the
  // download is local to the frame's lambda.
  support::Runtime runtime;
  auto guard = runtime.enter();
  framework::testing::in_first_frame([] {
    ui::TextPainter painter = support::must(ui::TextPainter::create(font(), std::nullopt), "font");
    // A download that cannot connect: only its progress cell and button are drawn here.
    tarvo::deeplink::DeeplinkDownload download(
        support::must(support::parse_url("http://127.0.0.1:1/x.zip"), "url"));
    {
      // The fraction is shared with the download's own work, so it is set under the lock.
      std::lock_guard lock(download.progress->lock);
      download.progress->fraction = 0.6f;
    }
    WhiteTarget target;
    ui::Ui ui(painter, engine::Viewport{0, 0, kOverlayWidth, kOverlayHeight});
    const Rect button = cancel_rect(ui);
    tarvo::deeplink::render_deeplink_downloading(download, ui, 1.0f);
    // shown_progress is an angle in radians, hence the division by a full turn. Starting from 0
    // with 0.6 as the goal, the first draw covers a sixth of the gap: 0.6 / 6 = 0.1.
    EXPECT_NEAR(download.shown_progress / (2 * std::numbers::pi_v<float>), 0.1f, 1e-5f);
    // The pixels are read before the second draw, which goes onto the same target and would no
    // longer leave a single overlay over white.
    expect_overlay(target.pixels(), ui, button);
    // Drawing is what gives the button its quad. The quad is in global coordinates, so the point
    // inside the button has to be converted before the hit test.
    ASSERT_TRUE(download.cancel.inner.quad);
    EXPECT_TRUE(download.cancel.inner.contains(ui.to_global(0, button.y + button.h / 2)));

    // Another sixth of what is left: 0.1 + (0.6 - 0.1) / 6 = 0.1833, the same as 0.1 * 5 / 6 +
    // 0.1.
    tarvo::deeplink::render_deeplink_downloading(download, ui, 1.1f);
    EXPECT_NEAR(download.shown_progress / (2 * std::numbers::pi_v<float>), 0.1f * 5 / 6 + 0.1f, 1e-5f);
  });
}

TEST(DeeplinkOverlayGl, OpeningDrawsTheSameLayoutWithoutProgress) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  framework::testing::in_first_frame([] {
    ui::TextPainter painter = support::must(ui::TextPainter::create(font(), std::nullopt), "font");
    ui::ShadowButton cancel;
    WhiteTarget target;
    ui::Ui ui(painter, engine::Viewport{0, 0, kOverlayWidth, kOverlayHeight});
    const Rect button = cancel_rect(ui);
    // There is no download here, so the caller supplies the button, and the same check as for the
    // downloading overlay holds the two layouts together.
    tarvo::deeplink::render_deeplink_opening(cancel, ui, 0.5f);
    expect_overlay(target.pixels(), ui, button);
    EXPECT_TRUE(cancel.inner.quad);
  });
}

}  // namespace
