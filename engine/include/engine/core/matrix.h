#pragma once
// 3 × 3 single-precision matrices of the chart's 2D transforms (homogeneous points), stored
// column-major like the batcher's 4 × 4 ones.

#include <array>
#include <cmath>

#include "framework/math.h"

namespace quil::core {

struct Matrix {
  // m[c * 3 + r] is column c, row r.
  std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

  static Matrix identity() { return {}; }
  static Matrix translation(float x, float y) { return {{1, 0, 0, 0, 1, 0, x, y, 1}}; }
  static Matrix scaling(float x, float y) { return {{x, 0, 0, 0, y, 0, 0, 0, 1}}; }
  // Counter-clockwise in a y-up space.
  static Matrix rotation(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {{c, s, 0, -s, c, 0, 0, 0, 1}};
  }

  float at(int col, int row) const { return m[static_cast<std::size_t>(col * 3 + row)]; }

  Matrix operator*(const Matrix& o) const;
  bool operator==(const Matrix&) const = default;

  // (x', y') / w with w from the last row; a w of exactly 0 leaves the point undivided.
  framework::Vec2 transform_point(framework::Vec2 p) const;
  float determinant() const;
  // The cofactor inverse divided by the determinant. A singular matrix gives NaN in every
  // entry, so the points it maps are NaN rather than a wrong but plausible place.
  Matrix inverse() const;
  // The same transform for the batcher's model-matrix stack (z passes through).
  framework::Mat4 to_mat4() const;
};

}  // namespace quil::core
