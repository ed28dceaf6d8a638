/*
 * Checks message lookup from catalog text to finished string. A Catalog is parsed into
 * L10nBundles, and an L10nLocal walks the order held by L10nGlobal, takes the first locale that
 * has the key and caches what it found. The fixture shares one set of bundles and one global per
 * test, while each test makes its own L10nLocal. Warnings are captured throughout, so tests can
 * also prove that a lookup stayed silent.
 */
#include "l10n/local.h"

#include <thread>

#include <gtest/gtest.h>

#include "support/panic.h"
#include "warnings.h"

namespace l10n {
namespace {

constexpr std::size_t DE = 0, FR = 2, JA = 4, PL = 7;

Catalog make_catalog(std::string_view en, std::string_view fr, std::string_view ja,
                     std::string_view de = {}) {
  Catalog c{"test::local", {}};
  // Index 1 is en-US, the last resort in each fallback order.
  c.texts[1] = en;
  c.texts[FR] = fr;
  c.texts[JA] = ja;
  c.texts[DE] = de;
  c.texts[PL] = "";
  return c;
}

// The keys are spread on purpose: greeting is in all three catalogs, only-fr-en is missing from
// Japanese, and only-en exists in English alone. The text a lookup returns therefore shows which
// locale answered.
constexpr std::string_view kEn = R"(greeting = Hello
only-en = English only
only-fr-en = English of only-fr-en
welcome = Welcome, { $user }!
)";
constexpr std::string_view kFr = R"(greeting = Bonjour
only-fr-en = Français
welcome = Bienvenue, { $user } !
)";
constexpr std::string_view kJa = "greeting = こんにちは\n";

struct Fixture : ::testing::Test {
  Catalog catalog = make_catalog(kEn, kFr, kJa);
  L10nBundles bundles{catalog};
  // Declared before global, whose callback reads it, so it is constructed earlier and destroyed
  // later.
  std::string system = "fr-FR";
  L10nGlobal global{[this] { return std::optional<std::string>(system); }};
  testing::CapturedWarnings warnings;

  // Text that does not parse arrives as nullopt, which means no choice.
  void choose(const char* locale) { global.set_preferred_locale(LanguageIdentifier::parse(locale)); }
};

using L10nLocalTest = Fixture;

TEST_F(L10nLocalTest, FallsThroughTheOrder) {
  L10nLocal local(bundles, global);
  // [fr-FR, en-US]
  EXPECT_EQ(fmt::format("[{}]", local.format("greeting")), "[Bonjour]");
  EXPECT_EQ(local.format("only-en"), "English only");
  choose("ja-JP");  // [ja-JP, fr-FR, en-US]
  struct Case {
    const char* key;
    const char* text;
  };
  for (const Case& c :
       {Case{"greeting", "こんにちは"}, Case{"only-fr-en", "Français"}, Case{"only-en", "English only"}}) {
    EXPECT_EQ(local.format(c.key), c.text) << c.key;
  }
  choose("pl-PL");  // empty catalog: everything from the next locale
  EXPECT_EQ(local.format("greeting"), "Bonjour");
  EXPECT_EQ(local.format("only-en"), "English only");
  EXPECT_TRUE(warnings.take().empty());
}

TEST_F(L10nLocalTest, PlainTextIsBorrowedFromTheBundle) {
  L10nLocal local(bundles, global);
  for (int i = 0; i < 2; ++i) {  // the miss and the hit
    L10nText t = local.format("greeting");
    EXPECT_TRUE(t.is_borrowed());
    // Comparing addresses, not contents, proves that neither lookup copied the text.
    EXPECT_EQ(t.view().data(), bundles.bundle(FR).find("greeting")->text.data());
  }
  L10nArgs args;
  args.set("user", "Ann");
  L10nText w = local.format("welcome", args);
  EXPECT_FALSE(w.is_borrowed());
  // The argument was inserted, so this text owns its string, and str() is called on an rvalue
  // here.
  EXPECT_EQ(std::move(w).str(), "Bienvenue, Ann !");
}

TEST_F(L10nLocalTest, MissingKeyReturnsItselfAndWarnsEveryTime) {
  L10nLocal local(bundles, global);
  for (int i = 0; i < 3; ++i) {
    std::string key = "no-such-" + std::string("key");  // built at run time
    EXPECT_EQ(local.format(key), "no-such-key");
  }
  std::vector<testing::Warning> one = {
      {"quil_l10n::local", "no translation found for no-such-key, returning key"}};
  // Three lookups give three warnings because a missing key is never cached; a cached miss would
  // silence the later ones.
  EXPECT_EQ(warnings.take(), (std::vector<testing::Warning>{one[0], one[0], one[0]}));
  EXPECT_FALSE(local.is_cached("no-such-key"));
}

TEST_F(L10nLocalTest, FormattingErrorsAreLoggedAndTextShown) {
  L10nLocal local(bundles, global);
  // An unknown variable leaves its placeholder in the text, and the rest of the message is still
  // shown.
  EXPECT_EQ(local.format("welcome"), "Bienvenue, {$user} !");
  EXPECT_EQ(
      warnings.take(),
      (std::vector<testing::Warning>{{"quil_l10n::local", "l10n error welcome: unknown variable: $user"}}));
  std::vector<std::string> errors{"earlier"};
  // Unlike format, format_pattern appends errors to the caller's list, keeps what was there and
  // logs nothing.
  EXPECT_EQ(local.format_pattern("welcome", nullptr, errors), "Bienvenue, {$user} !");
  EXPECT_EQ(errors, (std::vector<std::string>{"earlier", "unknown variable: $user"}));
  EXPECT_TRUE(warnings.take().empty());
}

TEST_F(L10nLocalTest, ArgumentsGoInWithoutIsolationMarks) {
  L10nLocal local(bundles, global);
  L10nArgs args;
  args.set("user", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");  // right-to-left text
  // The whole string is compared, so an invisible direction mark such as U+2068 around the
  // argument would fail the test.
  EXPECT_EQ(local.format("welcome", args), "Bienvenue, \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d !");
}

TEST_F(L10nLocalTest, CacheStartsOverAfterEveryChangeEvenThe256th) {
  L10nLocal local(bundles, global);
  EXPECT_EQ(local.format("greeting"), "Bonjour");
  choose("de-DE");  // de-DE has no catalog text here: still French
  // 1 + 254 + 1 = 256 changes. No lookup happens in between, so the cache still holds the French
  // text from generation 0 when the last change is made.
  for (int i = 0; i < 254; ++i) choose("fr-FR");
  choose("ja-JP");  // the 256th change: an 8-bit counter would be back at 0
  EXPECT_EQ(global.generation(), 256u);
  EXPECT_EQ(local.format("greeting"), "こんにちは");
}

TEST_F(L10nLocalTest, SeventeenthKeyDropsTheLeastRecentlyUsed) {
  std::string en;
  for (int i = 1; i <= 17; ++i) en += fmt::format("key-{} = text {}\n", i, i);
  Catalog c = make_catalog(en, "", "");
  L10nBundles b(c);
  L10nLocal local(b, global);
  // Fills the cache to its 16 entries. Using key-1 again moves it ahead of key-2, so key-17 pushes
  // out key-2.
  for (int i = 1; i <= 16; ++i) local.format(fmt::format("key-{}", i));
  local.format("key-1");  // key-2 is now the least recently used
  local.format("key-17");
  EXPECT_TRUE(local.is_cached("key-1"));
  EXPECT_FALSE(local.is_cached("key-2"));
  // These checks come before key-2 is formatted again, since that would bring it back and drop
  // another key.
  for (int i = 3; i <= 17; ++i) EXPECT_TRUE(local.is_cached(fmt::format("key-{}", i))) << i;
  EXPECT_EQ(local.format("key-2"), "text 2");  // found again on a miss
}

TEST_F(L10nLocalTest, ThreadsKeepTheirOwnLocalisers) {
  choose("ja-JP");
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    // t is captured by value because the loop changes it. Each thread writes only its own element
    // of seen, which is never resized, so no lock is needed.
    threads.emplace_back([&, t] {
      L10nLocal local(bundles, global);
      for (int i = 0; i < 1000; ++i) seen[t] = local.format(i % 2 ? "only-fr-en" : "greeting").str();
    });
  }
  // Changes the order while the threads are looking up. The last iteration, i = 999, is odd and
  // reads only-fr-en, which is French under both ja-JP and de-DE, so the final text does not
  // depend on timing.
  for (int i = 0; i < 50; ++i) choose(i % 2 ? "ja-JP" : "de-DE");
  for (auto& th : threads) th.join();
  for (const auto& s : seen) EXPECT_TRUE(s == "Français") << s;
}

TEST(L10nBundles, CatalogDefectPanicsNamingCatalogLocaleAndLine) {
  Catalog c = make_catalog(kEn, kFr, "greeting = ok\nbad = { -term }\n");
  // The same defect is seen two ways: parse returns it as an error, while the constructor panics
  // with the identical message. The bad entry is on the second line of the Japanese text.
  auto parsed = L10nBundles::parse(c);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().message(), "catalog test::local (ja-JP) line 2: terms are not supported");
  EXPECT_EQ(parsed.error().kind(), support::ErrorKind::InvalidData);
  try {
    L10nBundles b(c);
    ADD_FAILURE() << "no panic";
  } catch (const support::Panic& p) {
    EXPECT_EQ(p.payload(), "catalog test::local (ja-JP) line 2: terms are not supported");
  }
}

}  // namespace
}  // namespace l10n
