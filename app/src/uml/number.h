#pragma once
// Locale-free reading and writing of the markup's 32-bit numbers.

#include <optional>
#include <string>
#include <string_view>

namespace tarvo::uml::detail {

// Reads the whole text as a float: optional sign ("+" only when `allow_plus`), digits with
// an optional fraction and exponent, or inf/infinity/nan. A magnitude beyond the float range
// gives an infinity, one below the smallest subnormal a signed zero, where from_chars would
// give no value at all. Nothing when the text is not entirely such a number.
std::optional<float> read_float(std::string_view text, bool allow_plus);

// Plain decimal notation without exponent and with the fewest significant digits that read
// back to the same float; integral values have no decimal point. Infinities and NaN give
// "inf", "-inf" and "NaN".
std::string plain_decimal(float value);

}  // namespace tarvo::uml::detail
