// Text helpers shared by the JSON and YAML codecs: UTF-8 checks, number literals, float
// formatting, positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "support/codec/source.h"

namespace support::codec::text {

inline constexpr std::size_t npos = std::string_view::npos;

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points
// above U+10FFFF included), or npos.
std::size_t invalid_utf8_at(std::string_view s);

struct NumberToken {
  bool ok = false;       // a JSON number starts here
  bool integer = false;  // no fraction and no exponent
  std::size_t length = 0;
};
// Scans a JSON number (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?) at the start of s.
NumberToken scan_json_number(std::string_view s);

// Magnitude and sign of an integer literal ([+-]?digits); false when it does not fit 64 bits.
bool parse_integer(std::string_view literal, Integer& out);

// Decimal float literal (JSON number grammar, or the same with a leading '+').
// Returns false when the value is beyond the range of a 64-bit float.
bool parse_f64(std::string_view literal, double& out);
// Nearest 32-bit float (infinity beyond its range); false as parse_f64.
bool parse_f32(std::string_view literal, float& out);

// Shortest text that reads back to the same value; whole values keep a ".0".
void append_float(std::string& out, double v, bool single);

// JSON string with only the quote, the backslash and control characters escaped.
void append_json_string(std::string& out, std::string_view s);

// "string \"...\"", "integer `5`", ... as type errors name the value met.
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
