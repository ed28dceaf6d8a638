// The favourites page's readers and rules: typed chart ids, import codes and links, which
// charts may go to the service, ownership, the menus' options, the request bodies and the
// like cache's lifetime.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/client/collection_sync.h"
#include "fixture.h"
#include "support/json/write.h"

namespace {

using namespace fav_test;
namespace fav = tarvo::page::favorites;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// Initialised at namespace scope, so the registration runs during static initialisation, before
// any test body. The pointer only holds the call's result; no test here reads it.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

// Separators collapse, so "1, 2,, 3 4" gives four ids and no empty piece. Order and duplicates
// survive, and blank text is an empty list rather than an error. One bad piece fails the whole
// list: "1,2a" does not yield 1.
TEST(FavoritesRules, ChartIdListsSplitAtCommasAndSpaces) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::int32_t>> ids;  // none: an error
  };
  const std::vector<Case> cases{
      {"1, 2,, 3 4", std::vector<std::int32_t>{1, 2, 3, 4}},
      {"5,9", std::vector<std::int32_t>{5, 9}},
      {"  12 7 12 ", std::vector<std::int32_t>{12, 7, 12}},
      {"-3,+4", std::vector<std::int32_t>{-3, 4}},
      {"", std::vector<std::int32_t>{}},
      {"   ", std::vector<std::int32_t>{}},
      {"1,2a", std::nullopt},
      {"1;2", std::nullopt},
      {"2147483648", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = fav::parse_chart_ids(c.text);
    // Once both sides agree on having a value, testing `got` alone is enough to dereference
    // `c.ids` too.
    ASSERT_EQ(got.has_value(), c.ids.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.ids);
    }
  }
}

// A bare number may have blanks around it but nothing else, while a link may sit anywhere in the
// text and needs no scheme. The host must be the site's own.
TEST(FavoritesRules, ImportTextsAreCodesOrLinksOfTheSite) {
  const std::string site = "https://www.tarvo.example";
  struct Case {
    std::string text;
    std::optional<std::int32_t> id;
  };
  // Both number limits are probed: 99999999999 has eleven digits, which the link pattern admits,
  // but does not fit 32 bits, and 2147483648 is one past the largest id. The 100000 sevens must
  // give no id at all, not one cut from their first digits.
  const std::vector<Case> cases{
      {"42", 42},
      {"  42\n", 42},
      {"https://www.tarvo.example/collection/42", 42},
      {"look: www.tarvo.example/collection/42?x=1 and /collection/9", 42},
      {"42a", std::nullopt},
      {"https://other.example/collection/42", std::nullopt},
      // The dots of the host are literal, not "any character".
      {"https://wwwxtarvoxexample/collection/42", std::nullopt},
      {"https://www.tarvo.example/collection/99999999999", std::nullopt},
      {"https://www.tarvo.example/collection/", std::nullopt},
      {"www.tarvo.example/collection/2147483648", std::nullopt},
      {"www.tarvo.example/collection/" + std::string(100000, '7'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fav::read_import_text(c.text, site), c.id);
  }
}

TEST(FavoritesRules, TheLinkPatternEscapesEveryPatternCharacterOfTheHost) {
  // The scheme is dropped while host and path stay, each special character behind a backslash. The
  // closing `(?!\d)` stops a longer run of digits from matching by its first eleven.
  EXPECT_EQ(fav::import_link_pattern("https://a+b.ex(1)[2]{3}^$|?*\\x/path"),
            R"(a\+b\.ex\(1\)\[2\]\{3\}\^\$\|\?\*\\x/path/collection/(\d{1,11})(?!\d))");
  // A host with a "+" matches itself and nothing else.
  EXPECT_EQ(fav::read_import_text("https://a+b.example/collection/5", "https://a+b.example"), 5);
  // Left unescaped, "a+b" would mean one or more "a" and then "b", which "aab" satisfies.
  EXPECT_EQ(fav::read_import_text("https://aab.example/collection/5", "https://a+b.example"), std::nullopt);
  EXPECT_EQ(fav::read_import_text("my-site.example/collection/8", "https://my-site.example"), 8);
}

TEST(FavoritesRules, OwnershipAndTheMenusOptions) {
  // Default-made, so it stands for a collection the service does not know. Such a one is the
  // player's own even when nobody is logged in.
  data::LocalCollection local_only;
  data::LocalCollection mine = FavoritesFixture::online(3, kMe, "m");
  data::LocalCollection theirs = FavoritesFixture::online(4, 99, "t");
  data::LocalCollection no_owner = FavoritesFixture::online(5, 0, "n");
  // An online collection without an owner belongs to nobody, so being logged in is not enough to
  // make it mine.
  no_owner.owner.reset();
  EXPECT_TRUE(fav::is_mine(local_only, std::nullopt));
  EXPECT_TRUE(fav::is_mine(mine, kMe));
  EXPECT_FALSE(fav::is_mine(mine, std::nullopt)) << "logged out";
  EXPECT_FALSE(fav::is_mine(theirs, kMe));
  EXPECT_FALSE(fav::is_mine(no_owner, kMe));

  // The flag says whether the collection is the player's own. ElementsAre also fixes the order in
  // which the options are shown.
  EXPECT_THAT(fav::more_menu_options(local_only, true),
              ElementsAre("set-as-default", "duplicate", "batch-import", "delete"));
  data::LocalCollection default_one = local_only;
  default_one.is_default = true;
  // The default collection can be neither deleted nor made the default again.
  EXPECT_THAT(fav::more_menu_options(default_one, true), ElementsAre("duplicate", "batch-import"));
  EXPECT_THAT(fav::more_menu_options(theirs, false), ElementsAre("duplicate", "delete"));

  EXPECT_THAT(fav::cloud_menu_options(local_only, true), ElementsAre("upload-to-cloud"));
  EXPECT_THAT(fav::cloud_menu_options(mine, true),
              ElementsAre("sync-to-cloud", "sync-from-cloud", "make-public", "delete-from-cloud"));
  // The visibility option names the change on offer, not the present state: a public collection
  // offers "make-private".
  mine.is_public = true;
  EXPECT_THAT(fav::cloud_menu_options(mine, true),
              ElementsAre("sync-to-cloud", "sync-from-cloud", "make-private", "delete-from-cloud"));
  EXPECT_THAT(fav::cloud_menu_options(theirs, false), ElementsAre("sync-from-cloud"));
}

TEST(FavoritesRules, BodiesAreCompactAndInKeyOrder) {
  // The bodies are compared as whole strings, so a reordered key or an added blank fails. A patch
  // writes just the field it was made for.
  EXPECT_EQ(tarvo::client::write_collection_patch(tarvo::client::CollectionPatch::cover(56)),
            R"({"cover":56})");
  EXPECT_EQ(tarvo::client::write_collection_patch(tarvo::client::CollectionPatch::visibility(true)),
            R"({"public":true})");
  data::LocalCollection c = FavoritesFixture::online(3, kMe, "N \"q\"", {online_ref(5), online_ref(9)});
  c.description = "d";
  // The flag decides the "updated" value: false sends the time stored in the collection, true
  // sends null. The key itself is written in both cases.
  auto timed = fav::update_body(c, false);
  ASSERT_TRUE(timed);
  EXPECT_EQ(
      support::json::write(*timed).value(),
      R"({"name":"N \"q\"","description":"d","charts":[5,9],"public":false,"updated":"2024-05-01T12:00:00Z"})");
  auto forced = fav::update_body(c, true);
  ASSERT_TRUE(forced);
  EXPECT_EQ(support::json::write(*forced).value(),
            R"({"name":"N \"q\"","description":"d","charts":[5,9],"public":false,"updated":null})");
  // With no stored time the value is null even when the flag is false.
  c.remote_updated.reset();
  EXPECT_THAT(support::json::write(*fav::update_body(c, false)).value(), HasSubstr(R"("updated":null)"));
  // The body for creating a collection has no "updated" key at all.
  EXPECT_EQ(support::json::write(data::CollectionCreateBody{"a", "", {1}, false}).value(),
            R"({"name":"a","description":"","charts":[1],"public":false})");
}

// An empty subclass, because GoogleTest does not allow TEST and TEST_F in one suite; it keeps the
// fixture's members under a suite name of its own.
class FavoritesChartRules : public FavoritesFixture {};

TEST_F(FavoritesChartRules, OnlyOnlineChartsGoToTheService) {
  {
    // The inner block ends the life of `d` before the rules below are called. The names set here
    // are what the dialog's message shows for these paths.
    auto d = data::get_data_mut();
    data::LocalChart a, b;
    a.local_path = "custom/a";
    a.info.name = "Alpha";
    b.local_path = "download/abc";
    b.info.name = "Beta";
    d->charts = {a, b};
  }
  const data::LocalCollection all_online = local("x", {online_ref(3), online_ref(1)});
  // The ids keep the collection's order, 3 before 1, and are not sorted.
  EXPECT_EQ(fav::collect_online_chart_ids(all_online, false), (std::vector<std::int32_t>{3, 1}));
  EXPECT_FALSE(h_.dialog());

  // "download/" with letters, with an overflowing number, or alone is a local chart.
  const data::LocalCollection mixed = local("x", {online_ref(3),
                                                  {"custom/a", {}},
                                                  {"download/abc", {}},
                                                  {"download/99999999999", {}},
                                                  {"download/", {}}});
  // With true, local charts are dropped and the rest is returned, here the single id 3.
  EXPECT_EQ(fav::collect_online_chart_ids(mixed, true), (std::vector<std::int32_t>{3}));
  EXPECT_FALSE(h_.dialog()) << "skipping local charts shows nothing";
  // With false, one local chart is enough to refuse the whole list, and the player is told why.
  EXPECT_EQ(fav::collect_online_chart_ids(mixed, false), std::nullopt);
  ASSERT_TRUE(h_.dialog());
  // Four refs are local but two names appear: "download/99999999999" and "download/" match no
  // chart in the data, so they have no name to show.
  EXPECT_EQ((*h_.dialog())->message,
            "Only online charts can be added to online favorites. Local charts: Alpha, Beta");
}

// The return value says whether a usable answer is stored, and the like itself comes back through
// `liked`. That keeps "not liked" apart from "not known".
TEST_F(FavoritesChartRules, LikesAreTrustedForThreeMinutes) {
  bool liked = false;
  EXPECT_FALSE(fav::like_cache_get(3, liked));
  fav::like_cache_put(3, true);
  // The limit is inclusive: an entry exactly 180 s old still counts, and the single nanosecond
  // added below makes it stale.
  now_.seconds += 180;
  EXPECT_TRUE(fav::like_cache_get(3, liked));
  EXPECT_TRUE(liked);
  now_.nanos = 1;
  EXPECT_FALSE(fav::like_cache_get(3, liked)) << "stale past 180 s";
  // The clock is now one nanosecond past the put, an age at which the entry would be fresh. A miss
  // here can only mean that the stale read erased it.
  now_.seconds -= 180;
  EXPECT_FALSE(fav::like_cache_get(3, liked)) << "a stale entry was removed";
}

}  // namespace
