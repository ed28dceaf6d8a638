#pragma once
// The tokens of one PEC text line and the readers of its operands.
//
// A chart is hundreds of thousands of short lines of ASCII numbers, so the common case of
// each step (ASCII white space and tokens, short plain decimals) is handled inline here and
// everything else goes to the general code in tokens.cpp, which gives the same results.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/error.h"

namespace chart::parse {

namespace detail {

// Byte classes: 0 for an ASCII byte of a token, 1 for ASCII white space, 2 above ASCII.
inline constexpr auto PEC_BYTE_CLASS = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t b = 0; b < 256; ++b) {
    t[b] = b >= 0x80 ? 2 : (b == 0x20 || (b >= 0x09 && b <= 0x0D)) ? 1 : 0;
  }
  return t;
}();

inline std::uint8_t pec_byte_class(char c) { return PEC_BYTE_CLASS[static_cast<unsigned char>(c)]; }

}  // namespace detail

// Splits a line on runs of Unicode white space. Tokens are slices of the line.
class PecTokens {
 public:
  explicit PecTokens(std::string_view line) : rest_(line) {}

  // The next token, consumed; none at the end of the line.
  std::optional<std::string_view> next() {
    const char* p = rest_.data();
    const char* const end = p + rest_.size();
    while (p != end && detail::pec_byte_class(*p) == 1) ++p;
    const char* const start = p;
    while (p != end && detail::pec_byte_class(*p) == 0) ++p;
    // A byte above ASCII may be white space or part of the token: decode it.
    if (p != end && detail::pec_byte_class(*p) == 2) return next_general();
    if (p == start) {
      rest_ = {};
      return std::nullopt;
    }
    rest_ = std::string_view(p, static_cast<std::size_t>(end - p));
    return std::string_view(start, static_cast<std::size_t>(p - start));
  }

  // The next token, left in place.
  std::optional<std::string_view> peek() const {
    PecTokens copy = *this;
    return copy.next();
  }

 private:
  std::optional<std::string_view> next_general();

  std::string_view rest_;
};

// Whether c has the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

namespace detail {

// A number of at most 7 digits (with an optional sign and point) at the start of
// [p, end): both the digits and the power of ten are exact floats, so one division rounds
// correctly. Gives the position after it, or null for anything else (more digits, an
// exponent, no digit), which the general parser reads. The caller checks that the token
// ends there.
inline const char* pec_scan_short_decimal(const char* p, const char* const end, float& out) {
  static constexpr float POW10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  std::uint32_t digits = 0;  // wraps only for numbers refused below as too long
  const char* const whole = p;
  while (p != end && static_cast<unsigned>(*p - '0') < 10)
    digits = digits * 10 + static_cast<std::uint32_t>(*p++ - '0');
  std::size_t count = static_cast<std::size_t>(p - whole);
  std::size_t places = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    while (p != end && static_cast<unsigned>(*p - '0') < 10) {
      digits = digits * 10 + static_cast<std::uint32_t>(*p++ - '0');
    }
    places = static_cast<std::size_t>(p - fraction);
    count += places;
  }
  if (count < 1 || count > 7) return nullptr;
  const float v = static_cast<float>(digits) / POW10[places];
  out = negative ? -v : v;
  return p;
}

// 1 to 19 decimal digits (with an optional "+"), which cannot overflow, at the start of
// [p, end): the position after them, or null.
inline const char* pec_scan_short_unsigned(const char* p, const char* const end, std::uint64_t& out) {
  if (p != end && *p == '+') ++p;
  const char* const start = p;
  std::uint64_t v = 0;
  while (p != end && static_cast<unsigned>(*p - '0') < 10 && p - start < 20) {
    v = v * 10 + static_cast<std::uint64_t>(*p++ - '0');
  }
  if (p == start || p - start > 19) return nullptr;
  out = v;
  return p;
}

// The same for a whole token.
inline bool pec_short_decimal(std::string_view token, float& out) {
  const char* const end = token.data() + token.size();
  return pec_scan_short_decimal(token.data(), end, out) == end;
}
inline bool pec_short_unsigned(std::string_view token, std::uint64_t& out) {
  const char* const end = token.data() + token.size();
  return pec_scan_short_unsigned(token.data(), end, out) == end;
}

support::Result<float> pec_f32_general(std::optional<std::string_view> token);
support::Result<std::uint64_t> pec_usize_general(std::optional<std::string_view> token);
support::Result<std::uint8_t> pec_tween_general(std::optional<std::string_view> token);
std::uint8_t pec_tween_id(std::uint64_t written);

}  // namespace detail

// The next token as a 32-bit float: optional sign, digits with an optional fraction, an
// optional exponent (1, -2.5, .5, 3e2). The token is consumed even when it fails. Every
// failure is "expected-f32" over its cause: "unexpected-eol" when no token is left, else the
// parser's "invalid float literal", or "not a finite number" for inf, nan and numbers
// beyond the float range (no chart time or position can be built from those).
inline support::Result<float> pec_take_f32(PecTokens& tokens) {
  const auto token = tokens.next();
  float v = 0.0f;
  if (token && detail::pec_short_decimal(*token, v)) return v;
  return detail::pec_f32_general(token);
}

// The next token as an unsigned 64-bit index (decimal digits, an optional "+").
// "unexpected-eol" when no token is left, else "expected-usize" over the parser's error.
inline support::Result<std::uint64_t> pec_take_usize(PecTokens& tokens) {
  const auto token = tokens.next();
  std::uint64_t v = 0;
  if (token && detail::pec_short_unsigned(*token, v)) return v;
  return detail::pec_usize_general(token);
}

// The next token as a written easing number 0 to 255 (an optional "+"), mapped to an engine
// easing id: 0 to 29 through the easing map, 30 and above linear. "unexpected-eol" when no
// token is left, else "expected-tween" over the parser's error.
inline support::Result<std::uint8_t> pec_take_tween(PecTokens& tokens) {
  const auto token = tokens.next();
  std::uint64_t v = 0;
  if (token && detail::pec_short_unsigned(*token, v) && v <= 255) return detail::pec_tween_id(v);
  return detail::pec_tween_general(token);
}

}  // namespace chart::parse
