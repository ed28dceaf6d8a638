/*
 * Drives the search page without a window, with a fake HTTP service behind it and recorders in
 * place of the scenes it opens. A test sets the service's answers, feeds a query in as returned
 * input, runs updates until the page's jobs have ended, then draws and taps. Drawing has to come
 * before tapping, because a tap is aimed at the quad a button got when it was rendered. Time moves
 * only when a test advances the harness clock, which is how fades and the delayed scene hand-out
 * are checked. The global chart list outlives a test, so the fixture clears it.
 */
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/testing/stub_scene.h"
#include "service/data/data.h"
#include "app/page/search.h"
#include "app/scene/main.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "engine/testing/zip_writer.h"
#include "ui/input.h"
#include "support/testing/workers_held.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::page::search::SearchPage;
using testing::ElementsAre;
using testing::HasSubstr;

// Initialised at namespace scope so that the registration is done before a test body runs.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using StandInScene = tarvo::testing::StubScene;

// Notes what each song scene was opened with: "<chart name> <path>".
struct RecordingOpener final : tarvo::scene::SongSceneOpener {
  // Grows by one entry for each open, so an exact match on it also proves that nothing was opened
  // twice.
  std::vector<std::string> opened;
  std::unique_ptr<play::scene::Scene> open(tarvo::charts_view::ChartEntry entry,
                                           std::optional<std::string> path, engine::config::Mods) override {
    // A chart "Song" with the path "download/10" and no local path gives "Song download/10"; a
    // missing path reads "-", and an entry that has a local path ends in " local".
    opened.push_back(entry.info.name + " " + path.value_or("-") + (entry.local_path ? " local" : ""));
    return std::make_unique<StandInScene>();
  }
};

// The argument comes from next_scene, which hands a scene out once: a call that yields true uses
// the push up, and asking again yields false.
bool pushed(play::scene::NextScene next) { return std::holds_alternative<play::scene::next::Push>(next); }

class SearchTest : public testing::Test {
 protected:
  // The page gets a profile destination and the recording opener, so a tap on a card leaves a note
  // to compare instead of starting a real scene.
  SearchTest() : scope_(api_.service_config()) {
    page_ = std::make_unique<SearchPage>(
        std::make_shared<tarvo::icons::Icons>(),
        tarvo::page::search::SearchDestinations{destinations_.only({"profile"}).profile, opener_, &h_.root});
  }
  ~SearchTest() override { tarvo::data::get_data_mut()->charts.clear(); }

  // Points the record's picture and archive at the fake service, so id 10 downloads from
  // /files/10.zip under its origin. The stock record has to contain the placeholder archive
  // address: if find came back empty-handed, replace would throw.
  std::string chart_json(int id, const std::string& name) {
    std::string json = tt::chart_record_json(id, name, api_.origin() + "/img/" + std::to_string(id) + ".png");
    const std::string file = "https://s/c.zip";
    json.replace(json.find(file), file.size(), api_.origin() + "/files/" + std::to_string(id) + ".zip");
    return json;
  }
  // Both arguments are comma-separated JSON objects without the brackets; an empty string gives an
  // empty result list. The count stays 9 whatever the list holds.
  void answer(const std::string& users, const std::string& charts) {
    api_.route("GET", "/tarvo-api/user", {200, R"({"count":9,"results":[)" + users + "]}"});
    api_.route("GET", "/tarvo-api/chart", {200, R"({"count":9,"results":[)" + charts + "]}"});
  }
  // The workers are held over the update that starts the search: the same update also
  // takes a finished search, and one the service refuses at once could finish in between.
  void search(const std::string& text) {
    // Stands for the user confirming the input dialog: the page picks the text up in its next
    // update, by the request name.
    ui::return_input(tarvo::page::search::kQueryRequest, text);
    {
      support::testing::WorkersHeld held(h_.runtime);
      ASSERT_TRUE(page_->update(h_.state()));
      ASSERT_TRUE(page_->search_task.has_value());
    }
    // Outside the block above, since the held workers must be let go before waiting for the job
    // they are to run.
    settle();
  }
  // Frames until no job runs.
  void settle() {
    // Each poll is one page update, which is what takes a finished job. An import may follow a
    // tap, so both tasks have to be gone.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page_->update(h_.state()));
      return !page_->search_task && !page_->import_task;
    }));
  }
  void draw() {
    auto ui = h_.ui();
    ASSERT_TRUE(page_->render(ui, h_.state()));
  }
  // Aims at the middle of two opposite corners of the button's last drawn quad, so the button must
  // have been drawn. The result is whether the page took the last touch of the tap, which doesn't
  // mean it acted on it: during a fade or a job a touch is taken and ignored.
  bool tap(const ui::ShadowButton& b) {
    const auto& q = *b.inner.quad;
    bool taken = false;
    for (auto& touch : h_.tap({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2})) {
      auto r = page_->touch(touch, h_.state());
      EXPECT_TRUE(r);
      taken = r && *r;
    }
    return taken;
  }
  // Past the fade-in that entering starts.
  void entered() {
    ASSERT_TRUE(page_->enter(h_.state()));
    h_.advance(0.4f);
    draw();
  }
  // Lists the search requests in the order recorded since the test began, leaving out pictures and
  // archives. A test with several searches has to remember the earlier size.
  std::vector<std::string> searched_paths() const {
    std::vector<std::string> out;
    for (const auto& r : api_.requests())
      if (r.path == "/tarvo-api/user" || r.path == "/tarvo-api/chart") out.push_back(r.path + "?" + r.query);
    return out;
  }

  // The order of these members matters: the scope is built from the service's configuration, and
  // the page keeps a pointer to the harness's data root. With the page declared last, it is
  // destroyed first.
  tt::PageHarness h_;
  tt::FakeService api_;
  tt::ServiceScope scope_;
  tt::RecordingDestinations destinations_;
  std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
  std::unique_ptr<SearchPage> page_;
};

TEST_F(SearchTest, PlayersAreAskedForBeforeChartsWithTheTextAsEntered) {
  answer(R"({"id":3,"name":"Ann"})", chart_json(10, "Song"));
  struct Case {
    std::string text;
    std::string query;  // as sent, after "search="
  };
  // An empty query is still sent, and outer spaces are kept and encoded as plus signs rather than
  // trimmed.
  for (const Case& c : {Case{"", ""}, Case{" two words ", "+two+words+"}}) {
    SCOPED_TRACE(c.text);
    const std::size_t before = searched_paths().size();
    search(c.text);
    const auto paths = searched_paths();
    ASSERT_EQ(paths.size(), before + 2);
    EXPECT_THAT(paths[before], testing::StartsWith("/tarvo-api/user?"));
    EXPECT_THAT(paths[before + 1], testing::StartsWith("/tarvo-api/chart?"));
    for (std::size_t i = before; i < paths.size(); ++i) {
      EXPECT_THAT(paths[i], HasSubstr("page=1"));
      // The value must be followed by an ampersand or the end of the query; a bare substring check
      // for the empty text would match any search.
      EXPECT_THAT(paths[i], testing::AnyOf(HasSubstr("search=" + c.query + "&"),
                                           testing::EndsWith("search=" + c.query)));
    }
    EXPECT_EQ(page_->query, c.text);
  }
  // Still one of each after two searches, so a new answer replaces the lists instead of adding to
  // them.
  ASSERT_EQ(page_->users.size(), 1u);
  EXPECT_EQ(page_->users[0].user.name, "Ann");
  ASSERT_EQ(page_->charts.size(), 1u);
  EXPECT_EQ(page_->charts[0].chart.name, "Song");
}

TEST_F(SearchTest, AFailedSearchKeepsTheListsAndShowsTheError) {
  answer(R"({"id":3,"name":"Ann"})", chart_json(10, "Song"));
  search("a");
  // Players come, charts fail: nothing of the answer is taken.
  api_.route("GET", "/tarvo-api/user", {200, R"({"count":1,"results":[{"id":4,"name":"Bob"}]})"});
  // The players' half succeeds with Bob, so finding Ann afterwards shows that the lists change
  // only when both requests came through.
  api_.route("GET", "/tarvo-api/chart", {500, R"({"error":"down"})"});
  search("b");
  ASSERT_EQ(page_->users.size(), 1u);
  EXPECT_EQ(page_->users[0].user.name, "Ann");
  EXPECT_EQ(page_->charts.size(), 1u);
  EXPECT_TRUE(h_.dialog().has_value()) << "the error is shown";
}

// A failed search is told in plain words, with the request's detail among the causes, and
// the list says the search failed rather than reading as an empty result; the next search
// that comes through clears that.
TEST_F(SearchTest, AFailedSearchIsToldInPlainWordsAndIsNoEmptyResult) {
  // Closes the dialog at the end, so that the next failure is judged by its own message and not by
  // this one.
  const auto failed_search = [&](const std::string& told, const std::vector<std::string>& causes) {
    EXPECT_TRUE(page_->search_failed);
    EXPECT_TRUE(page_->users.empty());
    EXPECT_TRUE(page_->charts.empty());
    auto d = h_.dialog();
    ASSERT_TRUE(d);
    const std::string& message = (*d)->message;
    EXPECT_TRUE(message.starts_with(told)) << message;
    for (const std::string& cause : causes) EXPECT_THAT(message, HasSubstr(cause));
    ui::clear_shown_dialog();
  };
  api_.route("GET", "/tarvo-api/user", {200, R"({"count":0,"results":[]})"});
  api_.route("GET", "/tarvo-api/chart", {500, R"({"error":"down"})"});
  search("a");
  failed_search("The search failed: the service could not answer it.", {"failed to search charts", "500"});
  answer("", "");
  search("b");
  EXPECT_FALSE(page_->search_failed) << "an empty answer is an empty result";
  // The service out of reach, as offline: nothing listens on the port any more.
  const tarvo::client::ServiceConfig gone = [] { return tt::FakeService().service_config(); }();
  // Covers the fixture's scope until the test body returns, and ends before it.
  tt::ServiceScope offline(gone);
  search("c");
  // Here the first request already fails, so the cause names players; in the case above players
  // were answered and charts failed.
  failed_search("The search failed: the service cannot be reached.",
                {"failed to search players", "error sending request for url (" + gone.api_base_url});
}

// Returned input sits in one slot shared by the pages, so update has to take it to see whose it
// is, and must return name and text unchanged.
TEST_F(SearchTest, AnotherPagesInputIsPutBack) {
  ui::return_input("other_page", "text");
  ASSERT_TRUE(page_->update(h_.state()));
  EXPECT_FALSE(page_->search_task);
  auto back = ui::take_input();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, "other_page");
  EXPECT_EQ(back->second, "text");
}

// The page as the home page's search slot builds it.
TEST_F(SearchTest, APlayerCardOpensTheProfileAfterTheFade) {
  auto made = tarvo::page::home::search_page_destination(
      std::make_shared<tarvo::icons::Icons>(), destinations_.only({"profile"}).profile, opener_)(h_.state());
  ASSERT_TRUE(made);
  ASSERT_EQ((*made)->label().text(), "Search");
  // Replaces the fixture's page, so the helpers below act on the one the destination built.
  page_.reset(dynamic_cast<SearchPage*>(made->release()));
  ASSERT_TRUE(page_);
  answer(R"({"id":3,"name":"Ann"},{"id":5,"name":"Cy"})", "");
  entered();
  search("x");
  draw();
  ASSERT_TRUE(tap(page_->users[1].button));
  EXPECT_THAT(*destinations_.opened, ElementsAre("profile 5"));
  // The destination is opened at the tap, but its scene is held back for 0.35 s: not yet at 0, nor
  // at 0.3, then handed out at 0.3 + 0.05.
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.3f);
  draw();
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.05f);
  EXPECT_TRUE(pushed(page_->next_scene(h_.state())));
  EXPECT_FALSE(pushed(page_->next_scene(h_.state()))) << "handed out once";
}

// A card scrolled out of view is not where it was last drawn: a tap there reaches the
// card now shown in its place.
TEST_F(SearchTest, ATapReachesTheCardShownNotOneScrolledAway) {
  std::string users;
  for (int i = 1; i <= 12; ++i)
    users += (i > 1 ? "," : "") + fmt::format(R"({{"id":{},"name":"P{}"}})", i, i);
  answer(users, "");
  entered();
  search("p");
  draw();
  // A copy, because the next draw changes the button's quad.
  const auto first = *page_->users[0].button.inner.quad;
  // Cards lie 0.155 apart, so an offset of 0.465 puts the card at index 3 where index 0 was. Ids
  // start at 1, hence "profile 4".
  page_->scroll.y_scroller.offset = 3 * 0.155f;
  draw();
  ASSERT_TRUE(page_->users[3].button.inner.quad);
  EXPECT_NEAR((*page_->users[3].button.inner.quad)[0].y, first[0].y, 1e-4f);
  ASSERT_TRUE(tap(page_->users[3].button));
  EXPECT_THAT(*destinations_.opened, ElementsAre("profile 4"));
}

TEST_F(SearchTest, TouchesAreTakenButIgnoredWhileAJobOrAFadeRuns) {
  answer(R"({"id":3,"name":"Ann"})", chart_json(10, "Song"));
  // During the fade-in after entering.
  ASSERT_TRUE(page_->enter(h_.state()));
  draw();
  h_.advance(0.1f);
  ASSERT_EQ(ui::current_input_dialog(), nullptr);
  EXPECT_TRUE(tap(page_->search_btn));
  EXPECT_EQ(ui::current_input_dialog(), nullptr);
  // Together with the 0.1 above this makes 0.4 since entering, the same time entered() waits.
  h_.advance(0.3f);
  draw();
  EXPECT_TRUE(tap(page_->search_btn));
  EXPECT_NE(ui::current_input_dialog(), nullptr) << "the bar asks for the query once the fade is over";
  search("x");
  draw();

  // While a search runs, nothing of the page reacts.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/user", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, R"({"count":0,"results":[]})"};
  });
  // Done by hand because search() would wait for the job to end, and the gate keeps it running.
  // Waiting for the arrival makes sure the request is under way before the taps.
  ui::return_input(tarvo::page::search::kQueryRequest, "y");
  ASSERT_TRUE(page_->update(h_.state()));
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  EXPECT_TRUE(tap(page_->users[0].button));
  EXPECT_TRUE(tap(page_->charts[0].button));
  EXPECT_TRUE(destinations_.opened->empty());
  EXPECT_FALSE(page_->import_task);
  gate->release();
  settle();
}

TEST_F(SearchTest, AChartCardImportsOnceThenOpensItsSongScene) {
  answer("", chart_json(10, "Song") + "," + chart_json(11, "Other"));
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/files/10.zip", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, engine::testing::write_zip({{"info.yml", "name: Song\n"}}), "application/zip"};
  });
  entered();
  search("s");
  draw();
  ASSERT_TRUE(tap(page_->charts[0].button));
  ASSERT_TRUE(page_->import_task);
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  // A second card while the first imports starts nothing.
  EXPECT_TRUE(tap(page_->charts[1].button));
  gate->release();
  settle();
  EXPECT_TRUE(api_.requests_to("/files/11.zip").empty());
  // Only the first card's chart was fetched and opened, under a path made from its id.
  EXPECT_THAT(opener_->opened, ElementsAre("Song download/10"));
  EXPECT_TRUE(std::filesystem::exists(h_.root_dir / "data/charts/download/10/info.yml"));
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.35f);
  EXPECT_TRUE(pushed(page_->next_scene(h_.state())));
}

TEST_F(SearchTest, AFailedImportShowsItsErrorAndOpensNothing) {
  answer("", chart_json(12, "Gone"));
  entered();
  search("s");
  draw();
  ASSERT_TRUE(tap(page_->charts[0].button));
  settle();
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_TRUE(h_.dialog().has_value());
  // Well past the 0.35 s after which a scene would have been handed out.
  h_.advance(1);
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
}

// With reduced motion the fade is skipped, but the scene still waits its 0.35 s.
TEST_F(SearchTest, ReducedMotionKeepsTheHandOutTime) {
  answer(R"({"id":3,"name":"Ann"})", "");
  entered();
  search("x");
  draw();
  ui::REDUCED_MOTION = true;
  ASSERT_TRUE(tap(page_->users[0].button));
  // The draw at 0.2 s gives the page a frame in which it could finish early; the push must still
  // wait until 0.2 + 0.15.
  h_.advance(0.2f);
  h_.reset_batch();
  draw();
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.15f);
  EXPECT_TRUE(pushed(page_->next_scene(h_.state())));
}

}  // namespace
