#pragma once
// 3 × 3 single-precision matrices of the chart's 2D transforms (homogeneous points), stored
// column-major like the batcher's 4 × 4 ones.

#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "framework/math.h"

namespace chart::core {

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

  // Inline: notes multiply and map points through these several times each per frame.
  // Entry (row r, column c) is (a[r]·b[3c] + a[3 + r]·b[3c + 1]) + a[6 + r]·b[3c + 2].
  Matrix operator*(const Matrix& o) const {
    const auto& a = m;
    const auto& b = o.m;
#if defined(__SSE2__)
    // A column at a time: a's three columns, each in the first three lanes, weighted by the
    // column of b and summed in the order above, so every entry is the same to the bit.
    const __m128 a0 = _mm_loadu_ps(&a[0]);                              // a0 a1 a2, and a3 unused
    const __m128 a1 = _mm_loadu_ps(&a[3]);                              // a3 a4 a5, and a6 unused
    const __m128 a5 = _mm_loadu_ps(&a[5]);                              // a5 a6 a7 a8, read within the matrix
    const __m128 a2 = _mm_shuffle_ps(a5, a5, _MM_SHUFFLE(0, 3, 2, 1));  // a6 a7 a8
    auto column = [&](std::size_t c) {
      return _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(b[3 * c])), _mm_mul_ps(a1, _mm_set1_ps(b[3 * c + 1]))),
          _mm_mul_ps(a2, _mm_set1_ps(b[3 * c + 2])));
    };
    const __m128 r2 = column(2);
    Matrix out;
    // Each store's fourth lane lands on the next column's first entry, which the next store
    // writes; the last column is stored without writing past the matrix.
    _mm_storeu_ps(&out.m[0], column(0));
    _mm_storeu_ps(&out.m[3], column(1));
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.m[6]), r2);
    _mm_store_ss(&out.m[8], _mm_movehl_ps(r2, r2));
    return out;
#else
    return {{a[0] * b[0] + a[3] * b[1] + a[6] * b[2], a[1] * b[0] + a[4] * b[1] + a[7] * b[2],
             a[2] * b[0] + a[5] * b[1] + a[8] * b[2], a[0] * b[3] + a[3] * b[4] + a[6] * b[5],
             a[1] * b[3] + a[4] * b[4] + a[7] * b[5], a[2] * b[3] + a[5] * b[4] + a[8] * b[5],
             a[0] * b[6] + a[3] * b[7] + a[6] * b[8], a[1] * b[6] + a[4] * b[7] + a[7] * b[8],
             a[2] * b[6] + a[5] * b[7] + a[8] * b[8]}};
#endif
  }
  bool operator==(const Matrix&) const = default;

  // (x', y') / w with w from the last row; a w of exactly 0 leaves the point undivided.
  framework::Vec2 transform_point(framework::Vec2 p) const {
    const float x = m[0] * p.x + m[3] * p.y + m[6];
    const float y = m[1] * p.x + m[4] * p.y + m[7];
    const float w = m[2] * p.x + m[5] * p.y + m[8];
    if (w == 0.0f) return {x, y};
    return {x / w, y / w};
  }
  float determinant() const;
  // The cofactor inverse divided by the determinant. A singular matrix gives NaN in every
  // entry, so the points it maps are NaN rather than a wrong but plausible place.
  Matrix inverse() const;
  // The same transform for the batcher's model-matrix stack (z passes through).
  framework::Mat4 to_mat4() const;
};

}  // namespace chart::core
