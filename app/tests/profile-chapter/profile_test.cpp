// The profile scene over the loopback fake service, the recording GL table, a manual
// clock, the page harness's temporary data root and TZ=UTC.

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "app/scene/profile.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "fixture.h"
#include "ui/dialog.h"
#include "ui/file_slot.h"
#include "ui/input.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::scene::ProfileScene;
using testing::ElementsAre;
using testing::HasSubstr;

// The initialiser is there for its side effect: the registration runs while the program's globals
// are set up, not inside one of the tests.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

// The JSON builders and the routes below spell the same id out as 7, so a new value here has to be
// carried over to them by hand.
constexpr int kUser = 7;

// The extra text is pasted directly before the closing brace, so unless it is empty it must begin
// with its own comma, as in ,"bio":"". Doubled braces are fmt's escape for a literal one.
std::string user_json(std::string extra = "") {
  return fmt::format(R"({{"id":7,"name":"Ann","rks":12.345,"last_login":"2024-03-01T12:34:56Z"{}}})", extra);
}

// The three placeholders take id, chart and score in that order. The player is fixed at 7, the
// profile's user, and the rest of the record is the same for each card.
std::string record_json(int id, int chart, int score) {
  return fmt::format(R"({{"id":{},"player":7,"chart":{},"score":{},"accuracy":0.99,"perfect":100,"good":2,)"
                     R"("bad":0,"miss":1,"speed":1,"max_combo":90,"full_combo":false,"best":true,"mods":0,)"
                     R"("time":"2024-03-01T12:00:00Z"}})",
                     id, chart, score);
}

tarvo::client::User user_of(std::vector<std::string> badges) {
  tarvo::client::User u;
  u.badges = std::move(badges);
  return u;
}

// The cases sit on both sides of a limit: 699999 is still F and 700000 is C. From 960000 a full
// combo turns V into FC, while 1000000 is AP with or without one. The number is zero-padded to
// seven characters with the sign counted in, so -1 reads -000001, and the space after it stays
// when there is no [FC].
TEST(ProfileDrawing, RankIconAndScoreLineOfARecord) {
  // The enumerators count from 0 for F to 7 for AP and are compared with the returned index, so
  // their order has to follow the order of the rank icons.
  enum : std::size_t { F, C, B, A, S, V, FC, AP };
  struct Case {
    std::int32_t score;
    bool full;
    std::size_t icon;
    const char* line;
  };
  for (const Case& c : {Case{-1, true, F, "-000001 [FC]"}, Case{42, false, F, "0000042 "},
                        Case{699999, true, F, "0699999 [FC]"}, Case{700000, false, C, "0700000 "},
                        Case{880000, false, A, "0880000 "}, Case{959999, true, S, "0959999 [FC]"},
                        Case{960000, false, V, "0960000 "}, Case{960000, true, FC, "0960000 [FC]"},
                        Case{1000000, false, AP, "1000000 "}, Case{1000000, true, AP, "1000000 [FC]"}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(tarvo::scene::rank_icon_index(c.score, c.full), c.icon);
    EXPECT_EQ(tarvo::scene::record_score_text(c.score, c.full), c.line);
  }
}

TEST(ProfileDrawing, NameColourAndBadgeTexts) {
  pc_test::use_english();
  // Each channel is a byte scaled to the range 0 to 1, for example 0x67 = 103 and 103 / 255 is
  // about 0.404; hence the tolerance in the comparisons below.
  const framework::Color purple{0x67 / 255.0f, 0x3A / 255.0f, 0xB7 / 255.0f, 1};
  const framework::Color orange{1, 0x70 / 255.0f, 0x43 / 255.0f, 1};
  struct Case {
    std::vector<std::string> badges;
    framework::Color colour;
  };
  // Admin decides the colour even when sponsor is listed before it. An unknown badge does not hide
  // a sponsor, and with neither of the two the name stays white.
  for (const Case& c : {Case{{"sponsor", "admin"}, purple}, Case{{"x", "sponsor"}, orange},
                        Case{{}, {1, 1, 1, 1}}, Case{{"x"}, {1, 1, 1, 1}}}) {
    SCOPED_TRACE(c.badges.size());
    const framework::Color got = tarvo::scene::profile_name_color(user_of(c.badges));
    EXPECT_NEAR(got.r, c.colour.r, 1e-5);
    EXPECT_NEAR(got.g, c.colour.g, 1e-5);
    EXPECT_NEAR(got.b, c.colour.b, 1e-5);
  }
  auto user = user_of({"admin", "sponsor", "early", "odd"});
  user.badge_names = {{"early", "Early Bird"}};
  // The order of the badges is kept. Admin and sponsor get their text without an entry in
  // badge_names, "early" is looked up there, and "odd", which has no entry, is shown as its raw
  // id.
  EXPECT_THAT(tarvo::scene::profile_badge_texts(user), ElementsAre("Admin", "Sponsor", "Early Bird", "odd"));
}

TEST(ProfileDrawing, LastLoginInTheLocalZone) {
  pc_test::use_english();
  tarvo::client::User user;
  user.last_login = support::UtcTime::from_civil(2024, 3, 1, 12, 34, 56);
  EXPECT_EQ(tarvo::scene::last_login_text(user), "Last login: 2024-03-01 12:34");
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  // The stored time is unchanged; 12:34 UTC is 21:34 at nine hours ahead. The C library takes up
  // the new TZ through tzset(), and the zone is put back afterwards because it belongs to the
  // whole process and later tests expect UTC.
  EXPECT_EQ(tarvo::scene::last_login_text(user), "Last login: 2024-03-01 21:34");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

class ProfileSceneTest : public testing::Test {
 public:
  // The service scope is built from the fake's configuration, so the fake has to be declared
  // before it among the members.
  ProfileSceneTest() : scope_(api.service_config()) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    pc_test::use_english();
    reset_record();
    // These are the default answers: two badges with A chosen, a bio, no records and no
    // friendship. A test that needs something else routes the same path again before it calls
    // make().
    api.route("GET", "/tarvo-api/user/7",
              pc_test::closing(200, user_json(R"(,"badges":["A","B"],"badge":"A","bio":"hi")")));
    api.route("GET", "/tarvo-api/record", pc_test::closing(200, "[]"));
    api.route("GET", "/tarvo-api/user/7/presence", pc_test::closing(200, R"({"id":7,"online":true})"));
    api.route("GET", "/tarvo-api/friend/status/7",
              pc_test::closing(200, R"({"friend":false,"pending_out":false,"pending_in":false})"));
    for (const char* path : {"/tarvo-api/me/edit-profile", "/tarvo-api/friend/request",
                             "/tarvo-api/friend/remove", "/tarvo-api/dm/send", "/tarvo-api/challenge/create"})
      api.route("POST", path, pc_test::closing(200, "{}"));
    // The file and input slots are shared by the process. Draining them keeps an answer left by an
    // earlier test from being picked up by this test's scene.
    while (ui::take_file()) {
    }
    while (ui::take_input()) {
    }
  }
  ~ProfileSceneTest() override {
    // The scene goes first, while the cache, the data record and the members it was given still
    // exist; the shared state is cleaned up after it.
    scene.reset();
    tarvo::client::clear_cache<tarvo::client::User>(kUser);
    reset_record();
    ui::REDUCED_MOTION = false;
  }
  static void reset_record() {
    auto d = tarvo::data::get_data_mut();
    d->me.reset();
    d->tokens.reset();
    d->charts.clear();
    d->custom_status.reset();
    d->prefer_reduced_motion = false;
  }
  // Giving the logged-in user the profile's own id is what makes own_profile() true. Call it
  // before make(), so that the scene is entered with the login in place.
  void log_in_as_user() {
    {
      // The inner block ends the life of this data handle before set_token() is called.
      auto d = tarvo::data::get_data_mut();
      tarvo::client::User me;
      me.id = kUser;
      me.name = "Ann";
      d->me = me;
      d->tokens = tarvo::client::TokenPair{"tok-123", "ref-456"};
    }
    ASSERT_TRUE(tarvo::client::set_token("tok-123"));
  }

  // The scene, entered, its first jobs answered and its fade-in over.
  void make() {
    // A repeated call replaces the previous scene, which lets a test run several cases on one
    // fixture. A failing ASSERT in here leaves this helper, not the test that called it.
    scene =
        std::make_unique<ProfileScene>(kUser, pc_test::fake_icons(), pc_test::fake_ranks(), songs, &h.opener);
    ASSERT_TRUE(scene->enter(clock, std::nullopt));
    // settle() runs frames of zero length, so the clock stands still while the answers come in,
    // however many frames that takes. The 0.4 s step then passes the fade, and one more frame is
    // needed because the fade is ended by a frame, not by the clock alone.
    settle();
    now += 0.4;
    frame(0);
  }
  // With dt = 0 the jobs still advance but no scene time passes, which is how the waiting loops
  // avoid running into fades and delays.
  void frame(double dt = 1.0 / 60) {
    now += dt;
    auto updated = scene->update(clock);
    ASSERT_TRUE(updated) << updated.error().one_line();
    draw();
  }
  // Rendering also gives the buttons their quads. A button that was not drawn has none, so draw
  // before tapping, and read an empty quad as "not shown".
  void draw() {
    auto ui = h.ui();
    ASSERT_TRUE(scene->render(clock, ui));
  }
  // Frames until no loading job of the scene runs.
  void settle() {
    // The avatar upload and the opening of a chart are not among these jobs, so settle() can
    // return while one of them is still running.
    const auto& j = scene->jobs;
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      frame(0);
      return !j.user_job && !j.records_job && !j.presence_job && !j.friend_status_job && !j.edit_job;
    }));
  }
  // Started and Ended on the button; the end's result.
  support::Result<bool> tap(const ui::RectButton& button) {
    // The button must have been drawn, since its centre comes from its quad. Both events carry
    // touch id 1, which makes them one press, and an error from the first is returned without
    // sending the second.
    const framework::Vec2 p = pc_test::centre(button);
    auto down = scene->touch(clock, framework::Touch{1, framework::TouchPhase::Started, p, 0});
    if (!down) return down;
    return scene->touch(clock, framework::Touch{1, framework::TouchPhase::Ended, p, 0});
  }
  // True means that the scene took the touch, not that the button acted: during a fade the touch
  // is swallowed and still gives true.
  bool tapped(const ui::RectButton& button) {
    auto r = tap(button);
    EXPECT_TRUE(r) << r.error().one_line();
    return r && *r;
  }
  std::vector<std::string> bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : api.requests_to(path)) out.push_back(r.body);
    return out;
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& t : h.toasts()) out.push_back(t.text);
    return out;
  }
  // The quad is dereferenced unchecked, so the button must have been placed by a render before
  // this is called.
  float button_y(const ui::ShadowButton& b) { return (*b.inner.quad)[0].y; }

  // Before the fake: it outlives the server's threads that wait at it.
  tt::Gate gate;
  tt::FakeService api;
  tt::ServiceScope scope_;
  tt::PageHarness h;
  double now = 50;
  // The clock reads the fixture's own counter through this, so adding to now is all it takes to
  // move the scene's time.
  engine::TimeManager clock = engine::TimeManager::manual([this] { return now; });
  std::shared_ptr<pc_test::RecordingSongs> songs = std::make_shared<pc_test::RecordingSongs>();
  // Declared last and therefore destroyed first among the members, because it holds a pointer to
  // the harness's opener.
  std::unique_ptr<ProfileScene> scene;
};

TEST_F(ProfileSceneTest, TouchesWaitWhileFadingOrUploadingTheAvatar) {
  // The handler blocks until the gate is released, which keeps the upload job below unfinished for
  // as long as its case needs it.
  api.route("GET", "/tarvo-api/hold", [&](const tt::RecordedRequest&) {
    gate.hold();
    return pc_test::closing(200, "{}");
  });
  struct Case {
    const char* name;
    std::function<void(ProfileSceneTest&)> prepare;
  };
  const std::vector<Case> cases{
      {"fade-in after enter",
       [](ProfileSceneTest& f) { ASSERT_TRUE(f.scene->enter(f.clock, std::nullopt)); }},
      {"fade-out after back", [](ProfileSceneTest& f) { ASSERT_TRUE(f.tapped(f.scene->back_button)); }},
      {"avatar upload",
       [](ProfileSceneTest& f) {
         // The job is placed directly, without choosing a file. Its coroutine waits for the answer
         // to /hold, so the scene sees an upload in progress. The lambda captures nothing, so the
         // suspended coroutine depends on no captured state.
         f.scene->jobs.avatar_job.emplace([]() -> asio::awaitable<support::Result<void>> {
           auto builder = tarvo::client::request(tarvo::http::Method::Get, "/hold");
           auto answer = co_await tarvo::client::send(std::move(builder));
           if (!answer) co_return std::unexpected(std::move(answer).error());
           co_return support::Result<void>{};
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    ASSERT_TRUE(tapped(scene->open_web_button.inner));
    ASSERT_EQ(h.opened_urls().size(), 1u) << "taken when nothing runs";
    c.prepare(*this);
    // 0.1 s is well inside a fade: the logout test below still finds one unfinished after 0.2 s.
    now += 0.1;
    draw();
    EXPECT_TRUE(tapped(scene->open_web_button.inner));
    // The count stays at the one address from the tap made before prepare: this second tap was
    // taken but opened nothing. The list is then emptied, as the next case again expects exactly
    // one.
    EXPECT_EQ(h.opened_urls().size(), 1u);
    h.opener.opened.clear();
  }
  gate.release();
}

TEST_F(ProfileSceneTest, NobodyLoggedInGetsTheOtherProfilesButtons) {
  // The failed status request leaves friend_status empty, and the refused friend request is what
  // puts the service's message into the dialog.
  api.route("GET", "/tarvo-api/friend/status/7", pc_test::closing(500, R"({"error":"down"})"));
  api.route("POST", "/tarvo-api/friend/request", pc_test::closing(401, R"({"error":"login first"})"));
  make();
  EXPECT_FALSE(scene->own_profile());
  EXPECT_FALSE(scene->edit_bio_button.inner.quad);
  EXPECT_FALSE(scene->logout_button.inner.quad);
  ASSERT_TRUE(scene->friend_button.inner.quad);
  // A status that never arrived is "Add Friend", and asks for a friendship.
  EXPECT_FALSE(scene->jobs.friend_status);
  EXPECT_EQ(scene->jobs.friend_button_label(), "Add Friend");
  ASSERT_TRUE(tapped(scene->friend_button.inner));
  settle();
  EXPECT_THAT(bodies("/tarvo-api/friend/request"), ElementsAre(R"({"user_id":7})"));
  ASSERT_TRUE(h.dialog());
  EXPECT_THAT((*h.dialog())->message, HasSubstr("login first"));

  ui::clear_shown_dialog();
  ASSERT_TRUE(tapped(scene->message_button.inner));
  // The answer is filed under the request id that the message button opened its input for; the
  // next frames of settle() let the scene take it and send it.
  ui::return_input(tarvo::scene::kDmSendRequest, "hello");
  settle();
  EXPECT_THAT(bodies("/tarvo-api/dm/send"), ElementsAre(R"({"to_id":7,"content":"hello"})"));
}

TEST_F(ProfileSceneTest, ChallengeSaysNothingUntilTheServiceAnswers) {
  api.route("POST", "/tarvo-api/challenge/create", [&](const tt::RecordedRequest&) {
    gate.hold();
    return pc_test::closing(200, "{}");
  });
  make();
  ASSERT_TRUE(tapped(scene->challenge_button.inner));
  // Waiting for the arrival proves that the request is under way and unanswered, so the missing
  // toast is not just a request that has yet to start.
  ASSERT_TRUE(gate.wait_for_arrivals(1));
  frame();
  EXPECT_TRUE(toasts().empty());
  gate.release();
  settle();
  EXPECT_THAT(toasts(), ElementsAre("1v1 challenge sent!"));
}

TEST_F(ProfileSceneTest, TheBadgeButtonCyclesThroughTheBadges) {
  log_in_as_user();
  struct Case {
    const char* badge;  // the user's, as JSON
    const char* sent;
  };
  // The button steps from A to B, from B to none and from none to A. C is not among the user's
  // badges and is followed by B, just as if the first badge were chosen.
  for (const Case& c : {Case{R"("A")", R"({"badge":"B"})"}, Case{R"("B")", R"({"badge":null})"},
                        Case{"null", R"({"badge":"A"})"}, Case{R"("C")", R"({"badge":"B"})"}}) {
    SCOPED_TRACE(c.badge);
    // Without this the profile cached by the previous case could stand in for the new answer and
    // its badge.
    tarvo::client::clear_cache<tarvo::client::User>(kUser);
    api.route("GET", "/tarvo-api/user/7",
              pc_test::closing(200, user_json(fmt::format(R"(,"badges":["A","B"],"badge":{})", c.badge))));
    make();
    ASSERT_TRUE(scene->own_profile());
    ASSERT_TRUE(tapped(scene->badge_button.inner));
    settle();
    ASSERT_FALSE(bodies("/tarvo-api/me/edit-profile").empty());
    // Requests pile up over the cases, so the last body is the one that belongs to this tap.
    EXPECT_EQ(bodies("/tarvo-api/me/edit-profile").back(), c.sent);
  }
}

TEST_F(ProfileSceneTest, WithoutBadgesThereIsNoBadgeButton) {
  log_in_as_user();
  api.route("GET", "/tarvo-api/user/7", pc_test::closing(200, user_json()));
  make();
  // The background button shows that the own-profile buttons were drawn, so the missing badge
  // button comes from the empty badge list and not from a foreign profile.
  EXPECT_TRUE(scene->background_button.inner.quad);
  EXPECT_FALSE(scene->badge_button.inner.quad);
}

TEST_F(ProfileSceneTest, EditBioSendsWhatWasEntered) {
  log_in_as_user();
  make();
  ASSERT_TRUE(tapped(scene->edit_bio_button.inner));
  // The input dialog answers for the request it was opened for.
  ui::return_input(tarvo::scene::kEditBioRequest, "new bio");
  settle();
  EXPECT_THAT(bodies("/tarvo-api/me/edit-profile"), ElementsAre(R"({"bio":"new bio"})"));
}

TEST_F(ProfileSceneTest, LogoutForgetsTheTokensAndLeaves) {
  log_in_as_user();
  make();
  ASSERT_TRUE(scene->logout_button.inner.quad);
  ASSERT_TRUE(tapped(scene->logout_button.inner));
  EXPECT_FALSE(tarvo::data::get_data()->tokens);
  EXPECT_FALSE(tarvo::data::get_data()->me);
  std::ifstream saved(std::filesystem::path(tt::test_data_folder()) / "data.json");
  const std::string text{std::istreambuf_iterator<char>(saved), {}};
  // A file that could not be opened reads as an empty string, which would satisfy both checks
  // below without proving anything.
  EXPECT_FALSE(text.empty());
  EXPECT_THAT(text, testing::Not(HasSubstr("tok-123")));
  EXPECT_THAT(text, testing::Not(HasSubstr("ref-456")));
  EXPECT_THAT(toasts(), ElementsAre("Logged out."));
  // Leaving waits for the fade-out: 0.2 s after the tap there is no next scene yet, and at 0.4 s
  // the scene is popped.
  now += 0.2;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  now += 0.2;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(scene->next_scene(clock)));
}

TEST_F(ProfileSceneTest, ARecordCardOpensTheLocalCopyAndTheWayBackFadesIn) {
  tarvo::client::clear_cache<tarvo::client::Chart>(81);
  api.route("GET", "/tarvo-api/record", pc_test::closing(200, "[" + record_json(1, 81, 990000) + "]"));
  api.route("GET", "/tarvo-api/chart/81", pc_test::closing(200, tt::chart_record_json(81, "Eighty-one")));
  {
    tarvo::data::LocalChart local;
    // The id ties this local copy to the record's chart. Its path and mods are what the song scene
    // must be opened with, as checked further down.
    local.info.id = 81;
    local.local_path = "download/81";
    local.mods.bits = engine::config::Mods::FADE_IN;
    tarvo::data::get_data_mut()->charts = {local};
  }
  api.route("GET", "/img/81.png", pc_test::closing(404, "", "text/plain"));
  make();
  ASSERT_EQ(scene->card_buttons.size(), 1u);
  ASSERT_TRUE(tapped(scene->card_buttons[0].inner));
  ASSERT_TRUE(scene->chart_opening);
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    // Zero-length frames let the chart's answer arrive without using up the delay before the song
    // scene, which the 0.36 s step below then passes in one go.
    frame(0);
    return scene->delayed_scene.has_value();
  }));
  ASSERT_EQ(songs->opened.size(), 1u);
  EXPECT_EQ(songs->opened[0].path, "download/81");
  EXPECT_EQ(songs->opened[0].mods, engine::config::Mods::FADE_IN);
  now += 0.36;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(scene->next_scene(clock)));

  // Back from the song scene: the overlay is gone and the screen fades in.
  ASSERT_TRUE(scene->enter(clock, std::nullopt));
  EXPECT_FALSE(scene->chart_opening);
  EXPECT_TRUE(scene->fading());
  now += 0.36;
  draw();
  EXPECT_FALSE(scene->fading());
}

TEST_F(ProfileSceneTest, CancellingTheChartOverlayDropsALateAnswer) {
  tarvo::client::clear_cache<tarvo::client::Chart>(82);
  api.route("GET", "/tarvo-api/record", pc_test::closing(200, "[" + record_json(1, 82, 500000) + "]"));
  api.route("GET", "/tarvo-api/chart/82", [&](const tt::RecordedRequest&) {
    gate.hold();
    return pc_test::closing(200, tt::chart_record_json(82, "Late", api.origin() + "/img/82.png"));
  });
  api.route("GET", "/img/82.png", pc_test::closing(404, "", "text/plain"));
  make();
  ASSERT_TRUE(tapped(scene->card_buttons[0].inner));
  ASSERT_TRUE(gate.wait_for_arrivals(1));
  draw();  // the overlay places its cancel button
  ASSERT_TRUE(scene->chart_opening);
  // The optional chart_opening is itself the overlay's cancel button, so tapping it also empties
  // it.
  ASSERT_TRUE(tapped(scene->chart_opening->inner));
  EXPECT_FALSE(scene->chart_opening);
  gate.release();
  // Nothing in the scene marks the arrival of a dropped answer, so there is no condition to wait
  // for. Twenty frames, a third of a second on the scene's clock, give it the chance to show up
  // wrongly.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_TRUE(songs->opened.empty());
  EXPECT_FALSE(scene->delayed_scene);
}

// The content drawn at the panel's origin: its height and where the first button went.
struct Content {
  float height = 0;
  float buttons_y = 0;
};

class ProfileContentTest : public ProfileSceneTest {
 protected:
  // Each call loads a new scene from the given answers. No one is logged in, so the friend button
  // is drawn and can serve as the mark for where the buttons begin.
  Content content_of(const std::string& user, const tt::FakeAnswer& records) {
    tarvo::client::clear_cache<tarvo::client::User>(kUser);
    for (int i = 0; i < 7; ++i) {
      // Charts 900 to 906 are made to fail, so the cards are laid out without chart data. The
      // range covers up to seven records from records().
      tarvo::client::clear_cache<tarvo::client::Chart>(900 + i);
      api.route("GET", fmt::format("/tarvo-api/chart/{}", 900 + i),
                pc_test::closing(404, R"({"error":"gone"})"));
    }
    api.route("GET", "/tarvo-api/user/7", pc_test::closing(200, user));
    api.route("GET", "/tarvo-api/record", records);
    make();
    ui::clear_shown_dialog();
    auto ui = h.ui();
    Content out;
    // This call places the buttons anew, relative to the content's origin, over the quads left by
    // the frames in make(). Reading button_y() before it would give the position inside the panel.
    out.height = scene->render_content(ui, static_cast<float>(now));
    out.buttons_y = button_y(scene->friend_button);
    return out;
  }
  static std::string records(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + record_json(i + 1, 900 + i, 800000);
    return out + "]";
  }
};

TEST_F(ProfileContentTest, LinesLeftOutMoveTheRestUp) {
  const tt::FakeAnswer none = pc_test::closing(200, "[]");
  const Content plain = content_of(user_json(), none);
  // An empty bio still has its line.
  EXPECT_FLOAT_EQ(content_of(user_json(R"(,"bio":"")"), none).buttons_y, plain.buttons_y);
  const Content more = content_of(user_json(R"(,"badges":["x"],"status":"afk")"), none);
  EXPECT_GT(more.buttons_y, plain.buttons_y + 0.02f);
  // The added lines lie above the buttons, so the whole content grows by exactly as much as the
  // buttons move down.
  EXPECT_NEAR(more.height - plain.height, more.buttons_y - plain.buttons_y, 1e-5);
}

TEST_F(ProfileContentTest, HeightWithAndWithoutRecords) {
  // A failed request and an empty list are different states: without an answer the records title
  // is left out, while an empty list still shows it.
  const Content absent = content_of(user_json(), pc_test::closing(500, R"({"error":"down"})"));
  const Content empty = content_of(user_json(), pc_test::closing(200, "[]"));
  const Content seven = content_of(user_json(), pc_test::closing(200, records(7)));
  // Without records: the cursor after the buttons, 0.1 and the 0.04 margin.
  const float cursor = absent.buttons_y + 0.19f + 0.2f + 0.11f;
  EXPECT_NEAR(absent.height, cursor + 0.14f, 1e-4);
  // The title and its gaps come in; seven records make four rows of 0.2.
  EXPECT_GT(empty.height, absent.height + 0.06f);
  EXPECT_NEAR(seven.height - empty.height, 0.8f, 1e-4);

  ASSERT_EQ(scene->card_buttons.size(), 7u);
  // These corners belong to the scene of the last content_of() call, the one with seven records,
  // so that call has to stay last.
  const auto corner = [&](std::size_t i) { return (*scene->card_buttons[i].inner.quad)[0]; };
  EXPECT_NEAR(corner(1).x - corner(0).x, 0.48f, 1e-4);
  EXPECT_NEAR(corner(6).x, corner(0).x, 1e-4);
  // The cards fill two columns row by row. Index 6 is therefore row 3, column 0: the same x as
  // card 0 and 3 * 0.2 = 0.6 further down.
  EXPECT_NEAR(corner(6).y - corner(0).y, 0.6f, 1e-4);
}

TEST_F(ProfileSceneTest, WithReducedMotionTheFadeEndsAtTheFirstFrame) {
  // The scene is built by hand here because make() would draw frames and finish the fade before it
  // could be looked at.
  tarvo::data::get_data_mut()->prefer_reduced_motion = true;
  scene =
      std::make_unique<ProfileScene>(kUser, pc_test::fake_icons(), pc_test::fake_ranks(), songs, &h.opener);
  ASSERT_TRUE(scene->enter(clock, std::nullopt));
  // The fade does begin on entering. The single draw that ends it runs without the clock having
  // moved, so it is the setting that ends it and not elapsed time.
  EXPECT_TRUE(scene->fading());
  draw();
  EXPECT_FALSE(scene->fading());
}

}  // namespace
