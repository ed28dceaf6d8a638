/*
 * Builds the launch configuration from fixed defaults overlaid with saved display settings, and
 * draws the built-in icon in code at three sizes.
 */
#include "window/conf.h"

#include <cmath>

#include <fmt/format.h>

#include "window/diagnostics.h"

namespace window {

namespace {

// A round badge: a light ring on a dark disc, transparent outside.
template <std::size_t N>
void draw_badge(std::array<std::uint8_t, N>& pixels, int side) {
  // The centre lies between pixels for an even side: 16 gives c = 7.5 and r = 8, so the corner
  // pixel has d of about 1.33 and stays transparent.
  const float c = (side - 1) / 2.0f;
  const float r = side / 2.0f;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float d = std::hypot(x - c, y - c) / r;
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * side + x) * 4)];
      if (d > 1.0f) {
        p[0] = p[1] = p[2] = p[3] = 0;
      } else if (d > 0.7f) {
        p[0] = 0xF2, p[1] = 0xE6, p[2] = 0xC8, p[3] = 0xFF;
      } else {
        p[0] = 0x1E, p[1] = 0x24, p[2] = 0x3A, p[3] = 0xFF;
      }
    }
  }
}

}  // namespace

Icon Icon::builtin() {
  Icon icon;
  draw_badge(icon.small, 16);
  draw_badge(icon.medium, 32);
  draw_badge(icon.big, 64);
  return icon;
}

Conf launch_conf(const std::optional<SavedDisplaySettings>& saved, const Icon& icon) {
  Conf conf;
  conf.title = "DAVERA";
  conf.width = kLaunchWidth;
  conf.height = kLaunchHeight;
  if (saved) {
    if (saved->display_width && saved->display_height) {
      const std::uint32_t w = *saved->display_width;
      const std::uint32_t h = *saved->display_height;
      // Checked while still unsigned, before the signed casts. Both sides must pass, otherwise the
      // launch size is kept for both, never a mix.
      if (w >= 1 && w <= kMaxWindowSide && h >= 1 && h <= kMaxWindowSide) {
        conf.width = static_cast<std::int32_t>(w);
        conf.height = static_cast<std::int32_t>(h);
      } else {
        log_to_stderr(fmt::format("saved display size {}x{} is out of range; using {}x{}", w, h, kLaunchWidth,
                                  kLaunchHeight));
      }
    }
    // Applies even when the saved size was rejected.
    conf.fullscreen = saved->fullscreen_mode;
    // An absent value keeps the default that Conf already holds, unlike a saved false.
    if (saved->high_dpi) conf.high_dpi = *saved->high_dpi;
    if (saved->vsync) conf.swap_interval = *saved->vsync ? 1 : 0;
  }
  conf.sample_count = 4;
  conf.icon = icon;
  return conf;
}

}  // namespace window
