// Text helpers shared by the JSON and YAML codecs: UTF-8 checks, number literals, float
// formatting, positions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "support/codec/source.h"
#include "support/utf8.h"
#include "support/utf8_text.h"

namespace support::codec::text {

inline constexpr std::size_t npos = std::string_view::npos;

// The value of a hexadecimal digit of either case, or -1.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points
// above U+10FFFF included), or npos.
using support::invalid_utf8_at;

struct NumberToken {
  bool ok = false;       // a JSON number starts here
  bool integer = false;  // no fraction and no exponent
  std::size_t length = 0;
};
// Scans a JSON number (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?) at the start of s.
NumberToken scan_json_number(std::string_view s);

// One pass over a JSON number: its shape and, while it fits, its digits as an integer.
struct ScannedNumber {
  bool ok = false;
  bool integer = false;  // no fraction and no exponent
  bool negative = false;
  bool exponent = false;
  bool overflow = false;     // more digits than 64 bits hold
  std::uint64_t digits = 0;  // every digit, the fraction's included, as one integer
  unsigned fraction = 0;     // digits after the point
  std::size_t length = 0;
};
// Inline: it runs once per number, and its result should stay in registers.
[[gnu::always_inline]] inline ScannedNumber scan_number(std::string_view s) {
  ScannedNumber t;
  const char* const begin = s.data();
  const char* const end = begin + s.size();
  const char* p = begin;
  std::uint64_t v = 0;
  if (p < end && *p == '-') {
    t.negative = true;
    ++p;
  }
  if (p == end || unsigned(*p - '0') >= 10) return t;
  const char* const int_start = p;
  if (*p == '0') {
    ++p;
  } else {
    while (p < end && unsigned(*p - '0') < 10) v = v * 10 + unsigned(*p++ - '0');
  }
  unsigned count = unsigned(p - int_start);
  t.integer = true;
  if (p < end && *p == '.') {
    ++p;
    const char* const frac_start = p;
    while (p < end && unsigned(*p - '0') < 10) v = v * 10 + unsigned(*p++ - '0');
    if (p == frac_start) return t;
    t.fraction = unsigned(p - frac_start);
    count += t.fraction;
    t.integer = false;
  }
  const char* const mantissa_end = p;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* const exp_start = p;
    while (p < end && unsigned(*p - '0') < 10) ++p;
    if (p == exp_start) return t;
    t.integer = false;
    t.exponent = true;
  }
  if (count > 19) [[unlikely]] {
    // Past 19 digits the sum may have wrapped: count again with checks.
    v = 0;
    for (const char* q = int_start; q < mantissa_end; ++q) {
      if (*q == '.') continue;
      const unsigned d = unsigned(*q - '0');
      if (v > (UINT64_MAX - d) / 10) {
        t.overflow = true;
        break;
      }
      v = v * 10 + d;
    }
  }
  t.digits = v;
  t.ok = true;
  t.length = std::size_t(p - begin);
  return t;
}

namespace swar {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;

[[gnu::always_inline]] inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The eight bytes of w (text order from the lowest byte) that are not ASCII digits, as
// bits in their own bytes: the lowest set bit lies in the first such byte. A carry out of
// a byte above 0xF9 reaches only bytes after it, and that byte is no digit itself.
[[gnu::always_inline]] inline std::uint64_t non_digits(std::uint64_t w) {
  return ((w & (kOnes * 0xF0)) ^ (kOnes * 0x30)) | (((w + kOnes * 0x06) & (kOnes * 0xF0)) ^ (kOnes * 0x30));
}

// The value of the first n (1 to 8) bytes of w, all digits. The borrows of the bytes after
// them are shifted out with those bytes; zero bytes shifted in are leading zeros.
[[gnu::always_inline]] inline std::uint32_t digits_value(std::uint64_t w, unsigned n) {
  std::uint64_t d = (w - kOnes * '0') << (8 * (8 - n));
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return std::uint32_t(d);
}

inline constexpr std::uint32_t kPow10u[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

}  // namespace swar

// scan_number for the literals charts are made of, eight bytes at a time: at most seven
// digits before the point and seven after it, no exponent. Anything else is left to
// scan_number, so the two agree on every text. At least kShortNumberReach bytes must be
// readable from p.
inline constexpr std::size_t kShortNumberReach = 24;
// The same into t, field by field, false (t unspecified) where scan_number must be asked.
// Written in place, so that a reader keeps the result in registers or reads it back field
// by field: a whole struct assembled from narrow stores and copied by wide loads stalls.
[[gnu::always_inline]] inline bool scan_short_number_into(const char* p, const char* end, ScannedNumber& t) {
  if constexpr (std::endian::native != std::endian::little) {
    (void)p;
    (void)end;
    (void)t;
    return false;
  } else {
    const char* const begin = p;
    (void)end;
    t.negative = *p == '-';
    p += t.negative;
    const std::uint64_t w = swar::load8(p);
    const std::uint64_t nd = swar::non_digits(w);
    if (nd == 0) [[unlikely]]
      return false;
    const unsigned n = unsigned(std::countr_zero(nd)) / 8;
    // No digit, or a leading zero before more digits (which ends the number at the zero).
    if ((n == 0) | ((n > 1) & (*p == '0'))) [[unlikely]]
      return false;
    std::uint64_t v = swar::digits_value(w, n);
    p += n;
    t.integer = true;
    t.fraction = 0;
    if (*p == '.') {
      const std::uint64_t f = swar::load8(p + 1);
      const std::uint64_t fd = swar::non_digits(f);
      if (fd == 0 || (fd & 0xFF) != 0) [[unlikely]]
        return false;
      const unsigned m = unsigned(std::countr_zero(fd)) / 8;
      v = v * swar::kPow10u[m] + swar::digits_value(f, m);
      t.fraction = m;
      t.integer = false;
      p += 1 + m;
    }
    if (*p == 'e' || *p == 'E') [[unlikely]]
      return false;
    t.exponent = false;
    t.overflow = false;
    t.digits = v;
    t.ok = true;
    t.length = std::size_t(p - begin);
    return true;
  }
}

[[gnu::always_inline]] inline ScannedNumber scan_short_number(const char* p, const char* end) {
  ScannedNumber t;
  if (scan_short_number_into(p, end, t)) return t;
  return scan_number(std::string_view(p, std::size_t(end - p)));
}

bool parse_f64(std::string_view literal, double& out);
bool parse_f32(std::string_view literal, float& out);

inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Floats straight from a scanned literal: exact shortcuts for short literals, the full
// conversion otherwise. False when beyond the 64-bit range (as parse_f64).
inline constexpr double kInversePow10[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};

inline bool number_to_f64(const ScannedNumber& n, std::string_view literal, double& out) {
  // Both operands exact and one correctly rounded division: the nearest double. A whole
  // number is exact already and needs no division.
  if (!n.exponent && !n.overflow && n.digits <= (1ull << 53) && n.fraction <= 22) {
    out = n.fraction == 0 ? double(n.digits) : double(n.digits) / kPow10[n.fraction];
    if (n.negative) out = -out;
    return true;
  }
  return parse_f64(literal, out);
}

inline bool number_to_f32(const ScannedNumber& n, std::string_view literal, float& out) {
  if (!n.exponent && !n.overflow) {
    // A multiplication in place of the division: with d <= 2^24 and at most eight fraction
    // digits, d / 10^f lies at least 2^-25 / 10^8 > 2^-51.6 (relative) from every midpoint
    // between two floats (and is never one), while the product is within 2^-52 of it, so
    // both round to the same float.
    if (n.digits <= (1u << 24) && n.fraction <= 8) {
      out = float(double(n.digits) * kInversePow10[n.fraction]);
      if (n.negative) out = -out;
      return true;
    }
    if (n.digits <= (1u << 24) && n.fraction <= 10) {
      out = float(n.digits) / kPow10f[n.fraction];
      if (n.negative) out = -out;
      return true;
    }
    // With at most eight fraction digits the exact value never lies close enough to a
    // midpoint between two floats for rounding through a double to change the result.
    if (n.digits <= (1ull << 53) && n.fraction <= 8) {
      out = float(double(n.digits) / kPow10[n.fraction]);
      if (n.negative) out = -out;
      return true;
    }
  }
  return parse_f32(literal, out);
}

// Magnitude and sign of an integer literal ([+-]?digits); false when it is none or does not fit 64 bits.
bool parse_integer(std::string_view literal, Integer& out);

// parse_f64: a decimal float literal (JSON number grammar, or the same with a leading '+');
// false when the value is beyond the range of a 64-bit float. parse_f32: the nearest 32-bit
// float (infinity beyond its range); false as parse_f64.

// Shortest text that reads back to the same value; whole values keep a ".0".
void append_float(std::string& out, double v, bool single);

// JSON string with only the quote, the backslash and control characters escaped.
void append_json_string(std::string& out, std::string_view s);
// The length of the leading run of `s` that a JSON string holds as it is: printable ASCII
// other than '"' and '\\' (so also valid UTF-8). Eight bytes at a time.
std::size_t plain_json_prefix(std::string_view s);

// "string \"...\"", "integer `5`", ... as type errors name the value met (excerpted).
std::string describe_number(std::string_view literal);
std::string describe_string(std::string_view s);

// 1-based line and byte column of an offset; cheap for offsets that only grow.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text = {}) : text_(text) {}
  std::pair<std::uint32_t, std::uint32_t> locate(std::size_t offset);

 private:
  std::string_view text_;
  std::size_t scanned_ = 0;
  std::size_t line_start_ = 0;
  std::uint32_t line_ = 1;
};

}  // namespace support::codec::text
