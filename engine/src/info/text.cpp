/*
 * Trims Unicode white space from both ends of a view by decoding one character at a time, without
 * copying the text.
 */
#include "info/text.h"

#include "support/utf8.h"

namespace quil::info {

namespace {

bool white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view s) {
  // Every white space character is one, two or three bytes long.
  while (!s.empty()) {
    const auto first = support::decode_utf8_at(s, 0);
    if (!first || !white(first->value)) break;
    s.remove_prefix(first->length);
  }
  while (!s.empty()) {
    std::size_t length = 0;
    for (std::size_t k = 1; k <= 3 && k <= s.size() && length == 0; ++k) {
      const auto last = support::decode_utf8_at(s, s.size() - k);
      // The length must equal k so that the character ends exactly at the end of `s`. In " b", k =
      // 2 decodes the space with length 1, so nothing is trimmed.
      if (last && last->length == k && white(last->value)) length = k;
    }
    if (length == 0) break;
    s.remove_suffix(length);
  }
  return s;
}

}  // namespace quil::info
