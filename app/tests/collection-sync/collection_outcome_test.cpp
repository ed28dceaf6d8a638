// What the player is told when a change of a favourites collection made none.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/collection_sync_outcome.h"
#include "support/error.h"
#include "ui/dialog.h"

namespace {

using tarvo::take_collection_change;
namespace client = tarvo::client;

class CollectionOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::clear_shown_dialog(); }
  void TearDown() override { ui::clear_shown_dialog(); }

  // The message of the dialog on show, or none.
  static std::optional<std::string> shown_message() {
    std::optional<std::string> m;
    ui::with_shown_dialog([&](ui::Dialog& d) { m = d.message; });
    return m;
  }
};

TEST_F(CollectionOutcomeTest, ARefusalNamesTheLocalChartsInOneDialog) {
  const std::string prefix = "Only online charts can be added to online favorites. Local charts: ";
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string listed;
  } cases[] = {
      {"one name", {"My Chart"}, "My Chart"},
      {"names in the order given", {"Second", "My Chart"}, "Second, My Chart"},
      {"no readable names: the empty text", {}, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ui::clear_shown_dialog();
    EXPECT_FALSE(take_collection_change(client::LocalChartsRefused{k.names}));
    EXPECT_EQ(shown_message(), prefix + k.listed);
  }
}

TEST_F(CollectionOutcomeTest, AFailedSaveShowsItsError) {
  EXPECT_FALSE(take_collection_change(support::Error("collection file cannot be replaced")));
  const auto shown = shown_message();
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->find("collection file cannot be replaced"), std::string::npos) << *shown;
}

// No change and a change are the player's to see elsewhere (a toast, the list): no dialog.
TEST_F(CollectionOutcomeTest, AChangeIsHandedBackAndNothingIsShown) {
  EXPECT_FALSE(take_collection_change(std::monostate{}));
  EXPECT_FALSE(shown_message());

  auto change = take_collection_change(client::CollectionChanged{std::nullopt, true});
  ASSERT_TRUE(change);
  EXPECT_TRUE(change->add);
  EXPECT_FALSE(change->job);
  EXPECT_FALSE(shown_message());
}

}  // namespace
