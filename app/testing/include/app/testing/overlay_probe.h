#pragma once
// Reading back the download overlays drawn on a real GL context over a white picture: the
// target seen in UI units, its pixels under UI points, and the checks of the overlay's
// dim, its cancel button and the button's grey label.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "framework/camera.h"
#include "framework/context.h"
#include "ui/buttons.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace tarvo::testing {

using OverlayPixel = std::array<int, 4>;

inline constexpr int kOverlayWidth = 640, kOverlayHeight = 360;

// A white render target seen in UI units: x from -1 to 1, y from -h/w to h/w downward.
struct WhiteTarget {
  framework::RenderTarget rt = framework::render_target(kOverlayWidth, kOverlayHeight);
  WhiteTarget() {
    framework::Camera2D cam;
    cam.zoom = {1, -static_cast<float>(kOverlayWidth) / kOverlayHeight};
    cam.render_target = rt;
    framework::set_camera(cam);
    framework::clear_background({1, 1, 1, 1});
  }
  ~WhiteTarget() {
    framework::set_default_camera();
    rt.destroy();
  }
  WhiteTarget(const WhiteTarget&) = delete;
  WhiteTarget& operator=(const WhiteTarget&) = delete;
  framework::Image pixels() const {
    framework::get_internal_gl().flush();
    return rt.texture.get_texture_data();
  }
};

// The pixel under the UI point (x, y); rows are read back from the bottom.
inline OverlayPixel pixel_at(const framework::Image& img, float x, float y) {
  const int px = static_cast<int>((x + 1) / 2 * kOverlayWidth);
  const int py = static_cast<int>((y * kOverlayWidth / kOverlayHeight + 1) / 2 * kOverlayHeight);
  const std::size_t row = img.height - 1 - static_cast<std::size_t>(py);
  const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(px)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

inline bool grey_near(OverlayPixel p, int level, int tol) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - level) > tol) return false;
  return true;
}

// The cancel button as the overlay lays it out: the label's box grown by 0.02.
inline ui::Rect overlay_cancel_rect(ui::Ui& ui, const std::string& label) {
  const ui::Rect text = ui.text(label).pos(0, 0.12f).anchor(0.5f, 0).size(0.7f).measure();
  return {text.x - 0.02f, text.y - 0.02f, text.w + 0.04f, text.h + 0.04f};
}

inline int darkest_in(const framework::Image& img, const ui::Rect& r) {
  int darkest = 255;
  for (float x = r.x; x < r.x + r.w; x += 0.002f)
    for (float y = r.y; y < r.y + r.h; y += 0.002f) darkest = std::min(darkest, pixel_at(img, x, y)[0]);
  return darkest;
}

// The darkest a grey label (0.3 of white) can be over white: how fully the font's glyphs
// cover a pixel at the label's size is the font's own, so it is read off the same text
// drawn in black.
inline int darkest_grey_label(ui::Ui& ui, const ui::Rect& button, const std::string& label) {
  const float size = ui::ShadowButton::text_label(label, button, true, 0.6f, button.h).text_size();
  WhiteTarget reference;
  ui.text(label)
      .pos(button.x + button.w / 2, button.y + button.h / 2)
      .anchor(0.5f, 0.5f)
      .max_width(button.w)
      .size(size)
      .color(ui::Color{0, 0, 0, 1})
      .baseline(false)
      .draw();
  const int black = darkest_in(reference.pixels(), button);
  EXPECT_LT(black, 128) << "the label's glyphs should cover some pixel mostly";
  return 255 - static_cast<int>(std::lround((255 - black) * (1 - 0.3)));
}

// Dimmed to 40 % of white outside the button; the button white with its label in grey.
inline void expect_overlay(const framework::Image& img, ui::Ui& ui, const ui::Rect& button,
                           const std::string& label) {
  for (const auto& [x, y] : {std::pair{-0.9f, -0.5f}, std::pair{0.9f, 0.5f}, std::pair{0.5f, 0.0f}})
    EXPECT_TRUE(grey_near(pixel_at(img, x, y), 102, 2)) << x << ", " << y << ": " << pixel_at(img, x, y)[0];
  EXPECT_TRUE(grey_near(pixel_at(img, button.x + 0.008f, button.y + button.h / 2), 255, 2));
  const int darkest = darkest_in(img, button);
  const int want = darkest_grey_label(ui, button, label);
  EXPECT_TRUE(grey_near({darkest, darkest, darkest, 255}, want, 6))
      << "darkest label pixel " << darkest << ", a grey label at most " << want;
}

}  // namespace tarvo::testing
