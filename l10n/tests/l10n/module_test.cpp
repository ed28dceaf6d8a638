// The catalogs the build embeds (tests/data/locales/sample) and the per-module accessor.

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "l10n/catalog.h"
#include "l10n/local.h"
#include "support/panic.h"
#include "warnings.h"

QUIL_L10N_MODULE(l10n::sample, l10n_l10n_tests_sample)

namespace l10n {
namespace {

TEST(EmbeddedCatalog, IsRegisteredWithItsLocaleFiles) {
  const auto& all = registered_catalogs();
  auto it = std::find_if(all.begin(), all.end(),
                         [](const Catalog* c) { return c->module == "l10n_l10n_tests::sample"; });
  ASSERT_NE(it, all.end());
  const Catalog& c = **it;
  EXPECT_EQ(&c, &catalogs::l10n_l10n_tests_sample());
  EXPECT_TRUE(c.texts[1].starts_with("# general\ngreeting = Hello\n"));
  EXPECT_TRUE(c.texts[4].starts_with("greeting = こんにちは"));
  EXPECT_TRUE(c.texts[7].empty());  // an empty file
  EXPECT_TRUE(c.texts[0].empty());  // no file
}

TEST(EmbeddedCatalog, ModuleAccessorLooksUpThroughTheProcessOrder) {
  testing::CapturedWarnings warnings;
  set_preferred_locale(LanguageIdentifier::parse("ja-JP"));
  auto& local = sample::module_l10n();
  EXPECT_EQ(&local, &sample::module_l10n());  // one per thread
  EXPECT_EQ(local.format("greeting"), "こんにちは");
  L10nArgs args;
  args.set("action", "edit");
  EXPECT_EQ(local.format("action", args), "Edit the chart");
  // A reference resolves in the catalog the message came from.
  EXPECT_EQ(local.format("notice"), "First line\n  indented line\nHello again");
  set_preferred_locale(LanguageIdentifier::parse("en-US"));
  EXPECT_EQ(local.format("greeting"), "Hello");

  L10nLocal* other = nullptr;
  std::thread([&] { other = &sample::module_l10n(); }).join();
  EXPECT_NE(other, &local);
  EXPECT_EQ(&other->bundles(), &local.bundles());  // bundles are built once per process
  EXPECT_TRUE(warnings.take().empty());
}

}  // namespace
}  // namespace l10n

namespace l10n {
namespace {

L10nLocal* g_reentered = nullptr;

TEST(EmbeddedCatalog, LookupInsideALookupOfTheSameLocaliserPanics) {
  auto& local = sample::module_l10n();
  g_reentered = &local;
  {
    tarvo_log::LogCapture looks_up_again(
        [](const tarvo_log::LogRecord&) { g_reentered->format("greeting"); });
    EXPECT_THROW(local.format("no-such-key"), support::Panic);  // its warning looks up again
  }
  EXPECT_EQ(local.format("action", L10nArgs().set("action", "play")), "Play the chart");  // usable again
}

struct LateLookup {
  ~LateLookup() { sample::module_l10n().format("greeting"); }
};

TEST(EmbeddedCatalogDeathTest, LookupAfterTheThreadsStorageIsGoneIsFatal) {
  EXPECT_DEATH(std::thread([] {
                 thread_local LateLookup late;  // destroyed after the localiser made below
                 (void)&late;
                 sample::module_l10n().format("greeting");
               }).join(),
               "torn down");
}

}  // namespace
}  // namespace l10n
