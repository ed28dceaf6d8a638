#pragma once
// Small text helpers of the window layer: UTF-8 checks and repairs, and the debug-quoted
// form used in diagnostic texts.

#include <string>
#include <string_view>

#include "support/utf8.h"
#include "support/utf8_text.h"

namespace window {

// The shared UTF-8 helpers under the names the window layer's callers use.
using support::append_utf8;
using support::decode_utf8;
using support::is_valid_utf8;
using support::utf8_lossy;

// The text in double quotes with \", \\, \n, \r, \t, \0 and other control characters
// escaped, as diagnostic texts show strings.
using support::debug_quoted;

}  // namespace window
