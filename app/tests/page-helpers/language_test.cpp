// apply_language: the stored language, the locale order and the client rebuild.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "service/client/client.h"
#include "app/common.h"
#include "service/data/data.h"
#include "service/testing/service_scope.h"
#include "l10n/global.h"
#include "l10n/system_language.h"

namespace {

using l10n::L10nGlobal;

// A locale missing from LANGS gives 99 instead of failing here, so a misspelt name in the table
// below shows up as an order mismatch as long as the list stays shorter than that.
std::size_t index_of(std::string_view locale) {
  for (std::size_t i = 0; i < l10n::LANGS.size(); ++i)
    if (l10n::LANGS[i] == locale) return i;
  return 99;
}

// The destructor body runs before the members are destroyed, so language and tokens are cleared,
// and the data guard dropped, while the scope still exists.
class ApplyLanguage : public ::testing::Test {
 protected:
  ApplyLanguage() : scope(tarvo::client::ServiceConfig::built_in()) {}
  ~ApplyLanguage() override {
    auto data = tarvo::data::get_data_mut();
    data->language.reset();
    data->tokens.reset();
  }
  // The guard ends with this function. Were it held on into apply_language, guard_held would
  // report the test's own lock.
  void store(std::optional<std::string> language, std::optional<tarvo::client::TokenPair> tokens) {
    auto data = tarvo::data::get_data_mut();
    data->language = std::move(language);
    data->tokens = std::move(tokens);
  }

  tarvo::testing::ServiceScope scope;
  // What the token setter saw, and whether the data guard was held when it ran.
  std::vector<std::optional<std::string>> tokens_seen;
  bool guard_held = false;
  // It fails on purpose after recording, so the tests also show that apply_language finishes when
  // the client refuses the token. Once guard_held is true it stays true, so one bad call among
  // several is enough to be noticed.
  tarvo::TokenSetter setter = [this](std::optional<std::string> token) -> support::Result<void> {
    guard_held = guard_held || tarvo::data::DATA.held_by_this_thread();
    tokens_seen.push_back(std::move(token));
    return support::fail("the client refused it");  // ignored
  };
};

TEST_F(ApplyLanguage, StoredLanguages) {
  struct Case {
    const char* name;
    const char* system;
    std::optional<std::string> stored;
    std::string after;
    std::vector<std::size_t> order;
  };
  // The order holds indices into LANGS, best choice first: the stored language, the system one,
  // then en-US. Duplicates stay in: with nothing stored, fr-FR is written to the data and then
  // counts twice. A text that is no locale adds no entry, so that row has two indices instead of
  // three.
  const std::vector<Case> cases = {
      {"unset takes the system locale",
       "fr_FR.UTF-8",
       std::nullopt,
       "fr-FR",
       {index_of("fr-FR"), index_of("fr-FR"), index_of("en-US")}},
      {"unset without a system locale",
       "C",
       std::nullopt,
       "en-US",
       {index_of("en-US"), index_of("en-US"), index_of("en-US")}},
      {"a chosen locale leads",
       "fr_FR.UTF-8",
       "ja-JP",
       "ja-JP",
       {index_of("ja-JP"), index_of("fr-FR"), index_of("en-US")}},
      {"an invalid text is kept and chooses nothing",
       "fr_FR.UTF-8",
       "not a language!",
       "not a language!",
       {index_of("fr-FR"), index_of("en-US")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The system language as the environment's LANG gives it.
    L10nGlobal l10n([system = std::string(c.system)] {
      // Names other than LANG answer nullopt, so the locale variables of the machine running the
      // test can't change the result.
      return l10n::system_ui_language([&](const char* name) {
        return std::string_view(name) == "LANG" ? std::optional<std::string>(system) : std::nullopt;
      });
    });
    store(c.stored, std::nullopt);
    tarvo::apply_language(l10n, setter);
    EXPECT_EQ(tarvo::data::get_data()->language, c.after);
    EXPECT_EQ(l10n.order(), c.order);
  }
}

TEST_F(ApplyLanguage, TokenGoesToTheClientWithoutTheDataGuard) {
  L10nGlobal l10n([] { return std::optional<std::string>("en_US.UTF-8"); });
  store("de-DE", tarvo::client::TokenPair{"acc", "ref"});
  tarvo::apply_language(l10n, setter);
  // With the tokens gone the setter must still be called, with nullopt; skipping the call would
  // leave the earlier token in the client.
  store("de-DE", std::nullopt);
  tarvo::apply_language(l10n, setter);
  ASSERT_EQ(tokens_seen.size(), 2u);
  EXPECT_EQ(tokens_seen[0], std::optional<std::string>("acc"));
  EXPECT_EQ(tokens_seen[1], std::nullopt);
  EXPECT_FALSE(guard_held);

  // The real client: a language that is no header value fails the rebuild, which is
  // ignored (and set_token would panic under a data guard).
  store(std::string("de\x01"
                    "DE"),
        tarvo::client::TokenPair{"acc", "ref"});
  tarvo::apply_language(l10n);
  // The literal is split because a \x escape takes in all the hex digits that follow, and D and E
  // are hex digits.
  EXPECT_EQ(tarvo::data::get_data()->language, std::optional<std::string>("de\x01"
                                                                          "DE"));
}

}  // namespace
