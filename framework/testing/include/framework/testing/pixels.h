#pragma once
// Reading back what a test drew on the window: one pixel at a time, counted from the top
// left as the drawing code counts, with a tolerance for the driver's rounding.

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "window/native/gl/gl_functions.h"

namespace framework::testing {

using Pixel = std::array<int, 4>;

// The window's pixel at (x, y), y from the top of a window `height` pixels tall. Flush
// the framework's batches first.
inline Pixel window_pixel(int x, int y, int height) {
  std::array<std::uint8_t, 4> p{};
  window::gl::glReadPixels(x, height - 1 - y, 1, 1, window::gl::GL_RGBA, window::gl::GL_UNSIGNED_BYTE,
                           p.data());
  return {p[0], p[1], p[2], p[3]};
}

inline std::string rgb_text(Pixel p) { return fmt::format("({}, {}, {})", p[0], p[1], p[2]); }

// Whether the colour channels are each within `tol` of `want` (alpha is not compared).
inline bool near_rgb(Pixel p, Pixel want, int tol) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > tol) return false;
  return true;
}

}  // namespace framework::testing
