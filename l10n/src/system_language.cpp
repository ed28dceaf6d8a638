/*
 * Derives the user's language from environment variables, read through a lookup function so that
 * callers can supply their own. The first non-empty one of LC_ALL, LC_MESSAGES and LANG gives the
 * locale, and an entry from the LANGUAGE list takes precedence over it unless that locale is C or
 * POSIX. The result is text with `-` separators and is not checked to be a valid tag.
 */
#include "l10n/system_language.h"

#include <cstdlib>
#include <string_view>

namespace l10n {
namespace {

// "fr_FR.UTF-8@euro" -> "fr-FR"; nothing for "C"/"POSIX" (with or without a codeset).
std::optional<std::string> language_of_locale(std::string_view value) {
  std::size_t cut = value.find_first_of(".@");
  std::string_view name = value.substr(0, cut);
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

std::optional<std::string> non_empty(const EnvLookup& env, const char* name) {
  auto v = env(name);
  // An empty variable counts as unset, so an empty LC_ALL does not hide LANG.
  if (v && v->empty()) return std::nullopt;
  return v;
}

}  // namespace

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

std::optional<std::string> system_ui_language(const EnvLookup& env) {
  std::optional<std::string> messages = non_empty(env, "LC_ALL");
  if (!messages) messages = non_empty(env, "LC_MESSAGES");
  if (!messages) messages = non_empty(env, "LANG");
  std::optional<std::string> locale_language;
  if (messages) {
    locale_language = language_of_locale(*messages);
    if (!locale_language) return std::nullopt;  // the C locale speaks no language
  }
  if (auto list = non_empty(env, "LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      std::size_t colon = rest.find(':');
      // With LANGUAGE=C::de_DE:en the first two entries name no language and `de-DE` is returned.
      if (auto lang = language_of_locale(rest.substr(0, colon))) return lang;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return locale_language;
}

}  // namespace l10n
