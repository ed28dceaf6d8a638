#pragma once
// Text from outside bytes: a lossy UTF-8 reading that follows the Unicode practice of one
// U+FFFD per maximal invalid subpart, and the quoted form diagnostic texts show strings in.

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

}  // namespace support
