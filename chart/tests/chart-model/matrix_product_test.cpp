// The product of two chart matrices, entry by entry the sums of its definition to the bit,
// special values included.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "chart/core/matrix.h"

using chart::core::Matrix;

namespace {

// Entry (row r, column c): (a[r]·b[3c] + a[3 + r]·b[3c + 1]) + a[6 + r]·b[3c + 2].
Matrix by_definition(const Matrix& x, const Matrix& y) {
  Matrix out;
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) {
      const float first = x.m[r] * y.m[3 * c];
      const float second = x.m[3 + r] * y.m[3 * c + 1];
      const float third = x.m[6 + r] * y.m[3 * c + 2];
      out.m[3 * c + r] = (first + second) + third;
    }
  return out;
}

TEST(MatrixProduct, EveryEntryIsItsDefinitionToTheBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Matrix> mats = {
      Matrix::identity(),
      Matrix::translation(0.3f, -0.4f) * Matrix::rotation(0.7f),
      Matrix::scaling(1.7777778f, -1) * Matrix::translation(1e-7f, 3e7f),
      // Rounding shows: sums whose order matters.
      Matrix{{1e8f, 1, -1e8f, 3.0f, 1e-8f, 7, -1e8f, 0.1f, 1e8f}},
      // Signed zeros: -0 + -0 stays -0 only when no +0 joins the sum.
      Matrix{{-0.0f, 0.0f, -0.0f, -0.0f, -0.0f, 0.0f, -0.0f, -0.0f, -0.0f}},
      Matrix{{inf, 0, 1, 0, -inf, 2, nan, 1, 0}},
      Matrix{{0, 0, 0, 0, 1, 0, 2.5f, -3, 2}},
  };
  // A NaN's sign and payload are left open by the floating-point rules and follow the
  // instructions the compiler picks, so every NaN reads as one value; all else to the bit.
  auto bits = [](const Matrix& m) {
    std::array<std::uint32_t, 9> out{};
    for (std::size_t i = 0; i < 9; ++i)
      out[i] = std::isnan(m.m[i]) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(m.m[i]);
    return out;
  };
  for (std::size_t i = 0; i < mats.size(); ++i)
    for (std::size_t j = 0; j < mats.size(); ++j)
      EXPECT_EQ(bits(mats[i] * mats[j]), bits(by_definition(mats[i], mats[j]))) << i << " x " << j;
}

}  // namespace
