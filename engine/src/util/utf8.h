#pragma once
#include <cstddef>
#include <string_view>

namespace quil::util {

// Whether `s` is well-formed UTF-8 (no overlong two-byte forms, no bytes above F4).
inline bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c < 0xE0) extra = 1;
    else if (c >= 0xE0 && c < 0xF0) extra = 2;
    else if (c >= 0xF0 && c < 0xF5) extra = 3;
    else return false;
    if (i + extra >= s.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace quil::util
