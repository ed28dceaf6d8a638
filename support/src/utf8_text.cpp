#include "support/utf8_text.h"

#include <cstdint>

#include <fmt/format.h>

#include "support/escaped_text.h"
#include "support/utf8.h"

namespace support {

namespace {

struct Decoded {
  char32_t scalar;   // U+FFFD for an ill-formed subpart
  std::size_t size;  // bytes consumed, at least 1
  bool valid;
};

// The bytes an ill-formed sequence at `i` spans as one maximal subpart: the longest prefix
// of some well-formed sequence (by the ranges of the Unicode table of well-formed byte
// sequences), or else the single offending byte.
std::size_t maximal_subpart(std::string_view s, std::size_t i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 1;  // continuation byte, C0, C1 or F5 to FF
  }
  std::size_t k = 1;
  for (; k < len && i + k < s.size(); ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
  }
  return k;
}

Decoded decode_at(std::string_view s, std::size_t i) {
  if (auto d = decode_utf8_at(s, i)) return {d->value, d->length, true};
  return {0xFFFD, maximal_subpart(s, i), false};
}

// Well-formed characters that a line of a log or a dialog must not show as they are: C0
// and C1 controls, DEL, and the format characters that break a line or reorder the text
// around them.
bool unprintable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

namespace {

std::string escape(std::string_view bytes, std::size_t max_chars, bool quoted) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (chars++ == max_chars) {
      out += "\u2026";
      break;
    }
    const auto d = decode_utf8_at(bytes, i);
    const std::size_t n = d ? d->length : 1;
    if (quoted && d && d->value == '"') {
      out += "\\\"";
    } else if (quoted && d && d->value == '\\') {
      out += "\\\\";
    } else if (d && !unprintable(d->value)) {
      out.append(bytes.substr(i, n));
    } else {
      for (std::size_t k = 0; k < n; ++k)
        out += fmt::format("\\x{:02X}", static_cast<unsigned char>(bytes[i + k]));
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string escaped_excerpt(std::string_view bytes, std::size_t max_chars) {
  return escape(bytes, max_chars, true);
}

std::string escaped_text(std::string_view bytes, std::size_t max_chars) {
  return escape(bytes, max_chars, false);
}

std::string utf8_lossy_subparts(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const Decoded d = decode_at(bytes, i);
    if (d.valid) {
      out.append(bytes.substr(i, d.size));
    } else {
      append_utf8(out, 0xFFFD);
    }
    i += d.size;
  }
  return out;
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    i += d.size;
    switch (const char32_t c = d.scalar) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          append_utf8(out, c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace support
