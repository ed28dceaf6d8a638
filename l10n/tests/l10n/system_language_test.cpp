/*
 * Checks how the UI language is derived from the POSIX locale variables. Each case supplies a fake
 * environment through EnvLookup, so the real one is never read or changed.
 */
#include "l10n/system_language.h"

#include <map>

#include <gtest/gtest.h>

namespace l10n {
namespace {

TEST(SystemLanguage, ReadsTheEnvironmentInPrecedence) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> expected;
  };
  // LC_ALL beats LC_MESSAGES, which beats LANG. The first entry of LANGUAGE then overrides the
  // result, even when the others are unset, but not when the locale is C. So fr_FR.UTF-8 with
  // pt_BR:pt:en gives pt-BR: the codeset is cut off and the underscore becomes a hyphen.
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"LANG", "fr_FR.UTF-8"}}, "fr-FR"},
      {{{"LANG", "de_DE@euro"}}, "de-DE"},
      {{{"LANG", "C"}}, std::nullopt},
      {{{"LANG", "C.UTF-8"}}, std::nullopt},
      {{{"LANG", "POSIX"}}, std::nullopt},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja-JP"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}}, "ko-KR"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", ""}}, "fr-FR"},  // empty counts as unset
      {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "pt_BR:pt:en"}}, "pt-BR"},
      {{{"LANGUAGE", "pt_BR:en"}}, "pt-BR"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", ":"}}, "fr-FR"},
      {{{"LC_ALL", "C"}, {"LANGUAGE", "pt_BR"}}, std::nullopt},  // the C locale ignores LANGUAGE
      {{{"LANG", "not a locale"}}, "not a locale"},              // passed on; the caller warns
  };
  for (const auto& c : cases) {
    EnvLookup env = [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      // An absent variable gives nullopt and an empty one gives an empty string, so the function
      // under test has to treat both as unset itself.
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    std::string desc;
    for (const auto& [k, v] : c.env) desc += k + "=" + v + " ";
    EXPECT_EQ(system_ui_language(env), c.expected) << desc;
  }
}

}  // namespace
}  // namespace l10n
