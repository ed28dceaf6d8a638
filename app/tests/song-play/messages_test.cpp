// The song scene's messages: texts used as they stand, the fallback to en-US for a key a
// catalog lacks, and a key no catalog has.

#include <gtest/gtest.h>

#include <string>

#include "app/scene/song/l10n.h"
#include "l10n/bundles.h"
#include "l10n/global.h"
#include "l10n/langs.h"

namespace {

using namespace l10n;

constexpr std::size_t kPl = 7;

struct Messages : ::testing::Test {
  // The program's catalog, with a pl-PL text of the test's own that lacks "fav-added".
  Catalog catalog = [] {
    Catalog c = catalogs::app_scene_song();
    c.texts[kPl] = "export = Eksportuj\n";
    return c;
  }();
  L10nBundles bundles{catalog};
  L10nGlobal global{[] { return std::optional<std::string>("pl-PL"); }};
};

TEST_F(Messages, FallbackExactTextsAndArguments) {
  ASSERT_EQ(LANGS[kPl], "pl-PL");
  L10nLocal local(bundles, global);
  EXPECT_EQ(local.format("export").str(), "Eksportuj");
  EXPECT_EQ(local.format("fav-added").str(), "Added to favorites (long press to manage)");
  EXPECT_EQ(local.format("no-such-key").str(), "no-such-key");
  EXPECT_EQ(
      local.format("edit-overwrite-confirm").str(),
      "Are you sure you want to override the current chart with the new one?  If yes, press \"Update\" to "
      "publish changes.");
  const std::string rules = local.format("upload-rules-content").str();
  EXPECT_EQ(rules.substr(0, rules.find('\n')), "Before uploading, you need to confirm that:");
  EXPECT_EQ(
      rules.substr(rules.rfind('\n') + 1),
      "6. The final interpretation of these rules belongs to Kelvaran, Tarvo, and any reviewer/moderator.");
  EXPECT_EQ(std::count(rules.begin(), rules.end(), '\n'), 6) << "seven lines";
  L10nArgs args;
  args.set("mentions", "@a (A), @b");
  EXPECT_EQ(local.format("collab-autocomplete-content", args).str(),
            "Detected collaborator(s) missing user IDs: @a (A), @b. Auto-complete?");
}

TEST(SongMessages, TheModuleLookupUsesTheProgramsCatalog) {
  EXPECT_EQ(tarvo::scene::song::tr("warn-unrated"), "This play is not recorded/saved.");
}

}  // namespace
