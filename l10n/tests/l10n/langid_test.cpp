/*
 * Checks language identifiers and the locale tables built on them. Parsing accepts either
 * separator and any letter case, and to_string gives one canonical spelling, which the table test
 * then compares with LANGS entry by entry.
 */
#include "l10n/langid.h"

#include <gtest/gtest.h>

#include "l10n/langs.h"
#include "support/panic.h"

namespace l10n {
namespace {

TEST(LanguageIdentifier, ParsesAndCanonicalises) {
  struct Case {
    const char* text;
    const char* canonical;  // nullptr: does not parse
  };
  const Case cases[] = {
      {"en-US", "en-US"},
      {"fr_fr", "fr-FR"},
      {"ZH-hant-tw", "zh-Hant-TW"},
      {"de-DE-1996", "de-DE-1996"},
      {"sl-rozaj-biske", "sl-rozaj-biske"},
      {"es-419", "es-419"},
      {"und", "und"},
      {"ja", "ja"},
      {"", nullptr},
      {"e", nullptr},
      {"en-", nullptr},
      {"en--US", nullptr},
      {"12-US", nullptr},
      {"en-US-x", nullptr},
      {"en US", nullptr},
      {"Engl-US", nullptr},  // a four-letter first part is a script, not a language
  };
  for (const auto& c : cases) {
    auto id = LanguageIdentifier::parse(c.text);
    if (c.canonical == nullptr) {
      EXPECT_FALSE(id.has_value()) << c.text;
    } else {
      // The fallback text turns a failed parse into a readable mismatch instead of dereferencing
      // an empty optional.
      EXPECT_EQ(id ? id->to_string() : "(none)", c.canonical) << c.text;
    }
  }
}

TEST(LanguageIdentifier, EqualOnlyWhenEveryPartIs) {
  // Dereferences without a check, so pass only text that parses.
  auto id = [](const char* t) { return *LanguageIdentifier::parse(t); };
  EXPECT_EQ(id("en-US"), id("en_us"));
  EXPECT_NE(id("en-GB"), id("en-US"));
  EXPECT_NE(id("zh-Hans-CN"), id("zh-CN"));
  EXPECT_NE(id("de-DE-1996"), id("de-DE"));
  EXPECT_NE(id("en"), id("en-US"));
}

TEST(Langs, TablesAgreeAndNamesAreSliced) {
  // Both tables are indexed by the same locale number, so a reordering in just one of them fails
  // here.
  for (std::size_t i = 0; i < LOCALE_COUNT; ++i) {
    EXPECT_EQ(lang_ids()[i].to_string(), LANGS[i]);
  }
  EXPECT_EQ(LANGS[EN_US], "en-US");
  EXPECT_EQ(language_names(0, 2), (std::vector<std::string>{"Deutsch", "English"}));
  EXPECT_EQ(language_names(13, 15), (std::vector<std::string>{"简体中文", "繁體中文"}));
  // Ranges are half-open: (0, 2) gives entries 0 and 1, and equal bounds give an empty list, even
  // at the end of the table.
  EXPECT_EQ(language_names(15, 15), std::vector<std::string>{});
  EXPECT_EQ(language_names(0, 15).size(), 15u);
  // An end past the 15 names panics, as does a start greater than the end; neither is clamped.
  EXPECT_THROW(language_names(0, 16), support::Panic);
  EXPECT_THROW(language_names(3, 2), support::Panic);
}

}  // namespace
}  // namespace l10n
