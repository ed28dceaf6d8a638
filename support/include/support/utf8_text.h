#pragma once
// Text from outside bytes: a lossy UTF-8 reading that follows the Unicode practice of one
// U+FFFD per maximal invalid subpart, the quoted form diagnostic texts show strings in, and
// the escaped excerpt error texts quote outside bytes in.

#include <string>
#include <string_view>

namespace support {

// The bytes as UTF-8, each maximal subpart of an ill-formed sequence replaced by one U+FFFD:
// "F0 9F 98 41" is one U+FFFD and "A", "ED A0 80" (a surrogate) is three, "C0 80" is two.
// Valid input comes back unchanged.
std::string utf8_lossy_subparts(std::string_view bytes);

// The text in double quotes with \", \\, \n, \r, \t, \0 and other control characters
// (\u{..}) escaped; ill-formed bytes show as U+FFFD, one per maximal subpart.
std::string debug_quoted(std::string_view text);

// Bytes of outside input (a chunk id, a key, an entry name, a header field) as an error
// text quotes them: printable ASCII and well-formed printable UTF-8 stand as they are, '"'
// and '\\' are escaped with a backslash, and every other byte (NUL, control characters,
// characters that reorder or break a line, bytes that are no UTF-8) shows as "\xNN". After
// `max_chars` characters of input "…" stands for the rest, so a message does not grow with
// the input it reports on. Whatever the bytes, the result is valid UTF-8 without a control
// character.
std::string escaped_excerpt(std::string_view bytes, std::size_t max_chars = 64);

}  // namespace support
