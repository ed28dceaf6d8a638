#pragma once
// Outside text that a message shows unquoted, such as a host's own error text.

#include <string>
#include <string_view>

namespace support {

// As `escaped_excerpt` (support/utf8_text.h) escapes bytes of outside input, but for text
// that stands unquoted in a message: '"' and '\\' stay as they are, every byte that is no
// printable UTF-8 shows as "\xNN", and after `max_chars` characters "…" stands for the rest.
std::string escaped_text(std::string_view bytes, std::size_t max_chars);

}  // namespace support
