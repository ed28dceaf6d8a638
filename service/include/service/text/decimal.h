#pragma once
// Ids written as text (message actions, chart folder names): a signed 32-bit decimal
// number with an optional sign and nothing else, no spaces, no leading "0x".

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvo::text {

inline std::optional<std::int32_t> parse_decimal_i32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > std::int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return std::int32_t(v);
}

}  // namespace tarvo::text
