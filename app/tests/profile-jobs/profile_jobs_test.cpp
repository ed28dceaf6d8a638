#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "app/scene/profile/jobs.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "support/testing/temp_dir.h"
#include "ui/dialog.h"
#include "ui/file_slot.h"
#include "ui/input.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::scene::ProfileJobs;
using testing::ElementsAre;
using testing::HasSubstr;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr int kUser = 7;

std::string record_json(int id, int chart) {
  return fmt::format(
      R"({{"id":{},"player":7,"chart":{},"score":990000,"accuracy":0.99,"perfect":100,"good":2,)"
      R"("bad":0,"miss":1,"speed":1,"max_combo":90,"full_combo":false,"best":true,"mods":0,)"
      R"("time":"2024-03-01T12:00:00Z"}})",
      id, chart);
}

tarvo::client::ServiceConfig with_web_base(tarvo::client::ServiceConfig config, std::string base) {
  config.web_base_url = std::move(base);
  return config;
}

class ProfileJobsTest : public testing::Test {
 protected:
  explicit ProfileJobsTest(std::optional<std::string> web_base = std::nullopt)
      : scope_(web_base ? with_web_base(api_.service_config(), *web_base) : api_.service_config()) {
    api_.route("GET", "/tarvo-api/user/7", {200, R"({"id":7,"name":"Ann","badges":["A","B"],"badge":"A"})"});
    api_.route("GET", "/tarvo-api/record", {200, "[]"});
    api_.route("GET", "/tarvo-api/user/7/presence", {200, R"({"id":7,"online":true})"});
    api_.route("GET", "/tarvo-api/friend/status/7",
               {200, R"({"friend":false,"pending_out":false,"pending_in":false})"});
    for (const char* path :
         {"/tarvo-api/me/edit-profile", "/tarvo-api/friend/remove", "/tarvo-api/friend/respond",
          "/tarvo-api/friend/request", "/tarvo-api/challenge/create", "/tarvo-api/dm/send",
          "/tarvo-api/delete-account", "/tarvo-api/edit/avatar"})
      api_.route("POST", path, {200, "{}"});
  }
  ~ProfileJobsTest() override { tarvo::client::clear_cache<tarvo::client::User>(kUser); }

  std::unique_ptr<ProfileJobs> make() {
    auto jobs = std::make_unique<ProfileJobs>(kUser, tarvo::scene::ProfileEnv{&h_.opener, nullptr});
    settle(*jobs);
    return jobs;
  }
  // Polls until no job of the scene runs.
  void settle(ProfileJobs& jobs) {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(jobs.poll(h_.clock.t));
      return !jobs.user_job && !jobs.records_job && !jobs.presence_job && !jobs.friend_status_job &&
             !jobs.edit_job && !jobs.avatar_job && !jobs.delete_job && !jobs.web_ticket_job &&
             !jobs.background_job;
    }));
  }
  std::vector<std::string> bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : api_.requests_to(path)) out.push_back(r.body);
    return out;
  }
  // Every log line's message and fields, one text.
  std::string logged() {
    std::string out;
    for (const auto& r : h_.log.records()) {
      out += r.message.value_or("");
      for (const auto& [k, v] : r.fields) out += " " + k + "=" + v;
      out += "\n";
    }
    return out;
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& toast : h_.toasts()) out.push_back(toast.text);
    return out;
  }
  std::string dialog_text() {
    auto dialog = h_.dialog();
    return dialog ? (*dialog)->message : std::string();
  }

  tt::FakeService api_;
  tt::ServiceScope scope_;
  tt::PageHarness h_;
};

TEST(ProfileBackground, FitsWithin1920KeepingItsShape) {
  struct Case {
    int w, h, want_w, want_h;
  };
  for (const Case& c : {Case{3840, 2160, 1920, 1080}, Case{1000, 4000, 480, 1920},
                        Case{1920, 1920, 1920, 1920}, Case{640, 480, 640, 480}}) {
    SCOPED_TRACE(fmt::format("{}x{}", c.w, c.h));
    auto image =
        framework::Image::gen_image_color(std::uint16_t(c.w), std::uint16_t(c.h), {0.2f, 0.4f, 0.6f, 1});
    auto fitted = tarvo::scene::fit_within(std::move(image), 1920);
    ASSERT_TRUE(fitted) << fitted.error().one_line();
    EXPECT_EQ(fitted->width, c.want_w);
    EXPECT_EQ(fitted->height, c.want_h);
    ASSERT_EQ(fitted->bytes.size(), std::size_t(c.want_w) * c.want_h * 4);
    // A flat colour stays that colour through the filter.
    EXPECT_NEAR(fitted->bytes[(fitted->bytes.size() / 8) * 4 + 2], 153, 2);
  }
}

TEST(ProfileBadge, CyclesThroughTheBadgesThenNone) {
  const std::vector<std::string> badges{"A", "B"};
  struct Case {
    std::optional<std::string> current, next;
  };
  for (const Case& c : {Case{"A", "B"}, Case{"B", std::nullopt}, Case{std::nullopt, "A"}, Case{"C", "B"}}) {
    SCOPED_TRACE(c.current.value_or("none"));
    EXPECT_EQ(tarvo::scene::next_badge(badges, c.current), c.next);
  }
  EXPECT_EQ(tarvo::scene::next_badge({}, std::nullopt), std::nullopt);
}

TEST_F(ProfileJobsTest, UserArrivalAsksForPresenceAndFriendStatus) {
  auto jobs = make();
  ASSERT_TRUE(jobs->user);
  EXPECT_EQ(jobs->user->name, "Ann");
  ASSERT_TRUE(jobs->presence);
  EXPECT_TRUE(jobs->presence->online);
  EXPECT_EQ(jobs->friend_status, tarvo::client::FriendStatus{});
  ASSERT_EQ(api_.requests_to("/tarvo-api/record").size(), 1u);
  EXPECT_EQ(api_.requests_to("/tarvo-api/record")[0].query, "player=7");
  ASSERT_TRUE(jobs->records);
  EXPECT_TRUE(jobs->records->empty());
}

TEST_F(ProfileJobsTest, FailedLoadsShowTheirContextAndAskNothingMore) {
  // Each failure's dialog replaces the one shown, so the player sees the failure taken last
  // and the log keeps both. The records answer is held until the user's failure is shown,
  // so it is the last one whatever the workers' pace.
  auto records_held = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/user/7", {500, R"({"error":"down"})"});
  api_.route("GET", "/tarvo-api/record", [records_held](const tt::RecordedRequest&) {
    records_held->hold();
    return tt::FakeAnswer{200, "{}"};
  });
  auto jobs = std::make_unique<ProfileJobs>(kUser, tarvo::scene::ProfileEnv{&h_.opener, nullptr});
  EXPECT_TRUE(tt::PageHarness::wait_until([&] {
    EXPECT_TRUE(jobs->poll(h_.clock.t));
    return !jobs->user_job;
  }));
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to fetch user info."));
  EXPECT_TRUE(records_held->wait_for_arrivals(1));
  records_held->release();  // before any check that could end the test, so no handler is left waiting
  settle(*jobs);
  EXPECT_FALSE(jobs->user);
  EXPECT_FALSE(jobs->records);
  EXPECT_TRUE(api_.requests_to("/tarvo-api/user/7/presence").empty());
  EXPECT_TRUE(api_.requests_to("/tarvo-api/friend/status/7").empty());
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to load records."));
  EXPECT_THAT(logged(), HasSubstr("Failed to fetch user info."));
}

TEST_F(ProfileJobsTest, ThumbnailsWaitForTheFirstDrawingButNamesDoNot) {
  api_.route("GET", "/tarvo-api/record", {200, "[" + record_json(1, 5) + "]"});
  api_.route("GET", "/tarvo-api/chart/5",
             {200, tt::chart_record_json(5, "Song", api_.origin() + "/img/5.png")});
  const support::testing::TempDir folder;
  api_.route("GET", "/img/5.png", [&folder](const tt::RecordedRequest&) {
    std::string png = (folder / "thumb.png").string();
    support::must(framework::Image::gen_image_color(4, 4, framework::WHITE).export_png(png), "png");
    std::ifstream in(png, std::ios::binary);
    return tt::FakeAnswer{200, std::string(std::istreambuf_iterator<char>(in), {}), "image/png"};
  });
  auto jobs = make();
  ASSERT_TRUE(jobs->records);
  ASSERT_EQ(jobs->records->size(), 1u);
  auto& card = jobs->records->front();
  // Until then it shows the window thread's black placeholder, not a texture of its own
  // made on a worker without a GL context.
  EXPECT_EQ(card.illustration.texture.id(), tarvo::page::default_illustration().id());
  EXPECT_NE(card.illustration.texture.id(), 0u);
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    EXPECT_TRUE(jobs->poll(h_.clock.t));
    return !card.chart_name_job;
  }));
  EXPECT_EQ(card.chart_name, "Song");
  EXPECT_TRUE(api_.requests_to("/img/5.png").empty());

  card.illustration.notify();
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    EXPECT_TRUE(jobs->poll(h_.clock.t));
    return card.illustration.loaded();
  }));
  EXPECT_EQ(api_.requests_to("/img/5.png").size(), 1u);
}

TEST_F(ProfileJobsTest, ChangesSendTheirBodiesAndReloadTheUser) {
  auto jobs = make();
  struct Case {
    const char* name;
    std::function<void(ProfileJobs&)> start;
    std::string path, body;
  };
  const std::vector<Case> cases{
      {"empty bio", [](ProfileJobs& j) { j.start_bio_change(""); }, "/tarvo-api/me/edit-profile",
       R"({"bio":""})"},
      {"status", [](ProfileJobs& j) { j.start_status_change("afk \"now\""); }, "/tarvo-api/me/edit-profile",
       R"({"status":"afk \"now\""})"},
      {"badge after A", [](ProfileJobs& j) { j.start_badge_change(); }, "/tarvo-api/me/edit-profile",
       R"({"badge":"B"})"},
      {"dm", [](ProfileJobs& j) { j.start_dm("hi"); }, "/tarvo-api/dm/send", R"({"to_id":7,"content":"hi"})"},
      {"challenge", [](ProfileJobs& j) { j.start_challenge(); }, "/tarvo-api/challenge/create",
       R"({"to_id":7})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = api_.requests_to("/tarvo-api/user/7").size();
    const auto sent = bodies(c.path).size();
    c.start(*jobs);
    settle(*jobs);
    ASSERT_EQ(bodies(c.path).size(), sent + 1);
    EXPECT_EQ(bodies(c.path).back(), c.body);
    // The cached user was dropped, so the reload reached the service.
    EXPECT_EQ(api_.requests_to("/tarvo-api/user/7").size(), before + 1);
  }
  EXPECT_EQ(tarvo::data::get_data()->custom_status, "afk \"now\"");
  EXPECT_FALSE(h_.dialog());
}

TEST_F(ProfileJobsTest, FriendshipButtonFollowsTheShownStatus) {
  auto jobs = make();
  using FS = tarvo::client::FriendStatus;
  struct Case {
    std::optional<FS> shown;
    std::string label, path, body;
  };
  for (const Case& c : {
           Case{std::nullopt, "Add Friend", "/tarvo-api/friend/request", R"({"user_id":7})"},
           Case{FS{}, "Add Friend", "/tarvo-api/friend/request", R"({"user_id":7})"},
           Case{FS{true, false, true}, "Friends (tap to remove)", "/tarvo-api/friend/remove",
                R"({"user_id":7})"},
           Case{FS{false, true, false}, "Request Sent (tap to cancel)", "/tarvo-api/friend/remove",
                R"({"user_id":7})"},
           Case{FS{false, false, true}, "Accept Friend Request", "/tarvo-api/friend/respond",
                R"({"user_id":7,"accept":true})"},
       }) {
    SCOPED_TRACE(c.label + " " + c.path);
    jobs->friend_status = c.shown;
    EXPECT_EQ(jobs->friend_button_label(), c.label);
    const auto sent = bodies(c.path).size();
    jobs->start_friend_action();
    settle(*jobs);
    ASSERT_EQ(bodies(c.path).size(), sent + 1);
    EXPECT_EQ(bodies(c.path).back(), c.body);
  }
}

TEST_F(ProfileJobsTest, ChallengeToastOnlyWhenTheServiceTookIt) {
  auto jobs = make();
  api_.route("POST", "/tarvo-api/challenge/create", {500, R"({"error":"busy"})"});
  jobs->start_challenge();
  settle(*jobs);
  EXPECT_THAT(toasts(), testing::Not(testing::Contains("1v1 challenge sent!")));
  EXPECT_THAT(dialog_text(), HasSubstr("busy"));

  ui::clear_shown_dialog();
  api_.route("POST", "/tarvo-api/challenge/create", {200, "{}"});
  jobs->start_challenge();
  settle(*jobs);
  EXPECT_THAT(toasts(), testing::Contains("1v1 challenge sent!"));
  EXPECT_FALSE(h_.dialog());
}

TEST_F(ProfileJobsTest, ALaterChangeDetachesTheEarlierOne) {
  auto jobs = make();
  // The first request is still held when the body ends: its handler keeps the gate alive
  // past the release, or it would wake on a gate already gone with the test's stack.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("POST", "/tarvo-api/me/edit-profile", [gate](const tt::RecordedRequest& r) {
    if (r.body == R"({"bio":"first"})") {
      gate->hold();
      return tt::FakeAnswer{500, R"({"error":"first failed"})"};
    }
    return tt::FakeAnswer{200, "{}"};
  });
  jobs->start_bio_change("first");
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  jobs->start_bio_change("second");
  settle(*jobs);
  gate->release();
  EXPECT_THAT(bodies("/tarvo-api/me/edit-profile"), ElementsAre(R"({"bio":"first"})", R"({"bio":"second"})"));
  EXPECT_FALSE(h_.dialog());
}

TEST_F(ProfileJobsTest, PickedAvatarIsCheckedBeforeAnythingIsSent) {
  api_.route("POST", "/tarvo-api/upload/avatar", {200, R"({"id":"f1"})"});
  auto jobs = make();
  const auto dir = h_.root_dir;
  const std::string png = (dir / "a.png").string(), text = (dir / "a.txt").string(),
                    big = (dir / "big.png").string();
  support::must(framework::Image::gen_image_color(4, 4, framework::WHITE).export_png(png), "png");
  std::ofstream(text) << "not a picture";
  {
    // A real PNG header followed by padding past the limit.
    std::ifstream in(png, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    bytes.resize(tarvo::scene::kMaxPickedImageBytes + 1);
    std::ofstream(big, std::ios::binary) << bytes;
  }
  for (const std::string& path : {(dir / "missing.png").string(), text, big}) {
    SCOPED_TRACE(path);
    ui::clear_shown_dialog();
    ui::return_file(tarvo::scene::kAvatarRequest, path);
    settle(*jobs);
    EXPECT_THAT(dialog_text(), HasSubstr("Failed to update avatar."));
  }
  EXPECT_TRUE(api_.requests_to("/tarvo-api/upload/avatar").empty());
  EXPECT_TRUE(api_.requests_to("/tarvo-api/edit/avatar").empty());

  ui::clear_shown_dialog();
  ui::return_file(tarvo::scene::kAvatarRequest, png);
  settle(*jobs);
  ASSERT_EQ(api_.requests_to("/tarvo-api/upload/avatar").size(), 1u);
  EXPECT_THAT(bodies("/tarvo-api/edit/avatar"), ElementsAre(R"({"file":"f1"})"));
  EXPECT_THAT(toasts(), testing::Contains("Avatar updated."));
  EXPECT_FALSE(h_.dialog());
}

TEST_F(ProfileJobsTest, OtherRequestIdsGoBackForTheirOwner) {
  auto jobs = make();
  ui::return_file("someone_else", "/x");
  ui::return_input("other_input", "t");
  ASSERT_TRUE(jobs->poll(0));
  EXPECT_EQ(ui::take_file(), (ui::FileAnswer{"someone_else", "/x"}));
  EXPECT_EQ(ui::take_input(), (ui::InputAnswer{"other_input", "t"}));
  EXPECT_FALSE(jobs->edit_job);
  EXPECT_FALSE(jobs->avatar_job);
}

TEST_F(ProfileJobsTest, FailedBackgroundIsShownOnceAndNotTriedAgain) {
  api_.route("GET", "/tarvo-api/user/7",
             {200, R"({"id":7,"name":"Ann","profile_bg":")" + api_.origin() + R"(/bg/missing.png"})"});
  auto jobs = make();
  ASSERT_TRUE(jobs->user);
  settle(*jobs);
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to load profile background"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(jobs->poll(0));
  EXPECT_FALSE(jobs->background_job);
  EXPECT_EQ(api_.requests_to("/bg/missing.png").size(), 1u);
  EXPECT_FALSE(jobs->background);
}

TEST_F(ProfileJobsTest, DeletionOnlyAfterConfirm) {
  auto jobs = make();
  for (int button : {0, 1}) {
    SCOPED_TRACE(button);
    jobs->show_delete_dialog();
    auto dialog = h_.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_THAT((*dialog)->message, HasSubstr("Are you sure you want to continue?"));
    (*dialog)->listener(**dialog, button);
    settle(*jobs);
  }
  EXPECT_THAT(bodies("/tarvo-api/delete-account"), ElementsAre("null"));
  EXPECT_THAT(toasts(), testing::Contains("Account deletion request has been submitted."));

  api_.route("POST", "/tarvo-api/delete-account", {403, R"({"error":"no"})"});
  jobs->show_delete_dialog();
  ui::with_shown_dialog([](ui::Dialog& d) { d.listener(d, 1); });
  settle(*jobs);
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to delete account."));
}

TEST_F(ProfileJobsTest, ViewInWebOpensTheWebSitesProfilePage) {
  auto jobs = make();
  ASSERT_TRUE(jobs->view_in_web());
  EXPECT_THAT(h_.opened_urls(), ElementsAre(api_.origin() + "/web/profile/7"));
}

TEST_F(ProfileJobsTest, WebLoginRefusesAnAddressThatIsNotHttps) {
  api_.route("POST", "/tarvo-api/me/web-ticket", {200, R"({"ticket":"T0P"})"});
  auto jobs = make();
  jobs->start_web_login();
  settle(*jobs);
  EXPECT_TRUE(h_.opened_urls().empty());
  EXPECT_THAT(dialog_text(), HasSubstr("Failed to open web login."));
}

class WebLoginTest : public ProfileJobsTest {
 protected:
  WebLoginTest() : ProfileJobsTest("https://web.example") {}
};

TEST_F(WebLoginTest, OneTicketAtATimeAndTheTicketNeverInAnError) {
  auto gate = std::make_shared<tt::Gate>();
  api_.route("POST", "/tarvo-api/me/web-ticket", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, R"({"ticket":"T0P"})"};
  });
  auto jobs = make();
  jobs->start_web_login();
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  jobs->start_web_login();
  jobs->start_web_login();
  gate->release();
  settle(*jobs);
  EXPECT_EQ(api_.requests_to("/tarvo-api/me/web-ticket").size(), 1u);
  EXPECT_THAT(h_.opened_urls(), ElementsAre("https://web.example/auth/app#ticket=T0P"));

  h_.opener.failure = "no handler";
  jobs->start_web_login();
  support::Result<void> polled;
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    polled = jobs->poll(0);
    return !jobs->web_ticket_job;
  }));
  ASSERT_FALSE(polled);
  EXPECT_EQ(polled.error().one_line(), "failed to open web login");
  EXPECT_THAT(logged(), testing::Not(HasSubstr("T0P")));
}

// The name goes to the clipboard once the user is known, with its toast; before that
// nothing is copied.
TEST_F(ProfileJobsTest, CopyNamePutsTheShownNameOnTheClipboard) {
  auto jobs = std::make_unique<ProfileJobs>(kUser, tarvo::scene::ProfileEnv{&h_.opener, nullptr});
  jobs->copy_name();
  EXPECT_FALSE(h_.ui_host.display.clipboard);
  EXPECT_TRUE(toasts().empty());
  settle(*jobs);
  jobs->copy_name();
  EXPECT_EQ(h_.ui_host.display.clipboard, "Ann");
  EXPECT_THAT(toasts(), ElementsAre("Name copied."));
}

// Logout drops the session and the stored account, keeps a language chosen, and says so.
TEST_F(ProfileJobsTest, LogoutForgetsTheSessionAndFixesTheLanguage) {
  auto jobs = make();
  {
    auto data = tarvo::data::get_data_mut();
    data->language.reset();
    data->me = tarvo::client::User{};
  }
  ASSERT_TRUE(tarvo::client::set_token("tok"));
  ASSERT_TRUE(tarvo::client::bearer_header_for(api_.origin() + "/tarvo-api/me"));
  jobs->logout();
  EXPECT_FALSE(tarvo::client::bearer_header_for(api_.origin() + "/tarvo-api/me"));
  EXPECT_FALSE(tarvo::data::get_data()->me);
  EXPECT_FALSE(tarvo::data::get_data()->tokens);
  EXPECT_TRUE(tarvo::data::get_data()->language);
  EXPECT_THAT(toasts(), ElementsAre("Logged out."));
}

}  // namespace
