#pragma once
// Small text helpers of the chart description readers.

#include <cstdint>
#include <string_view>

namespace quil::info {

// Removes Unicode white space (ASCII spaces and controls \t \n \v \f \r, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) from both ends.
std::string_view trim_white_space(std::string_view s);

}  // namespace quil::info
