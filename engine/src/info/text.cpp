#include "info/text.h"

namespace quil::info {

namespace {

bool white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point of the well-formed sequence of `len` bytes at `p`, or U+FFFD.
char32_t decode(std::string_view s, std::size_t p, std::size_t len) {
  if (p + len > s.size()) return 0xFFFD;
  const auto b = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(s[p + i])); };
  for (std::size_t i = 1; i < len; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0xFFFD;
  switch (len) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return 0xFFFD;
  }
}

}  // namespace

std::string_view trim_white_space(std::string_view s) {
  // Every white space character is one byte, or a two-byte (C2 85, C2 A0) or three-byte
  // sequence starting E1, E2 or E3.
  for (;;) {
    if (s.empty()) return s;
    const auto c = static_cast<unsigned char>(s[0]);
    const std::size_t len = c < 0x80 ? 1 : c == 0xC2 ? 2 : (c >= 0xE1 && c <= 0xE3) ? 3 : 0;
    if (len == 0 || !white(decode(s, 0, len))) break;
    s.remove_prefix(len);
  }
  for (;;) {
    if (s.empty()) return s;
    const auto last = static_cast<unsigned char>(s.back());
    if (last < 0x80) {
      if (!white(last)) break;
      s.remove_suffix(1);
      continue;
    }
    if (s.size() >= 2 && static_cast<unsigned char>(s[s.size() - 2]) == 0xC2 &&
        white(decode(s, s.size() - 2, 2))) {
      s.remove_suffix(2);
      continue;
    }
    if (s.size() >= 3) {
      const auto lead = static_cast<unsigned char>(s[s.size() - 3]);
      if (lead >= 0xE1 && lead <= 0xE3 && white(decode(s, s.size() - 3, 3))) {
        s.remove_suffix(3);
        continue;
      }
    }
    break;
  }
  return s;
}

}  // namespace quil::info
