/*
 * Renders UTF-8 text as a double-quoted literal with control characters escaped; other characters,
 * non-ASCII ones included, are copied through as UTF-8.
 */
#include "window/text.h"

#include <fmt/format.h>

namespace window {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char32_t c : decode_utf8(text)) {
    switch (c) {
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

}  // namespace window
