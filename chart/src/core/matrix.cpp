/*
 * Determinant, inverse and 4x4 widening of a column-major 3x3 matrix, where the inverse divides
 * the adjugate by the determinant.
 */
#include "chart/core/matrix.h"

#include <limits>

namespace chart::core {

float Matrix::determinant() const {
  return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
         m[6] * (m[1] * m[5] - m[4] * m[2]);
}

Matrix Matrix::inverse() const {
  const float det = determinant();
  Matrix r;
  // A singular matrix yields NaN in every entry, which callers can test for. The comparison is
  // exact, so a tiny determinant still goes through and gives very large entries.
  if (det == 0.0f) {
    r.m.fill(std::numeric_limits<float>::quiet_NaN());
    return r;
  }
  // Column-major adjugate: entry (c, r) is the cofactor of (r, c).
  auto a = [this](int col, int row) { return at(col, row); };
  r.m[0] = (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) / det;
  r.m[1] = -(a(0, 1) * a(2, 2) - a(2, 1) * a(0, 2)) / det;
  r.m[2] = (a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2)) / det;
  r.m[3] = -(a(1, 0) * a(2, 2) - a(2, 0) * a(1, 2)) / det;
  r.m[4] = (a(0, 0) * a(2, 2) - a(2, 0) * a(0, 2)) / det;
  r.m[5] = -(a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2)) / det;
  r.m[6] = (a(1, 0) * a(2, 1) - a(2, 0) * a(1, 1)) / det;
  r.m[7] = -(a(0, 0) * a(2, 1) - a(2, 0) * a(0, 1)) / det;
  r.m[8] = (a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1)) / det;
  return r;
}

framework::Mat4 Matrix::to_mat4() const {
  framework::Mat4 r;
  // The third row and column are the identity's, so z passes through unchanged. The translation
  // m[6], m[7] lands in slots 12 and 13.
  r.m = {m[0], m[1], 0, m[2], m[3], m[4], 0, m[5], 0, 0, 1, 0, m[6], m[7], 0, m[8]};
  return r;
}

}  // namespace chart::core
