#pragma once
// Colours (components in 0..1, their byte form) and the pixel rectangles drawing code passes
// around.

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
  // All four at once: every quad drawn converts a colour, and the scalar form takes two
  // branches a component. MAXPS gives its second operand when the first is NaN, so NaN
  // becomes 0 as above; the min keeps 255; truncation then matches the cast.
  const __m128 v = _mm_mul_ps(_mm_setr_ps(c.r, c.g, c.b, c.a), _mm_set1_ps(255.0f));
  const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(clamped), _mm_setzero_si128());
  const auto bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  return {static_cast<std::uint8_t>(bytes), static_cast<std::uint8_t>(bytes >> 8),
          static_cast<std::uint8_t>(bytes >> 16), static_cast<std::uint8_t>(bytes >> 24)};
#else
  return {color_byte(c.r), color_byte(c.g), color_byte(c.b), color_byte(c.a)};
#endif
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
