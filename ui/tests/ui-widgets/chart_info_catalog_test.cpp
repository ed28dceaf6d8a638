// The chart-info form's catalog: the English texts as the form shows them, and the keys a
// locale lacks falling back to English.

#include <gtest/gtest.h>

#include <string>

#include "ui/chart_info_l10n.h"
#include "l10n/global.h"
#include "l10n/langid.h"

namespace {

using l10n::LanguageIdentifier;

std::string text(std::string_view key) { return ui::chart_info::module_l10n().format(key).str(); }

class ChartInfoCatalog : public ::testing::Test {
 protected:
  void TearDown() override { l10n::set_preferred_locale(LanguageIdentifier::parse("en-US")); }
};

TEST_F(ChartInfoCatalog, EnglishTextsAsWritten) {
  l10n::set_preferred_locale(LanguageIdentifier::parse("en-US"));
  EXPECT_EQ(text("preview-hint"), "Use the format \"START - END\".");
  EXPECT_EQ(text("invalid-time"), "Invalid audio preview paramaters.");
  EXPECT_EQ(text("aspect-hint"), "Aspect ratio should be in the format \"width:height\" or a real number.");
  EXPECT_EQ(text("illegal-input"), "Unallowed input.");
  EXPECT_EQ(text("how-to-add-collaborator"), "How to Add Collaborators");
}

TEST_F(ChartInfoCatalog, KeysALocaleLacksFallBackToEnglish) {
  struct Case {
    const char* locale;
    const char* key;
    const char* english;  // shown because the locale has no text of its own
  };
  const Case lacking[] = {
      {"fr-FR", "unlock-file", "Unlock Video File"},
      {"ko-KR", "enable-unlock", "Unlock Video"},
      {"pl-PL", "attach-ui-fix", "Attach UI Fix"},
      {"mn-MN", "rpe-170-speed", "New Speed Tween"},
      {"pt-BR", "unlock-file", "Unlock Video File"},
      {"pt-BR", "how-to-add-collaborator", "How to Add Collaborators"},
  };
  for (const Case& c : lacking) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.key);
    l10n::set_preferred_locale(LanguageIdentifier::parse(c.locale));
    EXPECT_EQ(text(c.key), c.english);
    // The same locale's own texts are its own.
    EXPECT_NE(text("edit-chart"), "Edit Chart");
  }
  // Keys the gaps do not name are there in every locale.
  l10n::set_preferred_locale(LanguageIdentifier::parse("mn-MN"));
  EXPECT_NE(text("unlock-file"), "Unlock Video File");
  l10n::set_preferred_locale(LanguageIdentifier::parse("pt-BR"));
  EXPECT_NE(text("enable-unlock"), "Unlock Video");
}

}  // namespace
