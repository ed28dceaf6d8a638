#include "uml/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tarvo::uml::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of the first significant digit of a decimal text that from_chars found
// out of range; only its sign matters, so the exponent saturates.
long magnitude(std::string_view text) {
  long int_digits = 0;  // digits before the decimal point
  long power = 0;
  bool found = false, in_fraction = false;
  long fraction_pos = 0;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      in_fraction = true;
      continue;
    }
    if (!is_digit(c)) break;
    if (in_fraction) {
      ++fraction_pos;
    } else {
      ++int_digits;
    }
    if (!found && c != '0') {
      found = true;
      // Integer digits are counted from the left, so their power is fixed up below.
      power = in_fraction ? -fraction_pos : int_digits;
    }
  }
  if (found && power > 0) power = int_digits - power;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent;
}

}  // namespace

std::optional<float> read_float(std::string_view text, bool allow_plus) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '-' || (allow_plus && body[0] == '+'))) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // from_chars takes no sign of its own but a minus, and a second sign must stay an error.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    value = magnitude(body) >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string plain_decimal(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  // digits d0 d1 d2 ... stand for d0.d1d2... × 10^exponent.
  int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace tarvo::uml::detail
