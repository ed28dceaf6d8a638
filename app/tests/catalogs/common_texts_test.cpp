// The texts of the common and scene catalogs that are easiest to get wrong, and the
// records built from them.

#include <string>

#include <gtest/gtest.h>

#include "service/client/model/user.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/scene/l10n.h"
#include "l10n/global.h"
#include "l10n/langid.h"

namespace {

using l10n::L10nArgs;
using l10n::LanguageIdentifier;

// Formats in the locale preferred at the time of the call. That locale is global to the process,
// so each test sets it before its first text, and a test that leaves English sets it back at its
// end.
std::string text(std::string_view key, const L10nArgs* args = nullptr) {
  return tarvo::common::module_l10n().format(key, args).str();
}

TEST(CommonCatalog, EnglishTextsAsWritten) {
  l10n::set_preferred_locale(LanguageIdentifier::parse("en-US"));
  // Texts are compared exactly, so spelling and the double space count, as does the difference
  // between the single ellipsis character in the next text and the three dots in the one after it.
  EXPECT_EQ(text("del-confirm-content"), "This action is irreversable.  Press \"Confirm\" to continue.");
  EXPECT_EQ(text("loading_tos_policy"), "Loading the ToS and Privacy Policy\u2026");
  EXPECT_EQ(text("crash-exporting"), "Preparing logs...");
  EXPECT_EQ(text("tos-and-policy"), "ToS & Privacy Policy");
  L10nArgs charts;
  charts.set("charts", "Song A, Song B");
  EXPECT_EQ(text("favorites-online-only", &charts),
            "Only online charts can be added to online favorites. Local charts: Song A, Song B");
  L10nArgs error;
  error.set("error", "out of memory");
  EXPECT_EQ(text("crash-summary", &error), "Error: out of memory");
  // The folder name is looked up in the current language too; the Japanese test below expects
  // another text from the same call.
  EXPECT_EQ(tarvo::data::default_fav_folder_name(), "Favorites");
}

// The record is built from the catalog when make_default is called, so it has to be called again
// after a change of language. The id is the same in both languages while the name is translated.
TEST(CommonCatalog, BuiltinCharacterFollowsTheLanguage) {
  l10n::set_preferred_locale(LanguageIdentifier::parse("en-US"));
  const auto en = tarvo::client::Character::make_default();
  EXPECT_EQ(en.id, "vavi");
  EXPECT_EQ(en.name, "Vavi");
  EXPECT_EQ(en.intro, "To be added.");
  EXPECT_EQ(en.illust, "@");
  EXPECT_FALSE(en.artist.empty());
  // Artist and designer must agree with each other and be filled in; the name itself is not fixed
  // here.
  EXPECT_EQ(en.artist, en.designer);

  l10n::set_preferred_locale(LanguageIdentifier::parse("ja-JP"));
  const auto ja = tarvo::client::Character::make_default();
  EXPECT_EQ(ja.name, "ヴァヴィ");
  EXPECT_EQ(ja.id, "vavi");
  L10nArgs error;
  error.set("error", "x");
  EXPECT_EQ(text("crash-summary", &error), "エラー：x");
  EXPECT_EQ(tarvo::data::default_fav_folder_name(), "お気に入り");
  // Puts English back for whatever test runs next in this process.
  l10n::set_preferred_locale(LanguageIdentifier::parse("en-US"));
}

TEST(SceneCatalog, TextsWithArguments) {
  l10n::set_preferred_locale(LanguageIdentifier::parse("en-US"));
  auto& scene = tarvo::scene::module_l10n();
  L10nArgs progress;
  // set can be chained, and the numbers must appear as plain digits: 3 and 12 give "(3/12)".
  progress.set("current", 3).set("total", 12);
  EXPECT_EQ(scene.format("batch-importing", progress).str(), "Batch importing... (3/12)");
  L10nArgs host;
  host.set("host", "files.example.org");
  EXPECT_EQ(
      scene.format("deeplink-unofficial", host).str(),
      "Unofficial source: this file is not provided by Tarvo's official server (files.example.org). Make "
      "sure you trust the source before downloading.");
  EXPECT_EQ(
      scene.format("warning-attach-ui").str(),
      "This chart uses UI attachment. Recent versions of Tarvo introduced a fix for UI attachment that may "
      "cause issues with charts that rely on the old behavior. If you encounter any problems, please uncheck "
      "\"Attach UI Fix\" in the chart information.");
  // Two keys must give one and the same wording, so an edit to either text has to be made to both.
  EXPECT_EQ(scene.format("import-respack-success").str(), scene.format("import-success").str());
  l10n::set_preferred_locale(LanguageIdentifier::parse("zh-CN"));
  L10nArgs count;
  count.set("count", 5);
  EXPECT_EQ(scene.format("batch-import-success", count).str(), "成功导入 5 个谱面");
  l10n::set_preferred_locale(LanguageIdentifier::parse("en-US"));
}

}  // namespace
