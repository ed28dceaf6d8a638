/*
 * Finds ill-formed UTF-8, decodes it with replacement characters and trims white space. All of it
 * steps through decode_utf8_at, moving on by the length it reports.
 */
#include "support/utf8.h"

namespace support {

std::size_t invalid_utf8_at(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    // Fast path over ASCII, eight bytes at a time: the codecs check whole files with this.
    while (i + 8 <= n) {
      std::uint64_t w;
      __builtin_memcpy(&w, p + i, 8);
      // A set top bit marks a non-ASCII byte somewhere in the word; the code below then goes on
      // one character at a time.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const auto scalar = decode_utf8_at(s, i);
    if (!scalar) return i;
    i += scalar->length;
  }
  return std::string_view::npos;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    if (const auto scalar = decode_utf8_at(text, i)) {
      out.push_back(scalar->value);
      i += scalar->length;
    } else {
      out.push_back(0xFFFD);
      // One byte per failure guarantees progress, so a bad run yields one U+FFFD per byte.
      i += 1;
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (char32_t c : decode_utf8(bytes)) append_utf8(out, c);
  return out;
}

std::string_view trim_white_space(std::string_view s) {
  // Every white space character is one, two or three bytes long.
  while (!s.empty()) {
    const auto first = decode_utf8_at(s, 0);
    if (!first || !is_white_space(first->value)) break;
    s.remove_prefix(first->length);
  }
  while (!s.empty()) {
    std::size_t length = 0;
    for (std::size_t k = 1; k <= 3 && k <= s.size() && length == 0; ++k) {
      // The length must equal k, so that the character ends exactly at the end of the text. A
      // three-byte character is found only at k = 3, since shorter tails start on a continuation
      // byte.
      const auto last = decode_utf8_at(s, s.size() - k);
      if (last && last->length == k && is_white_space(last->value)) length = k;
    }
    if (length == 0) break;
    s.remove_suffix(length);
  }
  return s;
}

}  // namespace support
