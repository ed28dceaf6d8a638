#pragma once
// UTF-8: decoding one scalar value, checking and repairing whole texts, and encoding. The
// one reading of well-formed UTF-8 for every library: overlong forms, surrogates, values
// past U+10FFFF and truncated sequences are malformed everywhere alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct Utf8Scalar {
  char32_t value = 0;
  std::size_t length = 0;  // bytes, 1–4
};

// The scalar value whose sequence starts at `i` (< s.size()); nullopt when the bytes there
// are no well-formed sequence.
inline std::optional<Utf8Scalar> decode_utf8_at(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return Utf8Scalar{b0, 1};
  std::size_t len;
  char32_t c;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (len > s.size() - i) return std::nullopt;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Utf8Scalar{c, len};
}

// Offset of the first byte that breaks UTF-8, or std::string_view::npos.
std::size_t invalid_utf8_at(std::string_view s);
inline bool is_valid_utf8(std::string_view s) { return invalid_utf8_at(s) == std::string_view::npos; }

// The scalar values of the text; each byte that starts no well-formed sequence gives U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

// The text with every malformed sequence replaced as decode_utf8 does.
std::string utf8_lossy(std::string_view bytes);

// The characters with the Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Without leading and trailing White_Space; bytes that are no valid UTF-8 stop the trim.
std::string_view trim_white_space(std::string_view s);

// The number of scalar values of well-formed UTF-8 text: every byte that does not
// continue a sequence starts one (a stray continuation byte counts for nothing).
inline std::size_t utf8_char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Appends the UTF-8 form of `c`; surrogates and values past U+10FFFF, which have none,
// become U+FFFD.
inline void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace support
