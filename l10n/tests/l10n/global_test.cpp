/*
 * Checks how L10nGlobal builds its fallback order, a list of locale table indexes: the choice
 * first, then the system language, then English. The tests pass in a callback for the system
 * language, change the choice through set_preferred_locale and compare order(), generation() and
 * the captured warnings. A locale that the table lacks adds no entry of its own.
 */
#include "l10n/global.h"

#include <gtest/gtest.h>

#include "warnings.h"

namespace l10n {
namespace {

constexpr std::size_t DE = 0, EN = 1, FR = 2, JA = 4;

std::optional<LanguageIdentifier> id(const char* text) {
  if (text == nullptr) return std::nullopt;
  return LanguageIdentifier::parse(text);
}

// The system language is injected; each case starts a fresh process-wide state.
TEST(L10nGlobal, FallbackOrderFollowsChoiceAndSystem) {
  // Duplicates stay in the order. With system en-US and choice en-US the result is {EN, EN, EN}:
  // choice, system and final fallback. System en-GB is not in the table, so only the fallback EN
  // is left.
  struct Case {
    std::optional<std::string> system;
    std::vector<std::size_t> first_order;
    std::vector<const char*> choices;  // nullptr: no choice
    std::vector<std::size_t> final_order;
    std::size_t warnings;
  };
  const Case cases[] = {
      {"fr-FR", {FR, EN}, {}, {FR, EN}, 0},
      {"fr-FR", {FR, EN}, {"ja-JP"}, {JA, FR, EN}, 0},
      {"en-GB", {EN}, {}, {EN}, 0},
      {"en-GB", {EN}, {"de-DE"}, {DE, EN}, 0},
      {"not a language", {EN}, {}, {EN}, 2},
      {"en-US", {EN, EN}, {"en-US"}, {EN, EN, EN}, 0},
      {"fr-FR", {FR, EN}, {"ja-JP", "es-ES"}, {FR, EN}, 0},  // a choice outside the table is ignored
      {"fr-FR", {FR, EN}, {"zh-Hans-CN"}, {FR, EN}, 0},      // zh-Hans-CN is not zh-CN
      {"fr-FR", {FR, EN}, {nullptr}, {FR, EN}, 0},
      {std::nullopt, {EN, EN}, {"de-DE"}, {DE, EN, EN}, 0},  // no system language reads as en-US
  };
  for (const auto& c : cases) {
    // Must exist before the L10nGlobal, or warnings raised while it is being constructed would be
    // missed.
    testing::CapturedWarnings warnings;
    L10nGlobal global([&] { return c.system; });
    EXPECT_EQ(global.order(), c.first_order) << c.system.value_or("(none)");
    EXPECT_EQ(global.generation(), 0u);
    for (const char* choice : c.choices) global.set_preferred_locale(id(choice));
    EXPECT_EQ(global.order(), c.final_order) << c.system.value_or("(none)");
    // Every call counts as a change, even one with no choice or with a locale outside the table.
    EXPECT_EQ(global.generation(), c.choices.size());
    EXPECT_EQ(warnings.take().size(), c.warnings);
  }
}

TEST(L10nGlobal, UnparsableSystemLanguageWarnsTwice) {
  testing::CapturedWarnings warnings;
  L10nGlobal global([] { return std::optional<std::string>("fr FR"); });
  EXPECT_EQ(global.order(), std::vector<std::size_t>{EN});
  std::vector<testing::Warning> expected = {
      {"quil_l10n::global", "Invalid locale detected, defaulting to `en-US`"},
      {"quil_l10n::global", "Locale detected: fr FR"},
  };
  EXPECT_EQ(warnings.take(), expected);
  // Read again on a change, it is skipped without a warning.
  global.set_preferred_locale(id("de-DE"));
  EXPECT_EQ(global.order(), (std::vector<std::size_t>{DE, EN}));
  EXPECT_TRUE(warnings.take().empty());
}

TEST(L10nGlobal, SystemLanguageIsReadAgainOnEachChange) {
  std::string system = "fr-FR";
  L10nGlobal global([&] { return std::optional<std::string>(system); });
  // The callback holds a reference to this string, so the next read sees ja-JP.
  system = "ja-JP";
  global.set_preferred_locale(std::nullopt);
  EXPECT_EQ(global.order(), (std::vector<std::size_t>{JA, EN}));
  EXPECT_EQ(global.index_of(*id("ja-JP")), JA);
  // Lookup needs an exact match: ja without its region does not find ja-JP.
  EXPECT_EQ(global.index_of(*id("ja")), std::nullopt);
}

}  // namespace
}  // namespace l10n
