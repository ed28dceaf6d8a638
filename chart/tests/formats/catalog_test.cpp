// The parse catalog: every key's English text with its arguments, and the fall-back to
// English for keys a language leaves out.
#include <gtest/gtest.h>

#include <string>

#include "chart/parse/l10n.h"
#include "l10n/global.h"
#include "l10n/langid.h"

namespace {

using l10n::L10nArgs;
using l10n::LanguageIdentifier;

// The preferred locale outlives a single test, so it is set to en-US before a test and put back
// afterwards. The fall-back test ends on de-DE; without the teardown, a later test in the same
// program that compares English text would depend on the order of the run.
class ParseCatalog : public ::testing::Test {
 protected:
  void SetUp() override { l10n::set_preferred_locale(LanguageIdentifier::parse("en-US")); }
  void TearDown() override { l10n::set_preferred_locale(LanguageIdentifier::parse("en-US")); }
};

// Rows pair a key with the arguments its message names and the finished text, so a renamed
// placeholder shows up as well as changed wording.
TEST_F(ParseCatalog, EveryKeyFormatsItsEnglishText) {
  struct Row {
    const char* key;
    L10nArgs args;
    const char* text;
  };
  // Builds text arguments in one expression, which lets a row hold them inline.
  auto args = [](std::initializer_list<std::pair<const char*, const char*>> texts) {
    L10nArgs a;
    for (auto [k, v] : texts) a.set(k, v);
    return a;
  };
  // Sets the value as an int, not as digits in a string, so the number formatting of the catalog
  // is covered too: 12 has to come out as "#12.".
  auto number = [](const char* name, int value) {
    L10nArgs a;
    a.set(name, value);
    return a;
  };
  // This message takes a number and a text together, which neither helper builds alone, so the
  // name is added to the number's arguments in a second step.
  L10nArgs jlid_name = number("jlid", 4);
  jlid_name.set("name", "Main");
  const Row rows[] = {
      {"unknown-note-type", number("type", 7), "Unknown note type: 7."},
      {"json-parse-failed", {}, "Failed to parse chart JSON."},
      {"judge-line-location", number("jlid", 12), "In judge line #12."},
      {"type-events-parse-failed", args({{"type", "speed"}}), "Failed to parse speed events."},
      {"incline-events-parse-failed", {}, "Failed to parse incline events."},
      {"paint-events-parse-failed", {}, "Failed to parse paint events."},
      {"text-events-parse-failed", {}, "Failed to parse text events."},
      {"color-events-parse-failed", {}, "Failed to parse color events."},
      {"gif-events-parse-failed", {}, "Failed to parse gif events."},
      {"illustration-load-failed", args({{"path", "bg.png"}}), "Failed to load illustration at bg.png."},
      {"gif-load-failed", args({{"path", "a.gif"}}), "Failed to load gif at a.gif."},
      {"judge-line-location-name", jlid_name, "In judge line #4 (Main)."},
      {"hitsound-missing", args({{"name", "k.ogg"}}), "Hitsound `k.ogg` is missing."},
      {"alpha-events-parse-failed", {}, "Failed to parse alpha events."},
      {"rotate-events-parse-failed", {}, "Failed to parse rotate events."},
      {"move-events-parse-failed", {}, "Failed to parse move events."},
      {"unexpected-eol", {}, "Unexpected end of line."},
      {"expected-f32", {}, "Expected f32."},
      {"expected-usize", {}, "Expected usize."},
      {"expected-tween", {}, "Expected tween."},
      {"no-notes-inserted", {}, "No notes appear to be in the chart."},
      {"unknown-command", args({{"cmd", "cz"}}), "Unknown command: cz."},
      {"bp-error", {}, "Bpm events (bp) should be contiguous and in the head of the file."},
      {"expected-01", {}, "Expected 0 / 1 (real note / fake note)."},
      {"unexpected-extra", args({{"next", "x"}}), "Unexpected extra content: x."},
      {"line-location", number("lid", 10), "On line #10."},
      {"shader-load-failed", args({{"path", "s.glsl"}}), "Cannot load shader from s.glsl."},
      {"shader-not-found", args({{"shader", "blur"}}), "Cannot find preset shader blur."},
      {"effect-location", number("id", 3), "In effect #3."},
      {"video-load-failed", args({{"path", "v.mp4"}}), "Failed to read video from v.mp4."},
  };
  // A wrong text does not stop the loop, and the key is printed with it, so one run lists all the
  // messages that differ.
  for (const Row& row : rows) EXPECT_EQ(chart::parse::tl(row.key, row.args), row.text) << row.key;
}

// Covers three cases: a key the chosen language has, a key it leaves out, and a key found nowhere.
TEST_F(ParseCatalog, MissingKeysFallBackToEnglish) {
  // The inequality below shows that Korean is really in use. Without it, the English text for the
  // missing key would also pass if the switch of locale had done nothing.
  l10n::set_preferred_locale(LanguageIdentifier::parse("ko-KR"));
  EXPECT_EQ(chart::parse::tl("unexpected-eol"), "Unexpected end of line.");
  EXPECT_NE(chart::parse::tl("json-parse-failed"), "Failed to parse chart JSON.");
  // German is checked the same way: one key falls back, while "f32 erwartet." proves that the
  // switch took effect.
  l10n::set_preferred_locale(LanguageIdentifier::parse("de-DE"));
  EXPECT_EQ(chart::parse::tl("bpm-invalid"), "The bpm must be a finite number above 0.");
  EXPECT_EQ(chart::parse::tl("expected-f32"), "f32 erwartet.");
  // No catalog holds this key, so the text is the key itself.
  EXPECT_EQ(chart::parse::tl("unknown-format-version"), "unknown-format-version");
}

}  // namespace
