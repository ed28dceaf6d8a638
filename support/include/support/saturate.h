#pragma once
// Float-to-integer conversion that is defined for every input: a plain cast of NaN or of a
// value outside the target's range is undefined behaviour.

#include <cmath>
#include <concepts>
#include <limits>

namespace support {

// Truncates towards zero. NaN gives 0, values below the target's minimum give the minimum
// (so negatives give 0 for unsigned targets), values above its maximum give the maximum.
template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F v) {
  using L = std::numeric_limits<I>;
  if (std::isnan(v)) return I{0};
  if (v <= static_cast<F>(L::min())) return L::min();
  // The maximum's float image may round up past it, so compare with >=.
  if (v >= static_cast<F>(L::max())) return L::max();
  return static_cast<I>(v);
}

}  // namespace support
