#pragma once
// Vectors and column-major 4 x 4 matrices.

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

}  // namespace framework
