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
#include "ui/text.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/testing/gl_window.h"
#include "support/runtime.h"
#include "support/url.h"
#include "ui/testing/fonts.h"

namespace {

using Pixel = std::array<int, 4>;
using quil::ui::Rect;

constexpr int kWidth = 640, kHeight = 360;

std::vector<std::uint8_t> font() { return uitest::read_font(uitest::kMainFont); }

// A white render target seen in UI units: x from -1 to 1, y from -h/w to h/w downward.
struct WhiteTarget {
  framework::RenderTarget rt = framework::render_target(kWidth, kHeight);
  WhiteTarget() {
    framework::Camera2D cam;
    cam.zoom = {1, -static_cast<float>(kWidth) / kHeight};
    cam.render_target = rt;
    framework::set_camera(cam);
    framework::clear_background({1, 1, 1, 1});
  }
  ~WhiteTarget() {
    framework::set_default_camera();
    rt.destroy();
  }
  framework::Image pixels() const {
    framework::get_internal_gl().flush();
    return rt.texture.get_texture_data();
  }
};

// The pixel under the UI point (x, y); rows are read back from the bottom.
Pixel at(const framework::Image& img, float x, float y) {
  const int px = static_cast<int>((x + 1) / 2 * kWidth);
  const int py = static_cast<int>((y * kWidth / kHeight + 1) / 2 * kHeight);
  const std::size_t row = img.height - 1 - static_cast<std::size_t>(py);
  const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(px)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

bool grey_near(Pixel p, int level, int tol) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - level) > tol) return false;
  return true;
}

// The cancel button as the overlay lays it out: the label's box grown by 0.02.
Rect cancel_rect(quil::ui::Ui& ui) {
  const std::string label = tarvo::common::module_l10n().format("cancel").str();
  const Rect text = ui.text(label).pos(0, 0.12f).anchor(0.5f, 0).size(0.7f).measure();
  return {text.x - 0.02f, text.y - 0.02f, text.w + 0.04f, text.h + 0.04f};
}

int darkest_in(const framework::Image& img, const Rect& r) {
  int darkest = 255;
  for (float x = r.x; x < r.x + r.w; x += 0.002f)
    for (float y = r.y; y < r.y + r.h; y += 0.002f) darkest = std::min(darkest, at(img, x, y)[0]);
  return darkest;
}

// The darkest a grey label (0.3 of white) can be over white: how fully the font's glyphs
// cover a pixel at the label's size is the font's own, so it is read off the same text
// drawn in black.
int darkest_grey_label(quil::ui::Ui& ui, const Rect& button) {
  const std::string label = tarvo::common::module_l10n().format("cancel").str();
  const float size = quil::ui::ShadowButton::text_label(label, button, true, 0.6f, button.h).text_size();
  WhiteTarget reference;
  ui.text(label)
      .pos(button.x + button.w / 2, button.y + button.h / 2)
      .anchor(0.5f, 0.5f)
      .max_width(button.w)
      .size(size)
      .color(quil::ui::Color{0, 0, 0, 1})
      .baseline(false)
      .draw();
  const int black = darkest_in(reference.pixels(), button);
  EXPECT_LT(black, 128) << "the label's glyphs should cover some pixel mostly";
  return 255 - static_cast<int>(std::lround((255 - black) * (1 - 0.3)));
}

// Dimmed to 40 % of white outside the button; the button white with its label in grey.
void expect_overlay(const framework::Image& img, quil::ui::Ui& ui, const Rect& button) {
  for (const auto& [x, y] : {std::pair{-0.9f, -0.5f}, std::pair{0.9f, 0.5f}, std::pair{0.5f, 0.0f}})
    EXPECT_TRUE(grey_near(at(img, x, y), 102, 2)) << x << ", " << y << ": " << at(img, x, y)[0];
  EXPECT_TRUE(grey_near(at(img, button.x + 0.008f, button.y + button.h / 2), 255, 2));
  const int darkest = darkest_in(img, button);
  const int want = darkest_grey_label(ui, button);
  EXPECT_TRUE(grey_near({darkest, darkest, darkest, 255}, want, 6))
      << "darkest label pixel " << darkest << ", a grey label at most " << want;
}

TEST(DeeplinkOverlayGl, DownloadingDimsTheScreenAndEasesTheProgress) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  framework::testing::in_first_frame([] {
    quil::ui::TextPainter painter =
        support::must(quil::ui::TextPainter::create(font(), std::nullopt), "font");
    // A download that cannot connect: only its progress cell and button are drawn here.
    tarvo::deeplink::DeeplinkDownload download(
        support::must(support::parse_url("http://127.0.0.1:1/x.zip"), "url"));
    {
      std::lock_guard lock(download.progress->lock);
      download.progress->fraction = 0.6f;
    }
    WhiteTarget target;
    quil::ui::Ui ui(painter, quil::Viewport{0, 0, kWidth, kHeight});
    const Rect button = cancel_rect(ui);
    tarvo::deeplink::render_deeplink_downloading(download, ui, 1.0f);
    EXPECT_NEAR(download.shown_progress / (2 * std::numbers::pi_v<float>), 0.1f, 1e-5f);
    expect_overlay(target.pixels(), ui, button);
    ASSERT_TRUE(download.cancel.inner.quad);
    EXPECT_TRUE(download.cancel.inner.contains(ui.to_global(0, button.y + button.h / 2)));

    tarvo::deeplink::render_deeplink_downloading(download, ui, 1.1f);
    EXPECT_NEAR(download.shown_progress / (2 * std::numbers::pi_v<float>), 0.1f * 5 / 6 + 0.1f, 1e-5f);
  });
}

TEST(DeeplinkOverlayGl, OpeningDrawsTheSameLayoutWithoutProgress) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  framework::testing::in_first_frame([] {
    quil::ui::TextPainter painter =
        support::must(quil::ui::TextPainter::create(font(), std::nullopt), "font");
    quil::ui::ShadowButton cancel;
    WhiteTarget target;
    quil::ui::Ui ui(painter, quil::Viewport{0, 0, kWidth, kHeight});
    const Rect button = cancel_rect(ui);
    tarvo::deeplink::render_deeplink_opening(cancel, ui, 0.5f);
    expect_overlay(target.pixels(), ui, button);
    EXPECT_TRUE(cancel.inner.quad);
  });
}

}  // namespace
