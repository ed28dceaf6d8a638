#pragma once
// The user's interface language as the environment gives it: LANGUAGE (a colon-separated
// list; ignored when the message locale is "C" or "POSIX", as gettext does), then the
// first set of LC_ALL, LC_MESSAGES and LANG. "fr_FR.UTF-8@euro" becomes "fr-FR".

#include <functional>
#include <optional>
#include <string>

namespace l10n {

// Returns the value of an environment variable, nothing when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

EnvLookup process_env();

// Nothing when no variable names a language ("C", "POSIX", all unset or empty).
// The text is not checked to be an identifier; the caller parses it.
std::optional<std::string> system_ui_language(const EnvLookup& env);

}  // namespace l10n
