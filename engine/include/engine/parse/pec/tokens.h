#pragma once
// The tokens of one PEC text line and the readers of its operands.

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/error.h"

namespace quil::parse {

// Splits a line on runs of Unicode white space. Tokens are slices of the line.
class PecTokens {
 public:
  explicit PecTokens(std::string_view line) : rest_(line) {}

  // The next token, consumed; none at the end of the line.
  std::optional<std::string_view> next();
  // The next token, left in place.
  std::optional<std::string_view> peek() const;

 private:
  std::string_view rest_;
};

// Whether c has the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// The next token as a 32-bit float: optional sign, digits with an optional fraction, an
// optional exponent (1, -2.5, .5, 3e2). The token is consumed even when it fails. Every
// failure is "expected-f32" over its cause: "unexpected-eol" when no token is left, else the
// parser's "invalid float literal", or "not a finite number" for inf, nan and numbers
// beyond the float range (no chart time or position can be built from those).
support::Result<float> pec_take_f32(PecTokens& tokens);

// The next token as an unsigned 64-bit index (decimal digits, an optional "+").
// "unexpected-eol" when no token is left, else "expected-usize" over the parser's error.
support::Result<std::uint64_t> pec_take_usize(PecTokens& tokens);

// The next token as a written easing number 0 to 255 (an optional "+"), mapped to an engine
// easing id: 0 to 29 through the easing map, 30 and above linear. "unexpected-eol" when no
// token is left, else "expected-tween" over the parser's error.
support::Result<std::uint8_t> pec_take_tween(PecTokens& tokens);

}  // namespace quil::parse
