#pragma once
// Whether a message is safe to print on a terminal, in a log line or in a dialog: valid
// UTF-8 without NUL or any other control character.

#include <gtest/gtest.h>

#include <string_view>

#include "support/utf8.h"

namespace support::testing {

inline ::testing::AssertionResult is_plain_text(std::string_view text) {
  if (const std::size_t bad = invalid_utf8_at(text); bad != std::string_view::npos)
    return ::testing::AssertionFailure() << "invalid UTF-8 at byte " << bad << " of: " << text;
  std::size_t at = 0;
  for (const char32_t c : decode_utf8(text)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      return ::testing::AssertionFailure() << "control character U+" << std::hex << std::uint32_t(c)
                                           << " at character " << std::dec << at << " of: " << text;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace support::testing
