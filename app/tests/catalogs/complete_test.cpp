// Every locale of the application's catalogs has each message that en-US has, with a
// text: a missing one would silently show the English text (or the key) in that language.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "l10n/catalog.h"
#include "l10n/fluent.h"
#include "l10n/langs.h"

// The application's embedded catalogs; each new one is added here.
namespace l10n::catalogs {
// These functions are declared by hand and defined elsewhere, so a wrong name shows up when
// linking. A new catalog needs an entry in the test's list below as well, since a declaration
// alone checks nothing.
const Catalog& app_censor();
const Catalog& app_client();
const Catalog& app_common();
const Catalog& app_login();
const Catalog& app_scene();
const Catalog& app_resource();
const Catalog& app_page_home();
const Catalog& app_scene_profile();
const Catalog& app_scene_event();
const Catalog& app_page_respack();
const Catalog& app_page_offset();
const Catalog& app_scene_song();
const Catalog& app_scene_chapter();
const Catalog& app_page_library();
const Catalog& app_page_coll();
const Catalog& app_scene_chart_order();
const Catalog& app_charts_view();
const Catalog& app_tags();
const Catalog& app_rate();
const Catalog& app_mp_panel();
const Catalog& app_page_favorites();
const Catalog& app_page_message();
const Catalog& app_page_settings();
}  // namespace l10n::catalogs

namespace {

using namespace l10n;

// Takes the English messages as the reference and looks each one up in each locale. Extra messages
// in a translation go unnoticed. The resource catalog is absent from the list because three of its
// locales are empty; it has its own test.
TEST(AppCatalogs, EveryLocaleHasEveryEnglishMessage) {
  for (const Catalog* catalog :
       {&catalogs::app_censor(),        &catalogs::app_client(),         &catalogs::app_common(),
        &catalogs::app_login(),         &catalogs::app_scene(),          &catalogs::app_page_home(),
        &catalogs::app_scene_profile(), &catalogs::app_scene_event(),    &catalogs::app_page_respack(),
        &catalogs::app_page_offset(),   &catalogs::app_scene_song(),     &catalogs::app_scene_chapter(),
        &catalogs::app_page_library(),  &catalogs::app_page_coll(),      &catalogs::app_scene_chart_order(),
        &catalogs::app_charts_view(),   &catalogs::app_tags(),           &catalogs::app_rate(),
        &catalogs::app_mp_panel(),      &catalogs::app_page_favorites(), &catalogs::app_page_message(),
        &catalogs::app_page_settings()}) {
    SCOPED_TRACE(std::string(catalog->module));
    auto english = parse_resource(catalog->texts[EN_US]);
    ASSERT_TRUE(english) << english.error().one_line();
    // With no English messages the loops below would check nothing and the test would pass.
    ASSERT_FALSE(english->messages.empty());
    for (std::size_t locale = 0; locale < LOCALE_COUNT; ++locale) {
      SCOPED_TRACE(std::string(LANGS[locale]));
      auto parsed = parse_resource(catalog->texts[locale]);
      ASSERT_TRUE(parsed) << parsed.error().one_line();
      // The bundle takes over the parsed messages, so parsed must not be used after this line.
      const Bundle bundle(std::move(parsed).value());
      for (const auto& [key, pattern] : english->messages) {
        const Pattern* found = bundle.find(key);
        ASSERT_NE(found, nullptr) << key << " is missing";
        std::string text;
        std::vector<std::string> errors;
        // No arguments are given and the collected errors are not looked at; what counts is
        // whether some text comes out.
        bundle.format(*found, nullptr, text, errors);
        // A text of nothing but spaces, tabs and line breaks counts as empty too.
        EXPECT_NE(text.find_first_not_of(" \t\n"), std::string::npos) << key << " is empty";
      }
    }
  }
}

// The chapter texts are written for twelve locales; id-ID, pl-PL and pt-BR have none and
// fall back.
TEST(AppCatalogs, ResourceCatalogLeavesThreeLocalesEmpty) {
  const Catalog& catalog = catalogs::app_resource();
  for (std::size_t locale = 0; locale < LOCALE_COUNT; ++locale) {
    SCOPED_TRACE(std::string(LANGS[locale]));
    auto parsed = parse_resource(catalog.texts[locale]);
    // An empty locale must still parse without error; it differs in holding no messages.
    ASSERT_TRUE(parsed) << parsed.error().one_line();
    const bool empty = LANGS[locale] == "id-ID" || LANGS[locale] == "pl-PL" || LANGS[locale] == "pt-BR";
    // Exact counts, so adding a message to this catalog means changing the 2, and giving one of
    // the three locales its texts means taking it out of the condition above.
    EXPECT_EQ(parsed->messages.size(), empty ? 0u : 2u);
  }
}

}  // namespace
