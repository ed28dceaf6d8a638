#pragma once
// Vectors, column-major 4 x 4 matrices and the saturating float-to-integer conversions the
// drawing code uses.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace framework {

struct Vec2 {
  float x = 0, y = 0;
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr bool operator==(const Vec3&) const = default;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

// 4 x 4 f32, column-major: m[c * 4 + r] is column c, row r.
struct Mat4 {
  std::array<float, 16> m{};

  static Mat4 identity();
  static Mat4 translation(float x, float y, float z);
  static Mat4 scale(float x, float y, float z);
  static Mat4 rotation_z(float radians);
  static Mat4 orthographic(float left, float right, float bottom, float top, float near, float far);
  static Mat4 perspective(float fovy, float aspect, float near, float far);
  static Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up);

  float at(int col, int row) const { return m[col * 4 + row]; }
  float& at(int col, int row) { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(Vec4 v) const;
  Mat4 inverse() const;

  // Exact float comparison: a NaN never compares equal.
  bool operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i)
      if (!(m[i] == o.m[i])) return false;
    return true;
  }
};

// Float to integer conversions with saturation (NaN gives 0), as the drawing code uses them.
inline std::uint32_t saturate_u32(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}
inline std::int32_t saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
inline std::uint16_t saturate_u16(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 65535.0f) return 65535;
  return static_cast<std::uint16_t>(v);
}

}  // namespace framework
