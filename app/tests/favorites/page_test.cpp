// The favourites page: its cards and selection, the busy state, the info panel, and each
// flow of its menus against the fake service.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "service/data/dirty.h"
#include "app/page/library/filter.h"
#include "fixture.h"

namespace {

using namespace fav_test;
namespace fav = tarvo::page::favorites;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Initialised before main runs, so the null audio is registered by the time the first page is
// built.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

bool popped(tarvo::page::NextPage next) { return std::holds_alternative<tarvo::page::next_page::Pop>(next); }

class FavoritesPageTest : public FavoritesFixture {};

// The index handed to the library counts collections, not cards: card 2 is collection 1, because
// card 0 is show-all.
TEST_F(FavoritesPageTest, ASecondTapOnACardReturnsToTheLibraryFiltered) {
  add(local("A"));
  add(local("B"));
  auto& page = open();
  EXPECT_EQ(page.label().text(), "Favorites");
  EXPECT_FALSE(page.on_back_pressed(h_.state()));
  ASSERT_EQ(page.folders.size(), 3u);
  EXPECT_EQ(page.folders[0].title, "Show all charts");
  EXPECT_FALSE(page.folders[0].index);
  EXPECT_EQ(page.folders[2].title, "B");
  draw();

  ASSERT_TRUE(tap(page.folders[2].button));
  EXPECT_EQ(page.selected, 1u);
  EXPECT_FALSE(popped(page.next_page())) << "the first tap only selects";
  EXPECT_FALSE(shown_collection(page));
  draw();
  ASSERT_TRUE(tap(page.folders[2].button));
  EXPECT_TRUE(popped(page.next_page()));
  EXPECT_EQ(shown_collection(page), std::optional<std::optional<std::size_t>>(1u));

  // The show-all card clears the selection first, and a second tap returns unfiltered.
  ASSERT_TRUE(tap(page.folders[0].button));
  EXPECT_FALSE(page.selected);
  EXPECT_FALSE(popped(page.next_page()));
  draw();
  ASSERT_TRUE(tap(page.folders[0].button));
  EXPECT_TRUE(popped(page.next_page()));
  // The outer optional is filled and the inner one empty: the library is told to drop its filter,
  // which differs from being told nothing.
  EXPECT_EQ(shown_collection(page), std::optional<std::optional<std::size_t>>(std::optional<std::size_t>()));
  EXPECT_FALSE(tap_at({-0.99f, 0.9f})) << "a touch on no card is not taken";
}

// Eight collections and the show-all card make nine. The scroll limit and the place of the last
// card both have to agree with three rows.
TEST_F(FavoritesPageTest, NineCardsMakeThreeRows) {
  for (int i = 0; i < 8; ++i) add(local(fmt::format("C{}", i)));
  auto& page = open();
  ASSERT_EQ(page.folders.size(), 9u);
  draw();
  draw();
  const float extent = page.folder_scroll.size.y;
  // 1.119 is three rows of 0.333 plus 0.12. With a view 1.0 high, 0.119 is left to scroll; a view
  // taller than the content gives 0, not a negative limit.
  EXPECT_NEAR(page.folder_scroll.y_scroller.limit, std::max(0.0f, 1.119f - extent), 1e-4f);
  ASSERT_TRUE(page.folders[8].button.quad);
  // Card 8 lies in the third row, two steps of 0.333 below card 0.
  EXPECT_NEAR((*page.folders[8].button.quad)[0].y - (*page.folders[0].button.quad)[0].y, 2 * 0.333f, 1e-4f);
}

TEST_F(FavoritesPageTest, ARunningJobTakesEveryTouchButTheLikeStatusDoesNot) {
  add(local("A", {online_ref(1)}));
  add(online(3, kMe, "B"));
  auto& page = open(0u);
  // Shared with the route's handler, which the fixture's service keeps after this body's variables
  // are gone.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("POST", "/tarvo-api/collection", [gate](const tt::RecordedRequest&) {
    // Holds the answer back, so the job is still running while the test taps.
    gate->hold();
    return tt::FakeAnswer{500, R"({"error":"down"})"};
  });
  draw();
  cloud("upload-to-cloud");
  ASSERT_TRUE(page.upload_task);
  // The request has reached the service, so the taps below meet a job that is truly under way.
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  // The touch is reported as taken although it does nothing, so nothing else reacts to it either.
  EXPECT_TRUE(tap(page.folders[2].button));
  EXPECT_EQ(page.selected, 0u) << "the selection does not move under a job";
  gate->release();
  settle();
  // The text comes from the error field of the service's 500 answer.
  EXPECT_THAT(dialog_text(), HasSubstr("down"));
  ui::clear_shown_dialog();
  EXPECT_EQ(at(0).id, std::nullopt) << "nothing local changes";

  auto like_gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/collection/3/like", [like_gate](const tt::RecordedRequest&) {
    like_gate->hold();
    return tt::FakeAnswer{200, R"({"like":true})"};
  });
  // Selecting a collection that is on the service starts the request for its like state, which the
  // gate now holds.
  ASSERT_TRUE(tap(page.folders[2].button));
  ASSERT_TRUE(page.like_status_task);
  EXPECT_FALSE(page.busy());
  draw();
  EXPECT_FALSE(page.like_btn.quad) << "no heart to tap while the state loads";
  ASSERT_TRUE(tap(page.folders[1].button));
  EXPECT_EQ(page.selected, 0u) << "the like status does not block";
  // Lets the held handler finish; it must not stay blocked when the fixture takes the service
  // down.
  like_gate->release();
  settle();
}

// info_time carries the panel's whole state: the raw time at which it began to open, a negative
// value while it closes, and infinity once it is shut.
TEST_F(FavoritesPageTest, TheInfoPanelOpensAndATouchLeftOfItClosesIt) {
  add(online(3, 99, "Theirs"));
  auto& page = open(0u);
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
  settle();
  // At 0 the sign could not tell opening from closing.
  h_.advance(1);  // the raw clock of a running game is past 0
  draw();
  ASSERT_TRUE(tap(page.info_btn));
  EXPECT_EQ(page.info_time, h_.clock.rt);
  EXPECT_FALSE(tap_at({0.1f, 0})) << "not while it opens";
  // Long enough for the opening to end; from here the panel's buttons react, and so does a touch
  // left of it.
  h_.advance(0.33f);
  draw();
  EXPECT_FALSE(tap_at({0.5f, -0.9f})) << "inside the panel on nothing";

  // The web page and the owner's profile.
  ASSERT_TRUE(tap(page.open_web_btn));
  EXPECT_THAT(h_.opened_urls(), ElementsAre(tarvo::client::service_config()->web_base_url + "/collection/3"));
  ASSERT_TRUE(tap(page.owner_btn));
  EXPECT_THAT(*destinations_.opened, ElementsAre("profile 99"));
  // The scene change is delayed: nothing directly after the tap, a push once 0.36 has passed.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(page.next_scene(h_.state())));
  h_.advance(0.36f);
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(page.next_scene(h_.state())));

  ASSERT_TRUE(tap_at({0.1f, 0}));
  // Negative means closing has begun. One update later the value is still finite, and only after
  // another 0.33 does it become infinite.
  EXPECT_LT(page.info_time, 0);
  update();
  EXPECT_TRUE(std::isfinite(page.info_time));
  h_.advance(0.33f);
  update();
  EXPECT_TRUE(std::isinf(page.info_time));
}

// The first half checks what the menus offer for an owner other than kMe, the second what happens
// when a write is started without them.
TEST_F(FavoritesPageTest, AnotherPlayersCollectionOffersLittleAndTheServiceRefusesTheRest) {
  add(online(4, 99, "Theirs", {online_ref(1)}));
  auto& page = open(0u);
  api_.route("GET", "/tarvo-api/collection/4/like", {200, R"({"like":false})"});
  // Each kind of write to this collection is refused, so every case below ends in the same error.
  for (const char* method : {"PUT", "PATCH", "DELETE"})
    api_.route(method, "/tarvo-api/collection/4", {403, R"({"error":"not the owner"})"});
  settle();
  draw();
  EXPECT_FALSE(page.edit_btn.quad) << "no edit icon";
  EXPECT_NEAR((*page.more_btn.quad)[0].x - (*page.cloud_btn.quad)[0].x, 0.11f, 1e-4f)
      << "the cloud icon takes the edit icon's place";
  // Set-as-default and batch-import are offered for an own collection but are missing here.
  EXPECT_THAT(options_of(page.more_btn, page.more_popup, page.more_options),
              ElementsAre("duplicate", "delete"));
  EXPECT_THAT(options_of(page.cloud_btn, page.cloud_popup, page.cloud_options),
              ElementsAre("sync-from-cloud"));
  // A tap where the edit icon was drawn for an own collection opens the cloud menu.
  draw();
  // Gives the undrawn edit button the cloud button's place, as a position left from an earlier
  // drawing would. The touch has to go by what this collection offers, not by the first button
  // whose place matches.
  page.edit_btn.quad = page.cloud_btn.quad;
  EXPECT_TRUE(tap(page.cloud_btn));
  EXPECT_FALSE(page.edit_menu_requested);
  EXPECT_TRUE(page.cloud_menu_requested);
  draw();
  // An open menu would get in the way of the steps that follow.
  page.cloud_popup.close(h_.clock.t);

  // Ownership lives on the service: a write that gets there anyway is refused and shown.
  struct Case {
    const char* what;
    std::function<void()> start;
  };
  // Each case enters behind its menu: by calling the method, by setting the picked cover, or by
  // raising the flag that a confirmed question sets.
  const std::vector<Case> cases{
      {"PUT", [&] { page.sync_to_cloud(); }},
      {"PATCH", [&] { page.picked_cover = fav::PickedChart(56); }},
      {"DELETE", [&] { page.cloud_delete_confirmed->store(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.start();
    // The updates in here pick up the cover and the flag and send their requests.
    settle();
    EXPECT_THAT(dialog_text(), HasSubstr("not the owner"));
    ui::clear_shown_dialog();
    // The latest request is compared, so a refusal left over from the case before can't pass for
    // this one.
    EXPECT_EQ(api_.requests_to("/tarvo-api/collection/4").back().method, c.what);
  }
  // Compares the whole collection, so a cover, name or id changed ahead of the refusal would show.
  EXPECT_EQ(at(0), online(4, 99, "Theirs", {online_ref(1)})) << "nothing local changed";
}

TEST_F(FavoritesPageTest, ImportsByCodeAndByLink) {
  add(online(3, kMe, "Mine"));
  auto& page = open();
  api_.route("GET", "/tarvo-api/collection/42", {200, collection_json(42, 99, "Shared", {5, 6})});
  api_.route("GET", "/tarvo-api/collection/43", {200, collection_json(43, 98, "Linked", {})});

  // The spaces around the code are dropped before it is read.
  input(fav::kImportInput, " 42 ");
  settle();
  ASSERT_EQ(data::get_data()->collection_uuids.size(), 2u);
  const data::LocalCollection got = at(1);
  EXPECT_EQ(got.id, 42);
  EXPECT_EQ(got.owner, 99);
  EXPECT_EQ(got.name, "Shared");
  EXPECT_THAT(got.charts, testing::SizeIs(2));
  // The service's chart 5 becomes a reference by download path, the same form that online_ref
  // builds.
  EXPECT_EQ(got.charts[0].path, "download/5");
  // The record's own "updated" is kept, as later syncs compare against it.
  EXPECT_EQ(got.remote_updated, support::UtcTime::from_civil(2024, 5, 1, 12));
  EXPECT_FALSE(got.is_default);
  EXPECT_THAT(toasts(), Contains("Imported"));
  EXPECT_EQ(page.folders.size(), 3u) << "rebuilt";

  const std::string site = tarvo::client::service_config()->web_base_url;
  const auto asked = api_.requests().size();
  // The code just imported, a link to the same collection, and the player's own collection 3,
  // which was there from the start.
  for (const std::string& again : {std::string("42"), site + "/collection/42", std::string("3")}) {
    input(fav::kImportInput, again);
    EXPECT_FALSE(page.import_task) << again;
  }
  EXPECT_EQ(api_.requests().size(), asked) << "nothing asked for a collection already here";
  EXPECT_THAT(toasts(), Contains("Already imported"));

  // The link is found inside other text.
  input(fav::kImportInput, "see " + site + "/collection/43 please");
  settle();
  EXPECT_EQ(at(2).name, "Linked");
  // A code with a letter behind it is refused as a whole and not read as 43.
  input(fav::kImportInput, "43x");
  EXPECT_THAT(toasts(), Contains("Invalid import code"));
}

// The answer's id and owner turn the local collection into one bound to the service; from then on
// syncs and likes go to that id.
TEST_F(FavoritesPageTest, UploadSendsTheOnlineChartsAndBindsTheCollection) {
  add(local("Up", {online_ref(5), online_ref(9)}, true));
  auto& page = open(0u);
  api_.route("POST", "/tarvo-api/collection", {200, collection_json(50, kMe, "Up", {5, 9})});
  settle();
  draw();
  EXPECT_FALSE(page.like_btn.quad) << "a local collection has no heart";
  cloud("upload-to-cloud");
  settle();
  // An exact list, so a second request of another kind would fail it too.
  EXPECT_THAT(calls(), ElementsAre("POST /tarvo-api/collection"));
  // The ids are read back out of the download paths: "download/5" is sent as 5.
  EXPECT_EQ(api_.requests_to("/tarvo-api/collection")[0].body,
            R"({"name":"Up","description":"","charts":[5,9],"public":false})");
  const data::LocalCollection got = at(0);
  EXPECT_EQ(got.id, 50);
  EXPECT_EQ(got.owner, kMe);
  // The service's record has no such mark, so the binding has to carry the local one over.
  EXPECT_TRUE(got.is_default) << "the default mark stays";
  EXPECT_THAT(toasts(), Contains("Uploaded"));

  // A local chart stops an upload before anything is sent.
  add(local("Mixed", {online_ref(5), {"custom/x", {}}}));
  select(1);
  cloud("upload-to-cloud");
  EXPECT_FALSE(page.upload_task);
  EXPECT_THAT(dialog_text(), HasSubstr("Only online charts"));
  // Still the one request from the first half.
  EXPECT_EQ(api_.requests_to("/tarvo-api/collection").size(), 1u);
}

// Both refusals carry status 412 but different bodies, one plain text and one JSON. The question
// must appear for either, so it can't depend on the body's form.
TEST_F(FavoritesPageTest, ASyncRefusedAsOutdatedIsSentAgainWithForceOnConfirm) {
  struct Case {
    const char* name;
    tt::FakeAnswer refusal;
  };
  for (const Case& c : {Case{"text", {412, "Precondition Failed", "text/plain"}},
                        Case{"json", {412, R"({"error":"outdated"})"}}}) {
    SCOPED_TRACE(c.name);
    // Puts the collection of each case at index 0 again; the requests recorded by the fake service
    // remain.
    data::get_data_mut()->collection_uuids.clear();
    add(online(3, kMe, "S", {online_ref(5)}));
    open(0u);
    api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
    int puts = 0;
    api_.route("PUT", "/tarvo-api/collection/3", [&](const tt::RecordedRequest&) {
      // Refuses the first write and accepts the second, answering with a later time.
      return ++puts == 1 ? c.refusal
                         : tt::FakeAnswer{200, collection_json(3, kMe, "S", {5}, "2024-06-01T00:00:00Z")};
    });
    settle();
    // Requests of the first case are still recorded, so the second case counts from here.
    const std::size_t earlier = api_.requests_to("/tarvo-api/collection/3").size();
    cloud("sync-to-cloud");
    settle();
    EXPECT_EQ(dialog_text(),
              "Sync to cloud | Cloud data is updated by other devices since last sync, sync anyway? "
              "(Overwrite cloud data)");
    confirm();
    update();
    settle();
    auto sent = api_.requests_to("/tarvo-api/collection/3");
    ASSERT_EQ(sent.size(), earlier + 2);
    EXPECT_EQ(sent[earlier].method, "PUT");
    // The first write names the service time known from the last sync, which lets the service
    // notice a newer version.
    EXPECT_THAT(sent[earlier].body, HasSubstr(R"("updated":"2024-05-01T12:00:00Z")"));
    // Null in place of the time is what makes the second write go through regardless of the
    // version there.
    EXPECT_THAT(sent[earlier + 1].body, HasSubstr(R"("updated":null)"));
    // The accepted answer's time replaces the old one; the next sync would otherwise be refused as
    // outdated again.
    EXPECT_EQ(at(0).remote_updated, support::UtcTime::from_civil(2024, 6, 1));
    EXPECT_THAT(toasts(), Contains("Sync complete"));
  }
  // A sync writes to the existing id and never creates a second collection.
  EXPECT_TRUE(api_.requests_to("/tarvo-api/collection").empty());
}

TEST_F(FavoritesPageTest, SyncFromTheCloudAsksUnlessNothingDiffers) {
  add(online(3, kMe, "S", {online_ref(5)}));
  auto& page = open(0u);
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
  settle();
  struct Case {
    const char* name;
    std::string answer;
    bool asks;
  };
  // The cases run in order on one collection, each starting from what the one before left: {5},
  // then {5}, then {5, 6}.
  const std::vector<Case> cases{
      {"same time, same charts", collection_json(3, kMe, "S", {5}), false},
      // Charts added here but never sent would be lost without a question.
      {"same time, other charts", collection_json(3, kMe, "S2", {5, 6}), true},
      {"newer", collection_json(3, kMe, "S3", {6}, "2024-06-01T00:00:00Z"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api_.route("GET", "/tarvo-api/collection/3", {200, c.answer});
    const data::LocalCollection before = at(0);
    cloud("sync-from-cloud");
    settle();
    // A fetched version that differs waits in pending_remote until the question is answered.
    EXPECT_EQ(at(0), before) << "nothing written before the player agrees";
    if (!c.asks) {
      EXPECT_FALSE(h_.dialog());
      EXPECT_THAT(toasts(), Contains("Already up to date"));
      // With nothing to ask, the fetched version must not stay behind, where a later confirmation
      // could apply it.
      EXPECT_FALSE(page.pending_remote);
      continue;
    }
    EXPECT_EQ(dialog_text(), "Sync from cloud | Syncing may overwrite data. Continue?");
    confirm();
    update();
    EXPECT_FALSE(page.pending_remote);
    EXPECT_EQ(at(0).name, c.name == std::string("newer") ? "S3" : "S2");
  }
  // The charts are replaced, not merged: {5, 6} overwritten by {6} leaves one.
  EXPECT_EQ(at(0).charts.size(), 1u);
  EXPECT_EQ(at(0).remote_updated, support::UtcTime::from_civil(2024, 6, 1));
}

TEST_F(FavoritesPageTest, DeleteFromTheCloudKeepsTheChartsAndOffersTheUpload) {
  add(online(3, kMe, "S", {online_ref(5)}));
  auto& page = open(0u);
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
  // Status 204 comes without a body, and the page has to take it as success without parsing a
  // record.
  api_.route("DELETE", "/tarvo-api/collection/3", {204, ""});
  settle();
  cloud("delete-from-cloud");
  EXPECT_EQ(dialog_text(), "Delete from cloud | Delete this folder from cloud?");
  // The question alone starts nothing; the request waits for the confirmation.
  EXPECT_FALSE(page.cloud_delete_task);
  confirm();
  update();
  settle();
  EXPECT_THAT(calls(), Contains("DELETE /tarvo-api/collection/3"));
  // Without an id the collection is a local one again, which is why its cloud menu then offers
  // only the upload.
  EXPECT_EQ(at(0).id, std::nullopt);
  EXPECT_EQ(at(0).charts.size(), 1u);
  EXPECT_THAT(toasts(), Contains("Folder deleted"));
  EXPECT_THAT(options_of(page.cloud_btn, page.cloud_popup, page.cloud_options),
              ElementsAre("upload-to-cloud"));
}

TEST_F(FavoritesPageTest, ALikeIsRememberedForThreeMinutes) {
  add(online(3, kMe, "S"));
  // A second collection to move the selection to: choosing collection 3 again is what makes the
  // page look at its like state.
  add(local("L"));
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
  api_.route("POST", "/tarvo-api/collection/3/like", {200, "{}"});
  auto& page = open(0u);
  ASSERT_TRUE(page.enter(h_.state()));
  settle();
  EXPECT_FALSE(page.liked);
  draw();
  ASSERT_TRUE(tap(page.like_btn));
  settle();
  EXPECT_TRUE(page.liked);
  // The wanted state is sent, not a toggle, so repeating the request would change nothing.
  EXPECT_EQ(api_.requests_to("/tarvo-api/collection/3/like").back().body, R"({"like":true})");
  const auto like_calls = [&] {
    std::size_t n = 0;
    // The like itself is posted to the same path, so only the GET requests are counted; the
    // comparison adds 1 or 0.
    for (const auto& r : api_.requests_to("/tarvo-api/collection/3/like")) n += r.method == "GET";
    return n;
  };
  EXPECT_EQ(like_calls(), 1u);

  select(1);
  // Cleared by hand, so the true expected below can only have come from the cache.
  page.liked = false;
  now_.seconds += 179;
  select(0);
  EXPECT_TRUE(page.liked) << "from the cache";
  EXPECT_EQ(like_calls(), 1u);
  // 179 + 2 = 181 seconds since the like, just over the 180 for which it is kept.
  now_.seconds += 2;
  select(1);
  select(0);
  EXPECT_EQ(like_calls(), 2u) << "asked again once stale";
  // The route still answers false, which shows that the value was fetched and not remembered.
  EXPECT_FALSE(page.liked);

  // Offline mode asks nothing.
  data::get_data_mut()->config.offline_mode = true;
  // Makes the cached state stale, so that only offline mode can be the reason no request is sent.
  now_.seconds += 600;
  select(1);
  select(0);
  EXPECT_EQ(like_calls(), 2u);
}

TEST_F(FavoritesPageTest, TheLibrarysWholeCollectionWriteSendsOnePut) {
  add(local("Local"));
  add(online(3, kMe, "S", {online_ref(5), online_ref(8)}));
  api_.route("PUT", "/tarvo-api/collection/3", {200, collection_json(3, kMe, "S", {5, 8})});
  // Assigning to the library's callback type also checks at compile time that the function still
  // fits it.
  const tarvo::page::library::ReplaceCloudCollection write = fav::replace_cloud_collection;
  auto task = write(1, false);
  ASSERT_TRUE(task);
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    // take() gives nothing until the task has finished; then it holds either the answer or an
    // error.
    auto r = task->take();
    if (!r) return false;
    EXPECT_TRUE(*r);
    if (*r) {
      EXPECT_TRUE(std::holds_alternative<tarvo::client::Collection>(**r));
    }
    return true;
  }));
  EXPECT_THAT(calls(), ElementsAre("PUT /tarvo-api/collection/3"));
  // With false as the second argument the body carries the time of the last sync, so the service
  // can still refuse an outdated write.
  EXPECT_EQ(
      api_.requests()[0].body,
      R"({"name":"S","description":"","charts":[5,8],"public":false,"updated":"2024-05-01T12:00:00Z"})");
  // Index 0 is the local collection; no task is returned, so a caller must check before using one.
  EXPECT_FALSE(write(0, false)) << "a collection not on the service is not written";
}

// The page follows changes through a reader of its own and compares them when it is entered.
TEST_F(FavoritesPageTest, AChangeElsewhereShowsOnEnterAndOtherReadersStillSeeIt) {
  add(local("Before", {online_ref(1)}));
  auto& page = open();
  // Created before the change, so it has exactly this one to report.
  auto library_reader = data::change_reader(data::Change::Collections);
  data::LocalCollection changed = at(0);
  changed.name = "After";
  changed.charts.push_back(online_ref(2));
  const support::Uuid uuid = data::get_data()->collection_uuids[0];
  ASSERT_TRUE(data::get_data()->save_collection(uuid, changed));
  data::announce(data::Change::Collections);
  // The announcement alone doesn't rebuild the cards; entering the page does.
  EXPECT_EQ(page.folders[1].title, "Before");
  ASSERT_TRUE(page.enter(h_.state()));
  EXPECT_EQ(page.folders[1].title, "After");
  EXPECT_TRUE(library_reader.take()) << "the page took the change from no one";
}

TEST_F(FavoritesPageTest, AnUnreadableCollectionGivesACardAndItsError) {
  add(local("Fine"));
  const support::Uuid broken = support::Uuid::new_v4();
  {
    auto path = data::collection_path(broken);
    ASSERT_TRUE(path);
    std::ofstream(*path) << "{not json";
    // Only the id is registered, so the collection has to be read from the broken file.
    data::get_data_mut()->collection_uuids.push_back(broken);
  }
  auto& page = open();
  ASSERT_EQ(page.folders.size(), 3u);
  // With no readable name, the id stands in as the title.
  EXPECT_EQ(page.folders[2].title, broken.to_text());
  EXPECT_TRUE(page.folders[2].load_error);
  draw();
  update();
  draw();
  ASSERT_TRUE(tap(page.folders[2].button));
  // The card can still be selected, and selecting it is what brings up the error.
  EXPECT_EQ(page.selected, 1u);
  EXPECT_TRUE(h_.dialog()) << "the load error is shown";
  ui::clear_shown_dialog();
  update();
  draw();
  EXPECT_FALSE(page.more_btn.quad) << "no menu for it";
  // The place near the top right where the menu icon would be; the top edge lies at minus the Ui's
  // aspect.
  EXPECT_FALSE(tap_at({0.93f, -h_.ui().aspect + 0.07f}));
  EXPECT_FALSE(page.more_popup.shown);
}

// From "12 7 12,,4" two ids remain: 7 is already in the collection, the second 12 is a repeat, and
// the gap between the commas is skipped.
TEST_F(FavoritesPageTest, BatchImportDropsRepeatsAndChartsAlreadyThere) {
  add(online(3, kMe, "S", {online_ref(7), {"custom/local", {}}}));
  auto& page = open(0u);
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
  api_.route("GET", "/tarvo-api/chart/multi-get", {200, "[" + chart_json(12) + "," + chart_json(4) + "]"});
  api_.route("PUT", "/tarvo-api/collection/3", {200, collection_json(3, kMe, "S", {7, 12, 4})});
  settle();
  more("batch-import");
  input(fav::kBatchImportInput, "12 7 12,,4");
  settle();
  EXPECT_THAT(calls(), Contains("GET /tarvo-api/chart/multi-get?ids=12,4"));
  // The answer's own order, each as a downloaded chart with its description.
  const data::LocalCollection got = at(0);
  // The two charts that were there, then 12 and 4. The local chart stays although the service's
  // answer to the write doesn't list it.
  ASSERT_EQ(got.charts.size(), 4u);
  EXPECT_EQ(got.charts[2].path, "download/12");
  ASSERT_TRUE(got.charts[2].info);
  EXPECT_EQ(got.charts[2].info->info.name, "Song 12");
  EXPECT_EQ(got.charts[3].path, "download/4");
  EXPECT_THAT(toasts(), Contains("Imported"));

  const auto asked = api_.requests().size();
  // Both charts are in the collection by now, so no id is left to ask for.
  input(fav::kBatchImportInput, "7, 12");
  // One unreadable word refuses the whole input; the valid 1 in front of it is not imported.
  input(fav::kBatchImportInput, "1 x");
  EXPECT_FALSE(page.batch_import_task);
  EXPECT_EQ(api_.requests().size(), asked);
  EXPECT_THAT(toasts(), Contains("Invalid import code"));

  // An empty collection, so 7 is kept this time: charts are compared with the selected collection,
  // not with all of them.
  add(online(5, kMe, "T"));
  api_.route("PUT", "/tarvo-api/collection/5", {200, collection_json(5, kMe, "T", {12, 4})});
  api_.route("GET", "/tarvo-api/collection/5/like", {200, R"({"like":false})"});
  select(1);
  more("batch-import");
  input(fav::kBatchImportInput, "12 7 12");
  settle();
  EXPECT_THAT(calls(), Contains("GET /tarvo-api/chart/multi-get?ids=12,7"));
}

TEST_F(FavoritesPageTest, DeletingMovesTheSelectionAndTheFilter) {
  struct Case {
    std::size_t count, index;
    std::optional<std::size_t> after;
  };
  // Deleting 2 of 5 keeps index 2, now the collection that followed it; deleting the last, 4 of 5,
  // falls back to 3; deleting the only one leaves no selection.
  for (const Case& c : {Case{5, 2, 2}, Case{5, 4, 3}, Case{1, 0, std::nullopt}}) {
    SCOPED_TRACE(fmt::format("{} of {}", c.index, c.count));
    data::get_data_mut()->collection_uuids.clear();
    for (std::size_t i = 0; i < c.count; ++i) add(local(fmt::format("C{}", i)));
    auto& page = open(c.index);
    more("delete");
    EXPECT_EQ(dialog_text(), "Delete Folder | Delete this folder? (Charts will not be removed)");
    confirm();
    update();
    EXPECT_EQ(page.selected, c.after);
    // The library's filter is an index as well, so it must move along or it would show a different
    // collection.
    EXPECT_EQ(shown_collection(page), std::optional<std::optional<std::size_t>>(c.after));
    EXPECT_EQ(data::get_data()->collection_uuids.size(), c.count - 1);
    // One collection fewer, plus the show-all card, comes to the old count.
    EXPECT_EQ(page.folders.size(), c.count);
    EXPECT_THAT(toasts(), Contains("Folder deleted"));
  }
}

TEST_F(FavoritesPageTest, SetAsDefaultMovesTheMark) {
  add(local("A", {}, true));
  add(local("B"));
  add(local("C"));
  auto& page = open(2u);
  more("set-as-default");
  EXPECT_FALSE(at(0).is_default);
  EXPECT_FALSE(at(1).is_default);
  EXPECT_TRUE(at(2).is_default);
  // Neither delete nor set-as-default is offered, so the menu can't remove the default collection.
  EXPECT_THAT(options_of(page.more_btn, page.more_popup, page.more_options),
              ElementsAre("duplicate", "batch-import"))
      << "the default one";
}

TEST_F(FavoritesPageTest, AFailedSaveNeverLeavesTheCollectionsWithoutADefault) {
  add(local("A", {}, true));
  add(local("B"));
  // B's file cannot be replaced: a folder with something in it stands at its path.
  const support::Uuid b = data::get_data()->collection_uuids[1];
  auto path = data::collection_path(b);
  ASSERT_TRUE(path);
  std::filesystem::remove(*path);
  // A file can't replace a folder that isn't empty, so saving B fails while A could still be
  // saved.
  std::filesystem::create_directories(*path / "x");
  auto& page = open(1u);
  // The steps of choose() written out, because its update has to succeed and this one has to fail.
  draw();
  ASSERT_TRUE(tap(page.more_btn));
  draw();
  auto it = std::find(page.more_options.begin(), page.more_options.end(), "set-as-default");
  ASSERT_NE(it, page.more_options.end());
  page.more_popup.selected = std::uint64_t(it - page.more_options.begin());
  page.more_popup.changed = true;
  page.more_popup.close(h_.clock.t);
  EXPECT_FALSE(page.update(h_.state())) << "the failure is the update's error";
  // The new mark has to be saved before the old one is cleared; in the other order, this failure
  // would leave no default at all.
  EXPECT_TRUE(at(0).is_default) << "the old default stays until the new one is saved";
  EXPECT_FALSE(at(1).is_default);
  std::filesystem::remove_all(*path);
}

// Each text reaches the page under its input's name, and that name alone decides which action it
// feeds.
TEST_F(FavoritesPageTest, NamesDescriptionsCopiesAndNewFolders) {
  add(local("A", {online_ref(1)}));
  auto& page = open(0u);
  // Spaces alone count as empty, since the text is trimmed before it is checked.
  for (const std::string& blank : {std::string(""), std::string("  ")}) {
    input(fav::kCreateInput, blank);
    input(fav::kRenameInput, blank);
  }
  EXPECT_EQ(data::get_data()->collection_uuids.size(), 1u);
  EXPECT_EQ(at(0).name, "A");
  EXPECT_THAT(toasts(), Contains("Name cannot be empty"));

  input(fav::kCreateInput, " New ");
  ASSERT_EQ(data::get_data()->collection_uuids.size(), 2u);
  EXPECT_EQ(at(1), local("New"));
  // Creating a folder adds it at the end and leaves the selection where it was.
  EXPECT_EQ(page.selected, 0u);
  input(fav::kRenameInput, " Renamed ");
  // Unlike a name, a description may be blank.
  input(fav::kDescriptionInput, "  ");
  EXPECT_EQ(at(0).name, "Renamed");
  EXPECT_EQ(at(0).description, "");
  EXPECT_EQ(page.folders[1].title, "Renamed");

  data::LocalCollection bound = online(3, 99, "X", {online_ref(1)});
  bound.is_public = true;
  bound.is_default = true;
  add(bound);
  select(2);
  more("duplicate");
  // A duplicate is a local collection: it loses the id, the sync time, and the public and default
  // marks, but keeps the name, the charts and the owner 99.
  data::LocalCollection copy = bound;
  copy.id.reset();
  copy.remote_updated.reset();
  copy.is_public = false;
  copy.is_default = false;
  EXPECT_EQ(at(3), copy);

  input("someone_else", "text");
  // Text for an unknown input is taken off the queue, so it can't hold up later ones.
  EXPECT_FALSE(ui::take_input()) << "dropped";
  EXPECT_TRUE(api_.requests_to("/tarvo-api/collection").empty());
}

TEST_F(FavoritesPageTest, APickedCoverBecomesTheCollectionsCover) {
  add(local("L", {online_ref(56)}));
  add(online(3, kMe, "O", {online_ref(56)}));
  {
    data::LocalChart chart;
    chart.local_path = "custom/pic";
    chart.info.name = "Pic";
    // Gives the local chart a name, which the refusal further down shows in place of its path.
    data::get_data_mut()->charts = {chart};
  }
  api_.route("GET", "/tarvo-api/chart/56", {200, chart_json(56)});
  api_.route("PATCH", "/tarvo-api/collection/3", {200, collection_json(3, kMe, "O", {56})});
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});

  // The pick is handed over when the page is built and applied by its first update. A local
  // collection keeps a local chart's path as its cover.
  open(0u, fav::PickedChart(std::string("custom/pic")));
  update();
  EXPECT_EQ(at(0).cover, data::CollectionCover(data::CoverChart{"custom/pic"}));
  open(0u, fav::PickedChart(56));
  settle();
  // For a chart picked by id, the page fetches the record and stores the address of its picture.
  EXPECT_EQ(at(0).cover, data::CollectionCover(data::CoverUrl{"https://s/i.png"}));
  open(1u, fav::PickedChart(56));
  settle();
  // A collection on the service sends only the chart's id, and the service sets the cover.
  EXPECT_EQ(api_.requests_to("/tarvo-api/collection/3").back().body, R"({"cover":56})");
  open(1u, fav::PickedChart(std::string("custom/pic")));
  update();
  // A local chart has no id to send, so it is refused by name before any request.
  EXPECT_THAT(dialog_text(), HasSubstr("Local charts: Pic"));
  ui::clear_shown_dialog();

  // Set cover hands the player to the library in pick mode; an empty one says why not.
  auto& page = open(0u);
  edit("set-cover");
  // The flag is shared with the library, which is opened on this same collection so that the
  // player picks from its charts.
  EXPECT_TRUE(tarvo::charts_view::pick_mode);
  EXPECT_TRUE(popped(page.next_page()));
  EXPECT_EQ(shown_collection(page), std::optional<std::optional<std::size_t>>(0u));
  add(local("Empty"));
  auto& empty = open(2u);
  edit("set-cover");
  EXPECT_THAT(toasts(), Contains("No charts in this folder, cannot set cover"));
  EXPECT_FALSE(popped(empty.next_page()));

  // A chart picked while no collection is selected is dropped.
  open(std::nullopt, fav::PickedChart(56));
  // Counted before the first update, which would otherwise look up chart 56.
  const auto asked = api_.requests().size();
  update();
  // The flag raised by the set-cover choice above is down again, so the library no longer opens
  // for picking.
  EXPECT_FALSE(tarvo::charts_view::pick_mode);
  EXPECT_EQ(api_.requests().size(), asked);
}

TEST_F(FavoritesPageTest, VisibilityFollowsTheServicesAnswer) {
  add(online(3, kMe, "O"));
  auto& page = open(0u);
  api_.route("GET", "/tarvo-api/collection/3/like", {200, R"({"like":false})"});
  api_.route("PATCH", "/tarvo-api/collection/3",
             {200, collection_json(3, kMe, "O", {}, "2024-05-01T12:00:00Z", true)});
  settle();
  cloud("make-public");
  settle();
  // Only the changed field is sent; name, charts and cover are left out.
  EXPECT_EQ(api_.requests_to("/tarvo-api/collection/3").back().body, R"({"public":true})");
  EXPECT_TRUE(at(0).is_public);
  // The menu is built from the stored state, so it now offers the opposite step.
  EXPECT_THAT(options_of(page.cloud_btn, page.cloud_popup, page.cloud_options), Contains("make-private"));
}

}  // namespace
