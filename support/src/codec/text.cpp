/*
 * Scans, converts and prints numbers, escapes JSON strings and turns byte offsets into line and
 * column. The scanner only finds where a number ends and whether it is an integer; the parse
 * functions then convert the literal. Float parsing leans on from_chars and examines the literal
 * itself when that reports a value out of range. Float printing takes the shortest digits from fmt
 * and lays them out again by its own rules. Apart from the line counter, which remembers how far
 * it has read, nothing here keeps state between calls.
 */
#include "support/codec/text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace support::codec::text {

NumberToken scan_json_number(std::string_view s) {
  NumberToken t;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  if (i < n && s[i] == '-') ++i;
  if (!digit(i)) return t;
  // A leading zero stands alone, so `012` scans as `0` with length 1 and the caller sees the
  // remaining digits.
  if (s[i] == '0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  t.integer = true;
  if (i < n && s[i] == '.') {
    ++i;
    // A failed return leaves `ok` false and `length` 0, but `integer` may already be true, as for
    // `1.`. Test `ok` first.
    if (!digit(i)) return t;
    while (digit(i)) ++i;
    t.integer = false;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digit(i)) return t;
    while (digit(i)) ++i;
    t.integer = false;
  }
  t.ok = true;
  t.length = i;
  return t;
}

bool parse_integer(std::string_view lit, Integer& out) {
  out = {};
  std::size_t i = 0;
  if (i < lit.size() && (lit[i] == '-' || lit[i] == '+')) {
    out.negative = lit[i] == '-';
    ++i;
  }
  if (i == lit.size()) return false;  // a sign alone, or nothing
  std::uint64_t v = 0;
  for (; i < lit.size(); ++i) {
    // Characters below '0' wrap to a large unsigned value, so one comparison rejects both sides of
    // the digit range.
    const unsigned d = unsigned(lit[i] - '0');
    if (d > 9) return false;
    // Only the magnitude is bounded here, so -18446744073709551615 is accepted. A caller that
    // wants a signed type must check the range using `negative`.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out.magnitude = v;
  return true;
}

namespace {

// from_chars does not accept a leading plus, so it has to go first.
std::string_view strip_plus(std::string_view lit) {
  if (!lit.empty() && lit[0] == '+') lit.remove_prefix(1);
  return lit;
}

// Whether a literal whose value is beyond double range is large (rather than tiny).
bool literal_is_huge(std::string_view lit) {
  // Decimal exponent of the first significant digit.
  std::size_t i = 0;
  if (i < lit.size() && (lit[i] == '-' || lit[i] == '+')) ++i;
  // The value equals 0.d... times ten to the power lead + exp, where d is the first nonzero digit.
  // `123` gives lead 3 and `0.001` gives -2, so `0.001e400` sums to 398 and is huge, while
  // `1e-400` sums to -399 and is tiny.
  long long lead = 0;
  bool seen_digit = false, after_point = false;
  long long point_shift = 0;
  for (; i < lit.size() && lit[i] != 'e' && lit[i] != 'E'; ++i) {
    if (lit[i] == '.') {
      after_point = true;
      continue;
    }
    if (!seen_digit) {
      if (lit[i] == '0') {
        if (after_point) --point_shift;
        continue;
      }
      seen_digit = true;
      lead = point_shift;
    }
    if (!after_point) ++lead;
  }
  long long exp = 0;
  if (i < lit.size()) {
    ++i;
    bool neg = false;
    if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) neg = lit[i++] == '-';
    for (; i < lit.size(); ++i) {
      exp = exp * 10 + (lit[i] - '0');
      // Stops before a very long exponent can overflow; by then its sign decides the answer.
      if (exp > 1000000000) break;
    }
    if (neg) exp = -exp;
  }
  return seen_digit && lead + exp > 0;
}

}  // namespace

bool parse_f64(std::string_view literal, double& out) {
  const auto lit = strip_plus(literal);
  const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), out);
  // from_chars reports overflow and underflow alike and leaves `out` untouched. Too large is a
  // failure, while too small becomes a zero that keeps its sign: `-1e-400` gives -0.0.
  if (r.ec == std::errc::result_out_of_range) {
    if (literal_is_huge(lit)) return false;
    out = lit[0] == '-' ? -0.0 : 0.0;
    return true;
  }
  return r.ec == std::errc();
}

bool parse_f32(std::string_view literal, float& out) {
  const auto lit = strip_plus(literal);
  const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), out);
  // The direct float parse avoids rounding twice; the detour through double is only for values it
  // refuses. `1e39` becomes infinity, `1e-50` becomes zero, and `1e400` fails because it exceeds
  // double as well.
  if (r.ec == std::errc::result_out_of_range) {
    double d;
    if (!parse_f64(lit, d)) return false;
    if (literal_is_huge(lit))
      out = lit[0] == '-' ? -INFINITY : INFINITY;
    else
      out = static_cast<float>(d);
    return true;
  }
  return r.ec == std::errc();
}

void append_float(std::string& out, double v, bool single) {
  // The float cast matters for the digits: 0.1f prints as `0.1`, whereas its double value would
  // need many more. The sign is handled separately through signbit, so negative zero prints as
  // `-0.0`.
  char buf[64];
  const auto end = single ? fmt::format_to_n(buf, sizeof buf, "{}", std::fabs(static_cast<float>(v))).out
                          : fmt::format_to_n(buf, sizeof buf, "{}", std::fabs(v)).out;
  const std::string_view s(buf, std::size_t(end - buf));
  if (std::signbit(v)) out += '-';
  // Split the shortest text into significant digits and the place of the decimal point.
  const auto epos = s.find_first_of("eE");
  const std::string_view mant = s.substr(0, epos);
  long exp10 = 0;
  if (epos != std::string_view::npos) {
    const auto e = s.substr(epos + 1);
    // fmt writes exponents such as `e+20`, and from_chars would stop at the plus.
    std::from_chars(e.data() + (e[0] == '+' ? 1 : 0), e.data() + e.size(), exp10);
  }
  std::string digits;
  long int_len = 0;
  bool point = false;
  for (char ch : mant) {
    if (ch == '.') {
      point = true;
      continue;
    }
    if (!point) ++int_len;
    digits += ch;
  }
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  // Each leading zero removed moves the point one place left. For `0.00123` the integer length
  // goes from 1 to -2, leaving digits `123`. Trailing zeros can go without any adjustment.
  int_len -= long(lead);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) {
    out += "0.0";
    return;
  }
  const long len = long(digits.size());
  const long kk = int_len + exp10;  // the point sits after kk digits
  // k is the number of zeros needed between the digits and the point. For 1500 the digits are
  // `15`, kk is 4 and k is 2, which gives `1500.0`.
  const long k = kk - len;
  // These limits decide when the exponent form takes over. For doubles, 1e15 is written in full
  // and 1e16 as `1e16`; 0.00001 stays fixed and 0.000001 becomes `1e-6`.
  const long max_fixed = single ? 13 : 16;
  const long min_fixed = single ? -6 : -5;
  if (k >= 0 && kk <= max_fixed) {
    out += digits;
    out.append(std::size_t(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= max_fixed) {
    out.append(digits, 0, std::size_t(kk));
    out += '.';
    out.append(digits, std::size_t(kk));
  } else if (kk > min_fixed && kk <= 0) {
    out += "0.";
    out.append(std::size_t(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (len > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    // The exponent form has one digit before the point, hence one less than kk: 1.5e20 has kk 21.
    out += std::to_string(kk - 1);
  }
}

std::size_t plain_json_prefix(std::string_view s) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  // A byte of the word is zero exactly when this has its high bit set (no false hits below
  // the first zero byte, which is all a prefix needs).
  auto zero_byte = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    // memcpy allows an unaligned load, and the loop bound keeps it inside the text.
    std::memcpy(&w, s.data() + i, 8);
    // Flags non-ASCII bytes, control characters, quotes and backslashes; the XOR turns a byte
    // equal to the wanted character into zero. A hit only says that the word holds such a byte,
    // and the byte loop below then finds its exact position.
    const std::uint64_t special = (w & highs) | ((w - 0x20 * ones) & ~w & highs) |
                                  zero_byte(w ^ ('"' * ones)) | zero_byte(w ^ ('\\' * ones));
    if (special) break;
  }
  for (; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return i;
}

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // Start of the bytes not yet copied. Plain stretches are appended in one go when an escape or
  // the end is reached.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up compare as large and are copied unchanged.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

std::string describe_number(std::string_view lit) {
  const auto t = scan_json_number(lit);
  if (t.ok && t.integer) return fmt::format("integer `{}`", escaped_excerpt(lit));
  return fmt::format("floating point `{}`", escaped_excerpt(lit));
}

std::string describe_string(std::string_view s) { return "string \"" + escaped_excerpt(s) + "\""; }

std::pair<std::uint32_t, std::uint32_t> LineCounter::locate(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  // The saved state describes the text before scanned_, so an earlier offset must restart from the
  // top. Later offsets read only the new stretch.
  if (offset < scanned_) {
    scanned_ = 0;
    line_start_ = 0;
    line_ = 1;
  }
  const char* base = text_.data();
  const char* stop = base + offset;
  // An empty text may have no storage at all; memchr must not see its null pointer.
  for (const char* p = base + scanned_; p < stop;) {
    p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(stop - p)));
    if (!p) break;
    ++line_;
    line_start_ = std::size_t(p - base) + 1;
    ++p;
  }
  scanned_ = offset;
  return {line_, std::uint32_t(offset - line_start_ + 1)};
}

}  // namespace support::codec::text
