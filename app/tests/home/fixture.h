#pragma once
// The home page on the page harness: the loopback fake service, recording destinations, a
// recording room host and installer, a terms gate of its own and a seeded generator.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "service/client/session.h"
#include "service/data/data.h"
#include "app/login.h"
#include "app/page/home.h"
#include "app/kit/terms.h"
#include "service/testing/fake_service.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "l10n/global.h"
#include "ui/dialog.h"
#include "platform/testing/fakes.h"

namespace hometest {

namespace tt = tarvo::testing;
namespace home = tarvo::page::home;
using framework::Rect;
using framework::Vec2;

inline constexpr const char* kMe = R"({"id":7,"name":"mira","rks":12.34})";

struct RecordingRooms final : home::ChallengeRoomHost {
  std::vector<std::pair<float, std::string>> joined;
  std::vector<std::string> created;
  void join_challenge_room(float rt, const std::string& room) override { joined.emplace_back(rt, room); }
  void create_challenge_room(const std::string& room) override { created.push_back(room); }
};

inline Vec2 centre(const ui::RectButton& b) {
  const auto& q = *b.quad;
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}

// A texture handle without a GL object, for the icon set.
inline engine::SharedTexture fake_texture(std::uint32_t id) {
  framework::Texture2D t = framework::Texture2D::empty();
  t.raw.texture = id;
  return engine::SharedTexture::unowned(t);
}

inline tarvo::icons::SharedIcons fake_icons() {
  auto icons = std::make_shared<tarvo::icons::Icons>();
  std::uint32_t n = 100;
  for (auto* t : {&icons->icon, &icons->resume, &icons->medal, &icons->respack, &icons->message,
                  &icons->settings, &icons->language, &icons->back, &icons->user, &icons->search})
    *t = fake_texture(n++);
  return icons;
}

class HomeTest : public ::testing::Test {
 public:
  HomeTest() : scope(api.service_config()), terms(&h.opener, [] { return support::Result<void>{}; }) {
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    reset_record();
    accept_terms();
    // Routes every page load may reach, so that nothing but what a test looks at fails.
    api.route("GET", "/tarvo-api/me/char", tt::FakeAnswer(500, "no character here", "text/plain"));
  }
  ~HomeTest() override {
    page.reset();
    (void)home::take_pending_download();
    ui::clear_shown_dialog();
    reset_record();
  }

  static void reset_record() {
    auto d = tarvo::data::get_data_mut();
    d->me.reset();
    d->tokens.reset();
    d->charts.clear();
    d->config = {};
    d->custom_status.reset();
    d->message_check_time.reset();
    d->ignored_version.reset();
    d->character.reset();
    d->terms_modified.reset();
    d->language.reset();
  }
  void accept_terms() {
    tarvo::data::get_data_mut()->terms_modified = "stamp";
    terms.verified = true;
  }
  // A logged-in player with a stored session, as after a login.
  void log_in() {
    {
      auto d = tarvo::data::get_data_mut();
      tarvo::client::User me;
      me.id = 7;
      me.name = "mira";
      d->me = me;
      d->tokens = tarvo::client::TokenPair{"tok", "ref"};
    }
    ASSERT_TRUE(tarvo::client::set_token("tok"));
  }

  home::HomeEnv env() {
    home::HomeEnv e;
    e.root = &h.root;
    e.terms = &terms;
    e.opener = &h.opener;
    e.installer.starter = &starter;
    e.installer.exit = [this] { ++exits; };
    e.seed = 7;
    return e;
  }
  // The page with the given destinations and start-up jobs.
  void build(home::HomeDestinations destinations, home::StartupJobs jobs = {},
             tarvo::data::StartupNotes notes = {}) {
    page =
        std::make_unique<home::HomePage>(fake_icons(), std::make_unique<tarvo::login::Login>(gate),
                                         std::move(destinations), std::move(jobs), std::move(notes), env());
    page->set_room_host(rooms);
  }
  void build() { build(dest.all()); }

  void frame() {
    ASSERT_TRUE(page->update(h.state()).has_value());
    draw();
  }
  void draw() {
    ui::Ui ui = h.ui();
    ASSERT_TRUE(page->render(ui, h.state()).has_value());
  }
  // Updates (5 ms apart) until `done` answers true; false only at the hang limit.
  bool frames_until(const std::function<bool()>& done) {
    return tarvo::testing::PageHarness::wait_until([&] {
      auto r = page->update(h.state());
      EXPECT_TRUE(r.has_value()) << r.error().one_line();
      return done();
    });
  }
  // A tap at p; whether the page took the press and the release.
  std::pair<bool, bool> tap(Vec2 p) {
    auto touches = tt::PageHarness::tap(p);
    auto down = page->touch(touches[0], h.state());
    auto up = page->touch(touches[1], h.state());
    EXPECT_TRUE(down.has_value() && up.has_value());
    return {down.value_or(false), up.value_or(false)};
  }
  void tap(const ui::ShadowButton& b) { tap(centre(b.inner)); }

  std::optional<std::string> dialog_title() {
    std::optional<std::string> out;
    ui::with_shown_dialog([&](ui::Dialog& d) { out = d.title; });
    return out;
  }
  std::optional<std::string> dialog_message() {
    std::optional<std::string> out;
    ui::with_shown_dialog([&](ui::Dialog& d) { out = d.message; });
    return out;
  }
  // Presses button `index` of the shown dialog through its listener.
  void answer_dialog(std::int32_t index) {
    ui::with_shown_dialog([&](ui::Dialog& d) {
      ASSERT_TRUE(d.listener);
      (void)d.listener(d, index);
    });
    ui::clear_shown_dialog();
  }
  std::vector<std::string> toast_texts() {
    std::vector<std::string> out;
    for (const auto& t : h.toasts()) out.push_back(t.text);
    return out;
  }

  tt::FakeService api;
  tt::ServiceScope scope;
  tt::PageHarness h;
  tarvo::scene::Terms terms;
  std::shared_ptr<tarvo::scene::LoginTerms> gate = std::make_shared<tarvo::scene::LoginTerms>(terms);
  tt::RecordingDestinations dest;
  std::shared_ptr<RecordingRooms> rooms = std::make_shared<RecordingRooms>();
  platform::testing::RecordingStarter starter;
  int exits = 0;
  std::unique_ptr<home::HomePage> page;
};

}  // namespace hometest
