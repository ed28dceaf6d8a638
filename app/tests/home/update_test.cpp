// The page's requests and its per-frame update: presence and challenge polling, the
// challenge dialogs and rooms, the account refresh with its pending deletion.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "fixture.h"

namespace hometest {
namespace {

constexpr const char* kLoginOk = R"({"id":7,"token":"tok-new","refreshToken":"ref-new"})";

// The challenger is always ana and the challenged player bo. An incoming dialog therefore speaks
// of ana, and the dialog for an accepted challenge of bo.
std::string challenge(int id, const char* status, const char* room = "room1") {
  return fmt::format(
      R"({{"id":{},"from_id":2,"to_id":7,"room_id":"{}","status":"{}","from_name":"ana","to_name":"bo"}})",
      id, room, status);
}

// A route whose answer the test changes as it goes.
struct Answer {
  // Guards body, since a route handler can read it through get() while the test replaces it
  // through set().
  std::mutex mutex;
  std::string body = "[]";
  void set(std::string b) {
    std::lock_guard lock(mutex);
    body = std::move(b);
  }
  tt::FakeAnswer get() {
    std::lock_guard lock(mutex);
    return {200, body};
  }
};

class HomeUpdate : public HomeTest {
 public:
  // The two list routes read their Answer anew at each request, so a test changes the lists with
  // set() and registers no route again. Until then both lists are empty and raise no dialog.
  HomeUpdate() {
    api.route("POST", "/tarvo-api/me/presence", tt::FakeAnswer(200, "{}"));
    api.route("GET", "/tarvo-api/challenge/list", [this](const auto&) { return incoming.get(); });
    api.route("GET", "/tarvo-api/challenge/outgoing", [this](const auto&) { return outgoing.get(); });
  }
  // Counts requests for the incoming list only; the outgoing list has a request and a task of its
  // own.
  std::size_t polls() { return api.requests_to("/tarvo-api/challenge/list").size(); }
  // Updates until both challenge lists have been taken.
  void take_polls() {
    // The two replies can arrive in either order, and a dialog appears only when its reply is
    // taken, so both slots must be empty before a test looks at the result.
    ASSERT_TRUE(frames_until([&] { return !page->challenges_task && !page->outgoing_task; }));
  }
  Answer incoming, outgoing;
};

TEST_F(HomeUpdate, RequestsCarryTheirDocumentedBodies) {
  log_in();
  api.route("GET", "/tarvo-api/message/has_new", tt::FakeAnswer(200, R"({"has":true})"));
  // One route serves both answers by looking into the request: a body with "true" gets the
  // accepted challenge, any other gets an empty object.
  api.route("POST", "/tarvo-api/challenge/respond", [](const tt::RecordedRequest& r) {
    return r.body.find("true") != std::string::npos ? tt::FakeAnswer(200, challenge(5, "accepted", "r5"))
                                                    : tt::FakeAnswer(200, "{}");
  });
  build();
  ASSERT_TRUE(page->enter(h.state()));
  ASSERT_TRUE(frames_until([&] { return page->has_new; }));
  const auto checks = api.requests_to("/tarvo-api/message/has_new");
  ASSERT_EQ(checks.size(), 1u);
  // The time sent is the start of the Unix epoch, with its colons percent-encoded.
  EXPECT_EQ(checks[0].query, "checked=1970-01-01T00%3A00%3A00Z");
  ASSERT_TRUE(frames_until([&] { return !api.requests_to("/tarvo-api/me/presence").empty(); }));
  EXPECT_EQ(api.requests_to("/tarvo-api/me/presence")[0].body, R"({"status":null})");

  struct Case {
    bool accept;
    std::string body;
    std::optional<std::string> room;
  };
  for (const Case& c : {Case{true, R"({"challenge_id":5,"accept":true})", "r5"},
                        Case{false, R"({"challenge_id":5,"accept":false})", std::nullopt}}) {
    SCOPED_TRACE(c.accept);
    engine::Task<support::Result<std::optional<std::string>>> job(home::respond_challenge(5, c.accept));
    // Three layers: the outer optional is empty while the job runs, the Result tells success from
    // failure, and the inner optional holds the room, which a decline leaves empty.
    std::optional<support::Result<std::optional<std::string>>> result;
    // take() hands the finished result over, so the condition stores it in the same step as it
    // tests for it.
    ASSERT_TRUE(h.wait_until([&] { return (result = job.take()).has_value(); }));
    ASSERT_TRUE(*result) << result->error().one_line();
    EXPECT_EQ(**result, c.room);
    EXPECT_EQ(api.requests_to("/tarvo-api/challenge/respond").back().body, c.body);
  }
  // Accepting needs the challenge in the answer.
  api.route("POST", "/tarvo-api/challenge/respond", tt::FakeAnswer(200, "{}"));
  // The same empty object that satisfies a decline makes an accept fail.
  engine::Task<support::Result<std::optional<std::string>>> job(home::respond_challenge(5, true));
  std::optional<support::Result<std::optional<std::string>>> result;
  ASSERT_TRUE(h.wait_until([&] { return (result = job.take()).has_value(); }));
  EXPECT_FALSE(*result);
}

// With nobody logged in the refresh fails by itself, and the error names the reason instead of an
// answer from the service.
TEST_F(HomeUpdate, ARefreshWithoutALoginEndsBeforeAskingForTheProfile) {
  engine::Task<home::MeResult> job(home::refresh_me());
  std::optional<home::MeResult> result;
  ASSERT_TRUE(h.wait_until([&] { return (result = job.take()).has_value(); }));
  ASSERT_FALSE(*result);
  EXPECT_NE(result->error().one_line().find("not logged in"), std::string::npos);
  EXPECT_TRUE(api.requests_to("/tarvo-api/me").empty());
}

TEST_F(HomeUpdate, PollsRunOnlyWhileLoggedInAndStrictlyAfterTheirInterval) {
  build();
  frame();
  // Far more than the 15 s interval, so only the missing login can be what keeps the polls away.
  h.advance(40);
  frame();
  EXPECT_EQ(polls(), 0u);
  EXPECT_TRUE(api.requests_to("/tarvo-api/me/presence").empty());

  log_in();
  // The first poll needs no further wait after the login: this one frame starts it.
  frame();
  take_polls();
  EXPECT_EQ(polls(), 1u);
  h.advance(15);  // exactly 15 s: not yet
  frame();
  EXPECT_FALSE(page->challenges_task);
  // Brings the wait to 15.01 s. The comparison is strict, so 15 s is too short and this is enough.
  h.advance(0.01f);
  frame();
  take_polls();
  EXPECT_EQ(polls(), 2u);

  // A reply that arrives after logging out is still handled. It is held until then: on a
  // busy machine both lists could otherwise come back within the frame that asked for them.
  auto gate = std::make_shared<tt::Gate>();
  api.route("GET", "/tarvo-api/challenge/list", [gate](const auto&) {
    gate->hold();
    return tt::FakeAnswer(200, "[" + challenge(9, "pending") + "]");
  });
  h.advance(16);
  frame();
  // Makes sure that the request is under way before the logout; otherwise no reply would be left
  // to handle.
  ASSERT_TRUE(page->challenges_task);
  tarvo::client::logout();
  gate->release();
  take_polls();
  // Challenge 9 reaches the player because logging out neither drops the running task nor discards
  // its reply.
  EXPECT_EQ(dialog_message(), "ana challenged you to a duel!");
}

// Only the first incoming challenge counts: the list 1, 2 shows nothing because 1 was shown
// already, and 2 appears once it leads the list. Accepted challenges are searched further: the
// list 4, 5 shows 4, then 5, then nothing.
TEST_F(HomeUpdate, EachChallengeIsShownOnceInARun) {
  log_in();
  build();
  struct Step {
    std::string incoming, outgoing;
    std::optional<std::string> shown;  // the dialog's message, none for no dialog
  };
  const std::vector<Step> steps = {
      {"[" + challenge(1, "pending") + "]", "[]", "ana challenged you to a duel!"},
      // The same first challenge, with a new one behind it: nothing.
      {"[" + challenge(1, "pending") + "," + challenge(2, "pending") + "]", "[]", std::nullopt},
      {"[" + challenge(2, "pending") + "]", "[]", "ana challenged you to a duel!"},
      // An older challenge that is first again is not shown again.
      {"[" + challenge(1, "pending") + "]", "[]", std::nullopt},
      // Two accepted challenges: each once, then nothing; another case is no acceptance.
      {"[]", "[" + challenge(3, "Accepted") + "]", std::nullopt},
      {"[]", "[" + challenge(4, "accepted") + "," + challenge(5, "accepted") + "]", "bo accepted your duel!"},
      {"[]", "[" + challenge(4, "accepted") + "," + challenge(5, "accepted") + "]", "bo accepted your duel!"},
      {"[]", "[" + challenge(4, "accepted") + "," + challenge(5, "accepted") + "]", std::nullopt},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    incoming.set(steps[i].incoming);
    outgoing.set(steps[i].outgoing);
    // One second beyond the interval, so each step gets a poll of its own.
    h.advance(16);
    frame();
    take_polls();
    EXPECT_EQ(dialog_message(), steps[i].shown);
    // Without this, a step that expects no dialog would find the one from the step before.
    ui::clear_shown_dialog();
  }
  // Challenge 3 is absent because its status was written "Accepted", and the comparison minds the
  // case.
  EXPECT_EQ(page->shown_accepted, (std::vector<std::int32_t>{4, 5}));
}

TEST_F(HomeUpdate, TheChallengeDialogsAnswerTheServiceAndOpenRooms) {
  log_in();
  // Atomic because the route handler counts while the test's wait reads the value.
  std::atomic<int> responds{0};
  api.route("POST", "/tarvo-api/challenge/respond", [&](const tt::RecordedRequest& r) {
    ++responds;
    return r.body.find("true") != std::string::npos ? tt::FakeAnswer(200, challenge(1, "accepted", "room-a"))
                                                    : tt::FakeAnswer(200, "{}");
  });
  build();
  struct Case {
    std::int32_t button;
    // A running total over all cases, as the counter is never reset: 0, 0, 1, 2, 3.
    int responds;
    std::vector<std::string> joined;
    bool with_host = true;
  };
  const std::vector<Case> cases = {
      {0, 0, {}},          // cancel
      {-1, 0, {}},         // a touch outside
      {2, 1, {}},          // decline: answered, no room
      {1, 2, {"room-a"}},  // accept: the room is joined
      {1, 3, {}, false},   // accept without the multiplayer panel: the room is dropped
  };
  // Every case takes a new id, 10 to 14, because a challenge that was shown once would raise no
  // dialog again.
  std::int32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    rooms->joined.clear();
    page->set_room_host(c.with_host ? rooms : nullptr);
    incoming.set("[" + challenge(id++, "pending") + "]");
    h.advance(16);
    frame();
    take_polls();
    ASSERT_EQ(dialog_title(), "1v1 Challenge");
    answer_dialog(c.button);
    frame();
    // The counter rises when the service gets the request, but the room is joined only when the
    // page takes the answer, hence both conditions. After a cancel or a touch outside both already
    // hold.
    ASSERT_TRUE(frames_until([&] { return responds == c.responds && !page->respond_task; }));
    std::vector<std::string> joined;
    for (const auto& [rt, room] : rooms->joined) joined.push_back(room);
    EXPECT_EQ(joined, c.joined);
  }
  // The accepted-challenge dialog creates the room on "Open Room" only.
  page->set_room_host(rooms);
  // The incoming list still carries challenge 14, which was shown in the last case, so the dialog
  // that comes up is the one for the accepted challenge.
  outgoing.set("[" + challenge(50, "accepted", "room-b") + "]");
  h.advance(16);
  frame();
  take_polls();
  answer_dialog(1);
  // The room is created by the button itself, with no frame in between, whereas joining above had
  // to wait for the service.
  EXPECT_EQ(rooms->created, std::vector<std::string>{"room-b"});
}

class PendingDeletion : public HomeUpdate {
 public:
  // A logged-in start whose first refresh meets `answer`.
  void start(tt::FakeAnswer answer) {
    // Has to come first: a refresh without a login ends before it sends anything, and `answer`
    // would never be met.
    log_in();
    // The body is recorded before the count is tested, so the first login sees a size of 1 and
    // gets `answer`. Later logins succeed.
    api.route("POST", "/tarvo-api/login", [this, answer](const tt::RecordedRequest& r) {
      logins.push_back(r.body);
      return logins.size() == 1 ? answer : tt::FakeAnswer(200, kLoginOk);
    });
    api.route("GET", "/tarvo-api/me", tt::FakeAnswer(200, kMe));
    home::StartupJobs jobs;
    jobs.me.emplace(home::refresh_me());
    build(dest.all(), std::move(jobs));
    ASSERT_TRUE(frames_until([&] { return !page->me_task; }));
  }
  // The bodies of the login requests in order, which show how many refreshes reached the service
  // and with which flag.
  std::vector<std::string> logins;
};

TEST_F(PendingDeletion, ConfirmRefreshesWithTheDeletionCancelled) {
  start({403, R"({"error":"pending deletion","code":"PENDING_DELETE_REQUEST"})"});
  ASSERT_EQ(dialog_title(), "Pending deletion request");
  // A touch outside changes nothing.
  ui::with_shown_dialog([](ui::Dialog& d) { EXPECT_TRUE(d.listener(d, -1)); });
  frame();
  // The request stays open after the touch outside: nothing was started, and the dialog can still
  // be answered below.
  EXPECT_FALSE(page->me_task);
  answer_dialog(1);
  // The button only leaves its choice behind; this frame's update acts on it and starts the second
  // refresh.
  frame();
  ASSERT_TRUE(page->me_task);
  ASSERT_TRUE(frames_until([&] { return !page->me_task; }));
  ASSERT_EQ(logins.size(), 2u);
  // Both refreshes use the same request and differ in this flag, which is true only after the
  // player confirmed.
  EXPECT_NE(logins[0].find(R"("cancelDeleteRequest":false)"), std::string::npos);
  EXPECT_NE(logins[1].find(R"("cancelDeleteRequest":true)"), std::string::npos);
  EXPECT_EQ(tarvo::data::get_data()->me->name, "mira");
  EXPECT_FALSE(dialog_title());
}

TEST_F(PendingDeletion, ConfirmWithoutStoredTokensStartsNothingAndDropsARunningRefresh) {
  start({403, R"({"error":"pending deletion","code":"PENDING_DELETE_REQUEST"})"});
  // Removed only after start(), whose own refresh needs the tokens to get as far as the deletion
  // request.
  tarvo::data::get_data_mut()->tokens.reset();
  // A refresh still in the slot, which the confirmation drops.
  page->me_task.emplace(
      []() -> asio::awaitable<home::MeResult> { co_return support::fail("still running"); });
  answer_dialog(1);
  frame();
  // An empty slot shows that the old refresh was dropped and that no new one took its place; the
  // single recorded login confirms the latter.
  EXPECT_FALSE(page->me_task);
  EXPECT_EQ(logins.size(), 1u);
}

TEST_F(PendingDeletion, CancelLogsOut) {
  start({403, R"({"error":"pending deletion","code":"PENDING_DELETE_REQUEST"})"});
  answer_dialog(0);
  frame();
  // Tokens and profile go together, so no half-logged-in state is left behind.
  EXPECT_FALSE(tarvo::data::get_data()->tokens);
  EXPECT_FALSE(tarvo::data::get_data()->me);
  EXPECT_FALSE(page->me_task);
}

TEST_F(PendingDeletion, AnExpiredSessionLogsOutAndSaysSo) {
  start({401, R"({"error":"expired","code":"EXPIRED"})"});
  // No dialog was answered here: the logout was already done when start() saw the refresh taken.
  EXPECT_FALSE(tarvo::data::get_data()->tokens);
  const auto message = dialog_message();
  ASSERT_TRUE(message);
  // Only the beginning is compared, which leaves room for details of the error after it.
  EXPECT_TRUE(message->starts_with("Failed to fetch user info.\nTry logging in again.")) << *message;
}

}  // namespace
}  // namespace hometest
