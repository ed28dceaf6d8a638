// 3x3 single-precision matrices of the chart plane, column-major (m0..m2 the first
// column), acting on column vectors (x, y, 1). Products are written in the order they
// act from the right: translate(p) * rotate(a) rotates first.
#pragma once

#include <array>
#include <cmath>

namespace quil::core {

using Mat3 = std::array<float, 9>;

inline constexpr Mat3 MAT3_IDENTITY{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

constexpr Mat3 mat3_mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int c = 0; c < 3; ++c) {
    for (int row = 0; row < 3; ++row) {
      r[c * 3 + row] = a[row] * b[c * 3] + a[3 + row] * b[c * 3 + 1] + a[6 + row] * b[c * 3 + 2];
    }
  }
  return r;
}

constexpr Mat3 mat3_translate(float x, float y) { return {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f}; }

constexpr Mat3 mat3_scale(float x, float y) { return {x, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 1.0f}; }

// Counter-clockwise by `radians`.
inline Mat3 mat3_rotate(float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f};
}

// Degrees to radians as the chart maths does it everywhere, in 32-bit floats.
constexpr float DEG_TO_RAD = 0.017453292f;

}  // namespace quil::core
