#pragma once
// Where the localisation library's warnings go. The logging layer sits above this library,
// so it installs itself here at start-up; until then warnings go to standard error.

#include <string_view>

namespace quil_l10n {

// Receives (target, message), e.g. ("quil_l10n::local", "no translation found for x, ...").
// May be called from any thread, never while a localisation lock is held.
using WarningSink = void (*)(std::string_view target, std::string_view message);

// Installs the sink (nullptr restores the standard-error one) and returns the previous.
WarningSink set_warning_sink(WarningSink sink);

void warn(std::string_view target, std::string_view message);

}  // namespace quil_l10n
