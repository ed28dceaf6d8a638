/*
 * Reads the operands that the inline code in the header hands over: tokens next to bytes above
 * ASCII, and numbers that its short scans refuse. PecTokens::next_general cuts the next token out
 * of the line, and the pec_*_general readers turn a token into a value or an error. They receive
 * the optional token already taken from the line, so a failed read does not put it back. parse_f32
 * and parse_u64 do the numeric work and give the bare cause, which the readers wrap in a localized
 * context.
 */
#include "parse/pec/tokens.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "chart/core/tween.h"
#include "chart/parse/l10n.h"
#include "support/utf8.h"

namespace chart::parse {

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

namespace {

bool ascii_white(unsigned char b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); }

// Length in bytes of the white space at position i of s, 0 when there is none.
std::size_t white_at(std::string_view s, std::size_t i) {
  // Where plain char is signed, a byte such as 0xC2 would be negative and pass the ASCII test
  // below without this cast.
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return ascii_white(b) ? 1 : 0;
  const auto scalar = support::decode_utf8_at(s, i);
  // Bytes that do not decode count as token content, so they never split a token.
  if (!scalar) return 0;
  return is_unicode_white_space(scalar->value) ? scalar->length : 0;
}

// The start and length of the first token of s. Tokens are mostly ASCII, which is told
// apart without decoding.
std::pair<std::size_t, std::size_t> first_token(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (!ascii_white(b)) break;
      ++i;
      continue;
    }
    const std::size_t w = white_at(s, i);
    if (w == 0) break;
    i += w;
  }
  std::size_t j = i;
  while (j < n) {
    const auto b = static_cast<unsigned char>(s[j]);
    if (b < 0x80) {
      if (ascii_white(b)) break;
      ++j;
      continue;
    }
    if (white_at(s, j) != 0) break;
    const auto scalar = support::decode_utf8_at(s, j);
    // An undecodable byte still advances by one, which keeps the loop moving and the byte inside
    // the token.
    j += scalar ? scalar->length : 1;
  }
  // The length is 0 only when s is empty or all white space; next_general reads that as the end of
  // the line.
  return {i, j - i};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only the token is folded to lower case, so word must already be in lower case.
bool equals_lower(std::string_view token, std::string_view word) {
  if (token.size() != word.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Whether the token (without its sign) is a decimal float: digits with an optional
// fraction, or a fraction alone, then an optional exponent.
bool is_decimal(std::string_view s) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  // The digits on both sides of the point count together: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exp_start) return false;
  }
  return i == s.size();
}

// The sign is taken off first because std::from_chars refuses a leading "+", and it is put back on
// the result. A second sign, as in "--1", fails in is_decimal.
support::Result<float> parse_f32(std::string_view token) {
  std::string_view body = token;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // Tested ahead of is_decimal, which would refuse these words as an invalid literal instead of as
  // not finite.
  if (equals_lower(body, "inf") || equals_lower(body, "infinity") || equals_lower(body, "nan")) {
    return support::fail("not a finite number");
  }
  // Short plain decimals were read by pec_short_decimal before coming here.
  if (!is_decimal(body)) return support::fail("invalid float literal");
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow has no float; underflow rounds to a subnormal or zero, as the text means.
    double wide = 0.0;
    // The double tells the two cases apart: 1e-50 fits it and narrows to 0, while 1e39 fits it but
    // narrows to infinity, which the isfinite test below refuses.
    const auto [end2, ec2] = std::from_chars(body.data(), body.data() + body.size(), wide);
    if (ec2 == std::errc::result_out_of_range) {
      // Beyond the double range as well: huge or tiny by the sign of its exponent.
      const std::size_t e = body.find_first_of("eE");
      if (e != std::string_view::npos && body.substr(e + 1).starts_with('-')) {
        return negative ? -0.0f : 0.0f;
      }
      return support::fail("not a finite number");
    }
    value = static_cast<float>(wide);
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return support::fail("invalid float literal");
  }
  if (!std::isfinite(value)) return support::fail("not a finite number");
  return negative ? -value : value;
}

support::Result<std::uint64_t> parse_u64(std::string_view token) {
  std::string_view body = token;
  if (!body.empty() && body[0] == '+') body.remove_prefix(1);
  if (body.empty()) return support::fail("cannot parse integer from empty string");
  // Checking every character before converting makes "99999999999999999999x" an invalid digit;
  // std::from_chars would report its leading digits as out of range first. A "-" is refused here
  // too.
  for (char c : body) {
    if (!is_digit(c)) return support::fail("invalid digit found in string");
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) return support::fail("number too large to fit in target type");
  if (ec != std::errc() || end != body.data() + body.size()) {
    return support::fail("invalid digit found in string");
  }
  return value;
}

}  // namespace

// next() leaves rest_ untouched when it meets a byte above ASCII, so the scan starts again from
// the same place, leading white space included.
std::optional<std::string_view> PecTokens::next_general() {
  const auto [start, length] = first_token(rest_);
  if (length == 0) {
    rest_ = {};
    return std::nullopt;
  }
  const std::string_view token = rest_.substr(start, length);
  rest_.remove_prefix(start + length);
  return token;
}

namespace detail {

support::Result<float> pec_f32_general(std::optional<std::string_view> token) {
  if (!token) return std::unexpected(support::Error(tl("unexpected-eol")).context(tl("expected-f32")));
  auto value = parse_f32(*token);
  if (!value) return std::unexpected(std::move(value).error().context(tl("expected-f32")));
  return value;
}

support::Result<std::uint64_t> pec_usize_general(std::optional<std::string_view> token) {
  // A missing token gives the bare end-of-line error here, without the "expected-usize" context;
  // pec_f32_general does add its context in that case.
  if (!token) return fail_tl("unexpected-eol");
  auto value = parse_u64(*token);
  if (!value) return std::unexpected(std::move(value).error().context(tl("expected-usize")));
  return value;
}

// Both callers pass at most 255, so the narrowing cast keeps the value.
std::uint8_t pec_tween_id(std::uint64_t written) {
  return core::tween_id_from_easing(static_cast<std::int32_t>(written));
}

support::Result<std::uint8_t> pec_tween_general(std::optional<std::string_view> token) {
  if (!token) return fail_tl("unexpected-eol");
  auto value = parse_u64(*token);
  // 256 parses as an integer but is refused here with the same message as a 64-bit overflow, and
  // then gets the same "expected-tween" context.
  if (value && *value > 255) value = support::fail("number too large to fit in target type");
  if (!value) return std::unexpected(std::move(value).error().context(tl("expected-tween")));
  return pec_tween_id(*value);
}

}  // namespace detail

}  // namespace chart::parse
