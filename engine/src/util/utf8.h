#pragma once
#include <string_view>

#include "support/codec/text.h"

namespace quil::util {

// Whether `s` is well-formed UTF-8: the codecs' own check, so overlong forms, surrogates and
// code points above U+10FFFF are refused everywhere alike.
inline bool valid_utf8(std::string_view s) {
  return support::codec::text::invalid_utf8_at(s) == support::codec::text::npos;
}

}  // namespace quil::util
