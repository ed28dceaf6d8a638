#pragma once
// Small text helpers of the window layer: UTF-8 checks and repairs, and the debug-quoted
// form used in diagnostic texts.

#include "support/utf8.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace window {

bool is_valid_utf8(std::string_view text);

// Replaces every invalid sequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

using support::append_utf8;

// Decodes valid UTF-8 into scalar values; invalid sequences give U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

// The text in double quotes with \", \\, \n, \r, \t, \0 and other control characters
// escaped, as diagnostic texts show strings.
std::string debug_quoted(std::string_view text);

}  // namespace window
