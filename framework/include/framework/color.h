#pragma once
// Colours (components in 0..1, their byte form) and the pixel rectangles drawing code passes
// around.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace framework {

// A colour with components nominally in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr bool operator==(const Color&) const = default;
};

// Component to byte: c * 255, clamped to 0..255, truncated toward zero (NaN gives 0).
inline std::uint8_t color_byte(float c) {
  float v = c * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

struct ColorBytes {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const ColorBytes&) const = default;
};

inline ColorBytes to_bytes(Color c) {
  return {color_byte(c.r), color_byte(c.g), color_byte(c.b), color_byte(c.a)};
}

inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color BLACK{0, 0, 0, 1};
inline constexpr Color BLANK{0, 0, 0, 0};

// x, y, w, h in pixels unless said otherwise.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace framework
