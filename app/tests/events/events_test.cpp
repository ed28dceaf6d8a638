/*
 * Tests the event list page and the single event scene against a fake service, after checking the
 * pure functions they rest on: pager rounding, the running time and the reading of a join answer.
 * Each fixture routes canned answers, builds its page or scene, and polls `update` until the
 * background tasks are gone. Button areas exist only after a draw, so tests settle, draw and then
 * tap the centre of a drawn quad. Time moves only when a test advances the harness clock, which
 * makes zooms, fades and minimum open times exact. In `transit` and `ldb_time`, NaN means at rest,
 * and a negative value means closing.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/client/model/read.h"
#include "service/data/data.h"
#include "app/page/event.h"
#include "app/scene/event.h"
#include "service/testing/fake_service.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "app/testing/stub_scene.h"
#include "ui/dialog.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::client::Event;
using tarvo::page::event::EventPage;
using tarvo::scene::EventScene;
using testing::ElementsAre;
using testing::HasSubstr;

// Only the side effect of this initialiser matters: it runs during static initialisation, before
// the tests, and nothing reads the pointer.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

// Takes the answer of one `next_scene` call. That call hands a transition over once, so asking a
// second time gives a different answer.
bool pushed(const play::scene::NextScene& next) {
  return std::holds_alternative<play::scene::next::Push>(next);
}
bool popped(const play::scene::NextScene& next) {
  return std::holds_alternative<play::scene::next::Pop>(next);
}

// Paired as start and end these two give an event that is running now; used twice, kFuture gives
// one not yet begun and kPast one already over.
constexpr const char* kPast = "2000-01-01T00:00:00Z";
constexpr const char* kFuture = "2099-01-01T00:00:00Z";

// Doubled braces come out as single ones in fmt. The name is inserted without escaping, so it must
// hold no quotes or backslashes.
std::string event_json(int id, const std::string& name, const char* start = kPast,
                       const char* end = kFuture) {
  return fmt::format(R"({{"id":{},"creator":1,"name":"{}","illustration":"https://img.invalid/{}.png",)"
                     R"("timeStart":"{}","timeEnd":"{}"}})",
                     id, name, id, start, end);
}

// ASSERT macros need a void function, so a failed read is recorded with EXPECT and the test goes
// on with a default event.
Event event_of(const std::string& json) {
  auto e = tarvo::client::read<Event>(json);
  EXPECT_TRUE(e) << e.error().one_line();
  return e ? *e : Event{};
}

// Averages corners 0 and 2, which must be opposite ones: (0, 0) and (2, 1) give (1, 0.5).
framework::Vec2 centre(const std::array<framework::Vec2, 4>& q) {
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}

// ---- Pure pieces ---------------------------------------------------------------------

TEST(EventPager, PageFromOffsetRoundsHalvesAwayAndNeverGoesNegative) {
  struct Case {
    float offset;
    std::size_t page;
  };
  // With a page width of 1 the switch comes at the half: 0.49 stays on page 0 and 0.5 gives 1.
  // Below zero, -0.5 would round away to -1, which an unsigned page cannot hold, so it must end at
  // 0.
  for (const Case& c : {Case{0, 0}, Case{0.49f, 0}, Case{0.5f, 1}, Case{1.49f, 1}, Case{1.5f, 2},
                        Case{3.2f, 3}, Case{-0.4f, 0}, Case{-0.5f, 0}, Case{-3, 0}}) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(tarvo::page::event::pager_page(c.offset, 1), c.page);
  }
  // The offset is measured in page widths: 2.25 / 1.125 = 2, where ignoring the width would also
  // give 2 but a wrong division by its inverse would not.
  EXPECT_EQ(tarvo::page::event::pager_page(2.25f, 1.125f), 2u);
}

TEST(EventRunning, FromTheStartUntilJustBeforeTheEnd) {
  const Event e = event_of(event_json(1, "E", "2030-05-01T10:00:00Z", "2030-05-02T10:00:00Z"));
  // Goes through the same JSON reader as the service's answers, hence the added quotes, so the
  // times compared here have been parsed as an event's own are.
  const auto at = [](const char* text) {
    auto t = tarvo::client::read<support::ServiceTime>(fmt::format("\"{}\"", text));
    EXPECT_TRUE(t) << text;
    return static_cast<support::UtcTime>(*t);
  };
  struct Case {
    const char* now;
    bool running;
  };
  // The start belongs to the running time and the end does not: 10:00:00 on the first day counts,
  // half a second before the end still counts, and the end itself no longer does.
  for (const Case& c : {Case{"2030-05-01T09:59:59Z", false}, Case{"2030-05-01T10:00:00Z", true},
                        Case{"2030-05-02T09:59:59.5Z", true}, Case{"2030-05-02T10:00:00Z", false},
                        Case{"2031-01-01T00:00:00Z", false}}) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(tarvo::scene::event_running(e, at(c.now)), c.running);
  }
}

TEST(JoinOutcome, StatusAndBodyDecideJoinedRefusedOrFailed) {
  using tarvo::scene::JoinOutcome;
  using tarvo::scene::join::Joined;
  using tarvo::scene::join::Refused;
  struct Case {
    int status;
    std::string body;
    // Three outcomes in one field: Joined and Refused are both values, and an empty optional means
    // the call must return an error whose message is `error`.
    std::optional<JoinOutcome> outcome;  // none: a failure with `error`
    std::string error;
  };
  // A success ignores its body. 403 and 409 are refusals only when the body is JSON with a text
  // under "error"; a number there or an HTML page turns them into failures that quote the raw
  // body. For other statuses a readable "error" is quoted alone. Bytes that are not UTF-8 fail
  // before any of this.
  const std::vector<Case> cases{
      {200, "", Joined{}, ""},
      {204, "whatever", Joined{}, ""},
      {403, R"({"error":"Not open yet"})", Refused{"Not open yet"}, ""},
      {409, R"({"error":"Already joined"})", Refused{"Already joined"}, ""},
      {500, R"({"error":"boom"})", std::nullopt, "request failed (500): boom"},
      {404, R"({"error":"gone"})", std::nullopt, "request failed (404): gone"},
      {403, R"({"error":5})", std::nullopt, R"(request failed (403): {"error":5})"},
      {409, "<html>busy</html>", std::nullopt, "request failed (409): <html>busy</html>"},
      {403, std::string("\xff\xfe", 2), std::nullopt, "failed to receive text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.status, c.body));
    tarvo::http::Response answer;
    answer.status = c.status;
    answer.body = c.body;
    auto got = tarvo::scene::join_outcome(answer);
    if (c.outcome) {
      ASSERT_TRUE(got) << got.error().one_line();
      EXPECT_EQ(*got, *c.outcome);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
}

// ---- The events page -------------------------------------------------------------------

class EventPageTest : public testing::Test {
 protected:
  // `scope_` takes its configuration from `api_`, which is declared earlier and so already built.
  // The routes are set here because a page asks for its list as soon as it is made.
  EventPageTest() : scope_(api_.service_config()) {
    list({event_json(1, "One"), event_json(2, "Two"), event_json(3, "Three")});
    api_.route("GET", "/tarvo-api/event/1/uml", {200, ""});
    api_.route("GET", "/tarvo-api/event/2/uml", {200, ""});
  }
  // Builds the whole answer, so `count` matches the results: two events give a count of 2 and the
  // two objects with a comma between. Calling it again replaces the answer for later requests.
  void list(const std::vector<std::string>& events) {
    std::string joined;
    for (const auto& e : events) joined += (joined.empty() ? "" : ",") + e;
    api_.route("GET", "/tarvo-api/event",
               {200, fmt::format(R"({{"count":{},"results":[{}]}})", events.size(), joined)});
  }
  void make() {
    // The destination is a factory that is called with the page state. The page it returns is
    // moved into `page_`, and a second `make` destroys the page before it.
    auto made = tarvo::page::home::events_page_destination(std::make_shared<tarvo::icons::Icons>(),
                                                           destinations_.only({"profile"}).profile,
                                                           nullptr)(h_.state());
    ASSERT_TRUE(made);
    page_.reset(dynamic_cast<EventPage*>(made->release()));
    ASSERT_TRUE(page_);
  }
  void settle() {
    // `update` is what collects the finished job, so it must be called on each poll; waiting
    // without it would never see `load_task` cleared.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page_->update(h_.state()));
      return !page_->load_task;
    }));
  }
  // Besides drawing, this places the button quads that the taps aim at and moves a running zoom
  // on.
  void draw() {
    auto ui = h_.ui();
    ASSERT_TRUE(page_->render(ui, h_.state()));
  }
  bool tap(framework::Vec2 p) {
    bool taken = false;
    // One tap is several touches, and the answer returned is that of the last one, not whether any
    // was taken.
    for (auto& touch : h_.tap(p)) {
      auto r = page_->touch(touch, h_.state());
      EXPECT_TRUE(r);
      taken = r && *r;
    }
    return taken;
  }
  // Needs an earlier draw: without a quad the expectation fails and no touch is sent.
  bool tap(const ui::RectButton& b) {
    EXPECT_TRUE(b.quad);
    return b.quad && tap(centre(*b.quad));
  }
  // Loaded, entered and drawn once at rest, a second into the clock.
  void shown() {
    h_.advance(1);
    make();
    ASSERT_TRUE(page_->enter(h_.state()));
    settle();
    draw();
  }
  // Spends the pending transition. Ownership passes from the push to the caller; the result is
  // null if there was no push or it held another kind of scene.
  std::unique_ptr<EventScene> take_scene() {
    auto next = page_->next_scene(h_.state());
    auto* push = std::get_if<play::scene::next::Push>(&next);
    if (!push) return nullptr;
    return std::unique_ptr<EventScene>(dynamic_cast<EventScene*>(push->scene.release()));
  }

  tt::PageHarness h_;
  tt::FakeService api_;
  tt::ServiceScope scope_;
  tt::RecordingDestinations destinations_;
  // Declared last and so destroyed first, while the harness, the service and its scope still
  // exist.
  std::unique_ptr<EventPage> page_;
};

// As the home page's events slot builds it: the list job already asking for the first page.
TEST_F(EventPageTest, ANewPageAsksForTheFirstPageOfEventsAtOnce) {
  make();
  // Checked before any update, so this is the state the factory leaves: a job under way and
  // neither a list nor an error.
  EXPECT_TRUE(page_->load_task);
  EXPECT_FALSE(page_->events);
  EXPECT_FALSE(page_->pending_scene);
  EXPECT_EQ(page_->page, 0u);
  EXPECT_TRUE(std::isnan(page_->transit));
  EXPECT_TRUE(page_->first_enter);
  EXPECT_EQ(page_->label().text(), "EVENTS");
  settle();
  // Exactly one request: the updates that settled the page did not ask again.
  ASSERT_EQ(api_.requests_to("/tarvo-api/event").size(), 1u);
  EXPECT_EQ(api_.requests_to("/tarvo-api/event")[0].query, "page=1");
  ASSERT_TRUE(page_->events);
  ASSERT_EQ(page_->events->size(), 3u);
  EXPECT_EQ((*page_->events)[2].event.name, "Three");
}

TEST_F(EventPageTest, WhileLoadingEveryTouchIsTakenAndBackStillPops) {
  // Holds the answer back so the page stays loading for as long as the test needs. The handler
  // shares ownership of the gate, which may be used on the service's side after this body ends.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/event", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, R"({"count":0,"results":[]})"};
  });
  make();
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  EXPECT_TRUE(tap({0, 0}));
  EXPECT_FALSE(page_->on_back_pressed(h_.state()));
  // Must come before `settle`, which would otherwise wait for an answer that is still held.
  gate->release();
  settle();
}

TEST_F(EventPageTest, AFailedListShowsItsContextAndLeavesNoCards) {
  api_.route("GET", "/tarvo-api/event", {500, R"({"error":"down"})"});
  make();
  settle();
  EXPECT_FALSE(page_->events);
  ASSERT_TRUE(h_.dialog());
  EXPECT_THAT((*h_.dialog())->message, HasSubstr("Failed to load events."));
  // The same tap was taken while loading; once the load has failed, the page lets it through
  // again.
  EXPECT_FALSE(tap({0, 0}));
}

TEST_F(EventPageTest, ArrowsStepWithinTheList) {
  shown();
  // At the first page the arrow still takes the tap, but the page stays 0.
  EXPECT_TRUE(tap(page_->prev_btn));
  EXPECT_EQ(page_->page, 0u);
  // Three cards have the indices 0 to 2, so the third tap on the arrow stays at 2.
  for (std::size_t want : {1u, 2u, 2u}) {
    EXPECT_TRUE(tap(page_->next_btn));
    EXPECT_EQ(page_->page, want);
  }
  EXPECT_TRUE(tap(page_->prev_btn));
  EXPECT_EQ(page_->page, 1u);

  // An empty list has no last index, and its size minus one would wrap round in an unsigned count,
  // so both arrows must leave the page at 0.
  list({});
  shown();
  ASSERT_TRUE(page_->events && page_->events->empty());
  EXPECT_TRUE(tap(page_->next_btn));
  EXPECT_TRUE(tap(page_->prev_btn));
  EXPECT_EQ(page_->page, 0u);
}

// The zoom and the scene follow the card that was tapped, not the one the pager rests on.
TEST_F(EventPageTest, ATappedCardZoomsThenHandsUpItsOwnEvent) {
  shown();
  ASSERT_EQ(page_->page, 0u);
  // The second card is drawn next to the one the pager rests on, so it can be tapped while `page`
  // is still 0.
  const auto& neighbour = (*page_->events)[1].btn.inner;
  ASSERT_TRUE(neighbour.quad);
  EXPECT_TRUE(tap(centre(*neighbour.quad)));
  EXPECT_FALSE(std::isnan(page_->transit));
  // The page uses up a back press during the zoom; once the zoom is over, the same call below
  // answers false and leaves it to the caller.
  EXPECT_TRUE(page_->on_back_pressed(h_.state()));
  // A second tap during the zoom starts nothing.
  const float started = page_->transit;
  h_.advance(0.1f);
  tap(centre(*(*page_->events)[0].btn.inner.quad));
  // `transit` holds when the zoom began, not its progress, so it stays exactly equal unless a new
  // zoom starts.
  EXPECT_EQ(page_->transit, started);

  draw();
  EXPECT_FALSE(page_->pending_scene) << "not before 0.5 s";
  // 0.1 s and 0.45 s make 0.55 s, just past the 0.5 s the zoom lasts.
  h_.advance(0.45f);
  draw();
  EXPECT_TRUE(std::isnan(page_->transit));
  auto scene = take_scene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->event.name, "Two");
  EXPECT_FALSE(page_->on_back_pressed(h_.state()));
  EXPECT_FALSE(pushed(page_->next_scene(h_.state()))) << "handed up once";

  // Back from the scene: the card shrinks back over 0.5 s.
  ASSERT_TRUE(page_->enter(h_.state()));
  EXPECT_FALSE(std::isnan(page_->transit));
  // The sign tells the direction: positive while a card opens, negative while it shrinks back.
  EXPECT_LT(page_->transit, 0);
  h_.advance(0.6f);
  draw();
  EXPECT_TRUE(std::isnan(page_->transit));
}

// Shown again after a scene the page did not open (or whose card is gone), nothing zooms.
TEST_F(EventPageTest, NoClosingZoomWithoutAnOpenedCard) {
  shown();
  // `shown` already entered once, so this counts as coming back, and no card was opened in
  // between.
  ASSERT_TRUE(page_->enter(h_.state()));
  EXPECT_TRUE(std::isnan(page_->transit));

  api_.route("GET", "/tarvo-api/event", {500, "{}"});
  make();
  settle();
  // Entered twice because the first time is not a return. With the list failed there is no card to
  // shrink, and the draw below must manage without any.
  ASSERT_TRUE(page_->enter(h_.state()));
  ASSERT_TRUE(page_->enter(h_.state()));
  EXPECT_TRUE(std::isnan(page_->transit));
  draw();
}

// ---- The event scene -------------------------------------------------------------------

class EventSceneTest : public testing::Test {
 protected:
  EventSceneTest()
      : scope_(api_.service_config()),
        clock_(engine::TimeManager::manual([this] { return double(h_.clock.rt); })) {
    uml("");
    status(R"({"joined":false})");
    api_.route("POST", "/tarvo-api/event/7/join", {200, "{}"});
    api_.route("GET", "/tarvo-api/event/7/list15",
               {200, R"([{"player":11,"rank":1,"score":1000000},{"player":12,"rank":2,"score":990000}])"});
    // Both players' own requests fail, so the leaderboard tests also show that rows work without
    // user data.
    api_.route("GET", "/tarvo-api/user/11", {404, "{}"});
    api_.route("GET", "/tarvo-api/user/12", {404, "{}"});
  }
  void uml(const std::string& text) { api_.route("GET", "/tarvo-api/event/7/uml", {200, text}); }
  void status(const std::string& body) { api_.route("GET", "/tarvo-api/event/7/status", {200, body}); }

  // The scene of event 7, pushed, its page and status arrived.
  void make(const char* start = kPast, const char* end = kFuture) {
    tarvo::scene::EventSceneEnv env;
    env.opener = &h_.opener;
    // Records which player was asked for and gives back a stub, so a test can check the id without
    // building a profile page.
    env.profile = [this](std::int32_t id) -> support::Result<std::unique_ptr<play::scene::Scene>> {
      profiles_.push_back(id);
      return std::make_unique<tt::StubScene>();
    };
    scene_ = std::make_unique<EventScene>(
        event_of(event_json(7, "Seven", start, end)),
        tarvo::page::Illustration::from_texture(tarvo::page::default_illustration()),
        std::make_shared<tarvo::icons::Icons>(), std::array<engine::SharedTexture, 8>{}, std::move(env));
    // Entering is what asks for the status; the scene's page is already being loaded since its
    // construction.
    ASSERT_TRUE(scene_->enter(clock_, std::nullopt));
    settle();
  }
  void settle() {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      auto updated = scene_->update(clock_);
      EXPECT_TRUE(updated) << (updated ? "" : updated.error().one_line());
      // All four tasks must be idle together. A successful join starts a status request, so
      // waiting for `join_task` alone would stop with the status still unknown.
      return !scene_->uml_task && !scene_->status_task && !scene_->join_task && !scene_->ldb_task;
    }));
  }
  void draw() {
    auto ui = h_.ui();
    auto drawn = scene_->render(clock_, ui);
    ASSERT_TRUE(drawn) << drawn.error().one_line();
  }
  // Stops at the first error and otherwise gives the last touch's answer. Callers have two things
  // to check: that there is a result, and the bool inside it.
  support::Result<bool> tap(framework::Vec2 p) {
    support::Result<bool> taken = false;
    for (auto& touch : h_.tap(p)) {
      taken = scene_->touch(clock_, touch);
      if (!taken) return taken;
    }
    return taken;
  }
  bool tap_main() {
    // Draws first, since rendering places the button and its quad must match the present state.
    draw();
    EXPECT_TRUE(scene_->main_btn.inner.quad);
    auto r = tap(centre(*scene_->main_btn.inner.quad));
    return r && *r;
  }
  // The global centre of a markup rectangle (x, y, w, h) drawn below the title screen at
  // scroll offset 0.
  framework::Vec2 page_point(float x, float y) const { return {x - 1, 0.5625f + y}; }
  // No dialog gives an empty text, so a comparison fails with a readable message where a
  // dereference would not.
  std::string dialog_text() {
    auto d = h_.dialog();
    return d ? (*d)->message : std::string();
  }

  tt::PageHarness h_;
  tt::FakeService api_;
  tt::ServiceScope scope_;
  engine::TimeManager clock_;
  std::vector<std::int32_t> profiles_;
  // Last, so the scene goes first: its clock, service and `profiles_` are reached through the
  // members above.
  std::unique_ptr<EventScene> scene_;
};

TEST_F(EventSceneTest, ANewSceneAsksForItsPageWithTheVersionAndEnterForTheStatus) {
  make();
  ASSERT_EQ(api_.requests_to("/tarvo-api/event/7/uml").size(), 1u);
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/uml")[0].query, "version=0.8.4");
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/status").size(), 1u);
  ASSERT_TRUE(scene_->status);
  EXPECT_FALSE(scene_->status->joined);
  EXPECT_TRUE(std::isnan(scene_->ldb_time));
  // Entering again asks for the status afresh, as after coming back from play, while the page's
  // markup is requested only once.
  ASSERT_TRUE(scene_->enter(clock_, std::nullopt));
  EXPECT_FALSE(scene_->status) << "forgotten until asked again";
  settle();
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/status").size(), 2u);
}

TEST_F(EventSceneTest, TheMainButtonDoesNothingUntilTheStatusIsKnown) {
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/event/7/status", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, R"({"joined":false})"};
  });
  tarvo::scene::EventSceneEnv env;
  scene_ = std::make_unique<EventScene>(
      event_of(event_json(7, "Seven")),
      tarvo::page::Illustration::from_texture(tarvo::page::default_illustration()),
      std::make_shared<tarvo::icons::Icons>(), std::array<engine::SharedTexture, 8>{}, env);
  // `make` is not used here because it settles, and the held status would keep it waiting until it
  // gave up.
  ASSERT_TRUE(scene_->enter(clock_, std::nullopt));
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  h_.advance(1);
  // The tap counts as taken although nothing starts, so it does not fall through to anything else.
  EXPECT_TRUE(tap_main());
  EXPECT_FALSE(scene_->join_task);
  gate->release();
  settle();
}

// Joining: POST null; a success asks for the status again, a refusal shows the service's
// own text and keeps the status, a failure shows its context.
TEST_F(EventSceneTest, JoinSendsNullAndEachOutcomeLandsWhereItShould) {
  make();
  h_.advance(1);
  EXPECT_TRUE(tap_main());
  EXPECT_TRUE(scene_->join_task);
  // The middle of the screen is not the button; while the join is under way touches are taken
  // wherever they land.
  EXPECT_TRUE(*tap({0, 0})) << "taken while joining";
  settle();
  EXPECT_THAT(api_.requests_to("/tarvo-api/event/7/join").size(), 1u);
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/join")[0].body, "null");
  // One request came from entering and one from the successful join.
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/status").size(), 2u);

  // The status route still answers that the player has not joined, so the main button offers to
  // join again.
  api_.route("POST", "/tarvo-api/event/7/join", {409, R"({"error":"Full"})"});
  EXPECT_TRUE(tap_main());
  settle();
  EXPECT_EQ(dialog_text(), "Full");
  ASSERT_TRUE(scene_->status);
  // Still two: a refusal changes nothing on the service, so the status is kept and not asked for
  // again.
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/status").size(), 2u);

  // Without this the refusal's text would still be there and could be taken for the next answer's.
  ui::clear_shown_dialog();
  api_.route("POST", "/tarvo-api/event/7/join", {500, "oops"});
  EXPECT_TRUE(tap_main());
  settle();
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to join event."));
  EXPECT_THAT(dialog_text(), HasSubstr("request failed (500): oops"));
}

TEST_F(EventSceneTest, JoinedOutsideTheRunningTimeTheButtonDoesNothing) {
  status(R"({"joined":true,"rank":3})");
  // Future to future has not begun, past to past is over. Each round makes a new scene under the
  // same joined status.
  for (auto [start, end] : {std::pair{kFuture, kFuture}, std::pair{kPast, kPast}}) {
    make(start, end);
    h_.advance(1);
    EXPECT_TRUE(tap_main());
    EXPECT_TRUE(std::isnan(scene_->ldb_time));
    EXPECT_FALSE(scene_->ldb_task);
  }
  EXPECT_TRUE(api_.requests_to("/tarvo-api/event/7/list15").empty());
}

// Running and joined: the panel opens and loads its rows once; a tap left of it closes it
// only after it has been open 0.4 s; rows take taps only while it is open.
TEST_F(EventSceneTest, LeaderboardPanelOpensLoadsOnceAndItsRowsOpenProfiles) {
  status(R"({"joined":true,"rank":3})");
  make();
  h_.advance(1);
  EXPECT_TRUE(tap_main());
  EXPECT_FALSE(std::isnan(scene_->ldb_time));
  settle();
  ASSERT_TRUE(scene_->ldb);
  ASSERT_EQ(scene_->ldb->size(), 2u);

  h_.advance(0.2f);
  draw();
  // 0.2 s after opening, a tap outside the panel is neither taken nor acted on.
  EXPECT_FALSE(*tap({-0.5f, 0})) << "not closed before 0.4 s";
  EXPECT_GT(scene_->ldb_time, 0);
  // 0.2 s and 0.3 s make 0.5 s, past the 0.4 s after which an outside tap may close the panel. The
  // draw places the row buttons.
  h_.advance(0.3f);
  draw();
  ASSERT_EQ(scene_->ldb_buttons.size(), 2u);
  // The second row, player 12. The quad is copied because the same spot is tapped again once the
  // panel is closed.
  const auto row = scene_->ldb_buttons[1].quad;
  ASSERT_TRUE(row);
  EXPECT_TRUE(*tap(centre(*row)));
  EXPECT_THAT(profiles_, ElementsAre(12));
  // The profile is already built when the row is tapped, but its push is held back until the fade
  // has run.
  EXPECT_FALSE(pushed(scene_->next_scene(clock_))) << "only after the fade";
  h_.advance(0.35f);
  EXPECT_TRUE(pushed(scene_->next_scene(clock_)));

  ASSERT_TRUE(tap({-0.5f, 0}));
  EXPECT_LT(scene_->ldb_time, 0) << "closing";
  // The closing is finished by a draw after its time has passed, which sets `ldb_time` back to
  // NaN.
  h_.advance(0.5f);
  draw();
  EXPECT_TRUE(std::isnan(scene_->ldb_time));
  EXPECT_FALSE(*tap(centre(*row))) << "hidden rows take no taps";
  EXPECT_THAT(profiles_, ElementsAre(12));

  EXPECT_TRUE(tap_main());
  // Opening the panel a second time shows the rows it already has.
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/list15").size(), 1u) << "the rows stay";
}

TEST_F(EventSceneTest, MarkupButtonsExitJoinAndOpenOnlyWebLinks) {
  // Each rectangle is 0.2 wide and 0.1 high from y 0.1, so the centres tapped below are x 0.2,
  // 0.5, 0.8 and 1.1 at y 0.15.
  uml("btn(id: a, r: [0.1, 0.1, 0.2, 0.1], action: \"open:https://example.org/e\")\n"
      "btn(id: b, r: [0.4, 0.1, 0.2, 0.1], action: \"open:file:///etc/passwd\")\n"
      "btn(id: c, r: [0.7, 0.1, 0.2, 0.1], action: \"join\")\n"
      "btn(id: d, r: [1.0, 0.1, 0.2, 0.1], action: \"exit\")\n");
  make();
  h_.advance(1);
  draw();
  for (float x : {0.2f, 0.5f}) EXPECT_TRUE(*tap(page_point(x, 0.15f)));
  // The button with the file address took its tap as well, but only the https one reached the
  // opener.
  EXPECT_THAT(h_.opened_urls(), ElementsAre("https://example.org/e"));
  EXPECT_TRUE(*tap(page_point(0.8f, 0.15f)));
  EXPECT_TRUE(scene_->join_task);
  settle();
  EXPECT_FALSE(popped(scene_->next_scene(clock_)));
  EXPECT_TRUE(*tap(page_point(1.1f, 0.15f)));
  EXPECT_TRUE(popped(scene_->next_scene(clock_)));
}

TEST_F(EventSceneTest, TheBackArrowClosesTheScene) {
  make();
  draw();
  ASSERT_TRUE(scene_->back_btn.quad);
  EXPECT_TRUE(*tap(centre(*scene_->back_btn.quad)));
  EXPECT_TRUE(popped(scene_->next_scene(clock_)));
  // The pop is given out once; the next call has nothing left to hand over.
  EXPECT_FALSE(popped(scene_->next_scene(clock_)));
}

// A page that does not parse: its error under the load context, no spinner left turning.
TEST_F(EventSceneTest, PageFailuresShowTheirErrorAndLeaveAnEmptyPage) {
  // The first answer arrives well but is not valid markup, the second is a failed request. Both
  // must end in the same dialog and an empty page that still draws.
  for (auto answer : {tt::FakeAnswer{200, "r()"}, tt::FakeAnswer{500, R"({"error":"down"})"}}) {
    SCOPED_TRACE(answer.body);
    ui::clear_shown_dialog();
    api_.route("GET", "/tarvo-api/event/7/uml", answer);
    make();
    EXPECT_FALSE(scene_->uml_task);
    EXPECT_THAT(dialog_text(), HasSubstr("Failed to load event."));
    EXPECT_TRUE(scene_->uml.statements().empty());
    draw();
  }
}

TEST_F(EventSceneTest, FailedStatusAndLeaderboardShowTheirContexts) {
  // `settle` expects each update to succeed, so this also shows that a failed request goes to the
  // dialog and not out through `update`.
  api_.route("GET", "/tarvo-api/event/7/status", {500, "{}"});
  make();
  EXPECT_FALSE(scene_->status);
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to load event status."));

  ui::clear_shown_dialog();
  status(R"({"joined":true})");
  // A row without its fields cannot be read, so the whole list fails and `ldb` stays empty.
  api_.route("GET", "/tarvo-api/event/7/list15", {200, "[{}]"});
  ASSERT_TRUE(scene_->enter(clock_, std::nullopt));
  settle();
  h_.advance(1);
  EXPECT_TRUE(tap_main());
  settle();
  EXPECT_FALSE(scene_->ldb);
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to load event leaderboard."));
  draw();
}

// From a content offset of 0.3 the back arrow and the main button take no touches; rows
// pulled past their top load again, and the rows that arrive anew have buttons at rest.
TEST_F(EventSceneTest, ScrolledAwayButtonsRestAndPulledRowsReload) {
  status(R"({"joined":true,"rank":1})");
  make();
  h_.advance(1);
  draw();
  // The quads are copied while the page is at rest. Nothing is drawn after the offset changes, so
  // the taps land where the buttons were and only the offset can stop them.
  const auto main = *scene_->main_btn.inner.quad;
  const auto back = *scene_->back_btn.quad;
  scene_->content_scroll.y_scroller.offset = 0.3f;
  for (const auto& q : {main, back}) (void)tap(centre(q));
  EXPECT_TRUE(std::isnan(scene_->ldb_time));
  EXPECT_FALSE(popped(scene_->next_scene(clock_)));

  // Just below the limit of 0.3 the same tap opens the panel again.
  scene_->content_scroll.y_scroller.offset = 0.29f;
  EXPECT_TRUE(*tap(centre(main)));
  settle();
  ASSERT_TRUE(scene_->ldb);
  h_.advance(0.5f);
  draw();
  ASSERT_FALSE(scene_->ldb_buttons.empty());
  ASSERT_TRUE(scene_->ldb_buttons[0].quad) << "the drawn rows placed their buttons";
  // The second load is held, so that the update cannot also take its answer: the rows are
  // seen forgotten whichever thread runs first. The handler shares the gate, so a handler
  // still held when the body ends wakes on a live one.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/event/7/list15", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, R"([{"player":11,"rank":1,"score":1000000}])"};
  });
  // Sets the flag a pull past the top would leave, so the test needs no drag gesture.
  scene_->ldb_scroll.y_scroller.pulled_start = true;
  ASSERT_TRUE(scene_->update(clock_));
  EXPECT_FALSE(scene_->ldb) << "forgotten while they load again";
  gate->release();
  settle();
  ASSERT_TRUE(scene_->ldb);
  EXPECT_EQ(api_.requests_to("/tarvo-api/event/7/list15").size(), 2u);
  // Nothing has been drawn since the new rows arrived, so a quad here could only be left over from
  // a button of the earlier rows.
  for (const auto& button : scene_->ldb_buttons) {
    EXPECT_FALSE(button.pressing);
    EXPECT_FALSE(button.quad);
  }
}

}  // namespace
