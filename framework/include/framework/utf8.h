#pragma once
#include <string_view>
#include <vector>
namespace framework {
// Decodes UTF-8 into scalar values; invalid sequences give U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);
}
