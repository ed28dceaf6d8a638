// Touches of the home page: a newcomer's first screen, the fades, the character panel and
// the actions the terms gate holds back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace hometest {
namespace {

using ButtonOf = ui::ShadowButton home::HomePage::*;

struct Entry {
  const char* name;
  ButtonOf button;
  // What a logged-out player gets online and offline: a page name, "login", or a toast.
  const char* online;
  const char* offline;
};

const Entry kEntries[] = {
    {"play", &home::HomePage::btn_play, "play", "play"},
    {"search", &home::HomePage::btn_search, "search", "Not available offline."},
    {"events", &home::HomePage::btn_event, "login", "Not available offline."},
    {"messages", &home::HomePage::btn_message, "messages", "Not available offline."},
    {"friends", &home::HomePage::btn_friends, "login", "Not available offline."},
    {"settings", &home::HomePage::btn_settings, "settings", "settings"},
    {"respacks", &home::HomePage::btn_respack, "respacks", "respacks"},
    {"user card", &home::HomePage::btn_user, "login", "login"},
};

// What a tap on the entry led to.
std::string outcome(HomeTest& t, home::HomePage& page) {
  const std::string pushed = tt::pushed_name(page.next_page());
  if (!pushed.empty()) return pushed;
  if (page.login->panel_anim.start) return "login";
  auto toasts = t.h.toasts();
  return toasts.empty() ? "nothing" : toasts.back().text;
}

class Newcomer : public HomeTest {
 public:
  void TestBody() override {}
};

TEST(HomeTouch, ANewcomerReachesEveryEntryOrIsToldWhyNot) {
  for (const bool offline : {false, true}) {
    for (const Entry& e : kEntries) {
      SCOPED_TRACE(std::string(e.name) + (offline ? " offline" : " online"));
      Newcomer t;
      tarvo::data::get_data_mut()->config.offline_mode = offline;
      t.build();
      t.frame();
      t.tap((*t.page).*e.button);
      EXPECT_EQ(outcome(t, *t.page), offline ? e.offline : e.online);
      // Nothing else was opened.
      const bool pushed = std::string(offline ? e.offline : e.online) != "login" &&
                          std::string(offline ? e.offline : e.online).find(' ') == std::string::npos;
      EXPECT_EQ(t.dest.opened->size(), pushed ? 1u : 0u);
    }
  }
}

TEST_F(HomeTest, TheOfflineToastIsStillDrawnASecondAfterTheTapThatMadeIt) {
  double now = 0;
  ui::set_toast_clock_for_tests(engine::TimeManager::manual([&now] { return now; }));
  tarvo::data::get_data_mut()->config.offline_mode = true;
  build();
  frame();
  tap(page->btn_search);
  ASSERT_EQ(toast_texts(), std::vector<std::string>{"Not available offline."});
  // The scene stack's overlay passes, 60 a second, from the frame of the tap on.
  std::size_t error_box_vertices = 0;
  for (int i = 0; i <= 60; ++i) {
    now = i / 60.0;
    h.reset_batch();
    ui::Ui ui = h.ui();
    ui::draw_toasts(ui);
  }
  for (const auto& v : h.batched())
    error_box_vertices += v.color[0] == 244 && v.color[1] == 66 && v.color[2] == 53 && v.color[3] == 255;
  EXPECT_GT(error_box_vertices, 0u) << "the toast was not drawn a second after the tap";
  const auto toasts = h.toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_FLOAT_EQ(toasts[0].end, 2.0f) << "the toast was ended before its time";
}

TEST(HomeTouch, AnEmptySlotSaysItIsNotAvailableYet) {
  for (const Entry& e : kEntries) {
    if (std::string(e.online) == "login") continue;
    SCOPED_TRACE(e.name);
    Newcomer t;
    t.build(t.dest.only({}));
    t.frame();
    t.tap((*t.page).*e.button);
    EXPECT_EQ(outcome(t, *t.page), "Not available yet.");
  }
}

TEST_F(HomeTest, TouchesDuringTheSceneFadesAreSwallowed) {
  log_in();
  build();
  frame();
  tap(page->btn_user);
  EXPECT_EQ(*dest.opened, std::vector<std::string>{"profile 7"});
  EXPECT_TRUE(page->returning_from_scene);

  // During the fade out the Play card does nothing, and the scene waits 0.35 s.
  h.advance(0.2f);
  draw();
  EXPECT_EQ(tap(centre(page->btn_play.inner)), std::make_pair(true, true));
  EXPECT_EQ(tt::pushed_name(page->next_page()), "");
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(page->next_scene(h.state())));
  h.advance(0.16f);
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(page->next_scene(h.state())));

  // Back from the scene: the fade in swallows touches too, then ends.
  h.advance(3);
  ASSERT_TRUE(page->enter(h.state()));
  EXPECT_FALSE(page->returning_from_scene);
  draw();
  tap(page->btn_play);
  EXPECT_EQ(tt::pushed_name(page->next_page()), "");
  h.advance(0.36f);
  draw();
  EXPECT_TRUE(std::isnan(page->pending_scene.time));
  tap(page->btn_play);
  EXPECT_EQ(tt::pushed_name(page->next_page()), "play");
}

TEST_F(HomeTest, AnOpenCharacterPanelLeavesOnlyTheUserCardAndTheCharacterArea) {
  build();
  h.advance(1);
  frame();
  tap(centre(page->char_toggle));
  EXPECT_FLOAT_EQ(page->char_panel.to, 1);
  // A press while the panel still moves does nothing.
  h.advance(0.2f);
  tap(centre(page->char_toggle));
  EXPECT_FLOAT_EQ(page->char_panel.to, 1);
  h.advance(0.4f);
  draw();
  EXPECT_EQ(page->char_panel.now(h.clock.rt), 1);

  for (ButtonOf b : {&home::HomePage::btn_play, &home::HomePage::btn_search, &home::HomePage::btn_settings,
                     &home::HomePage::btn_respack}) {
    tap((*page).*b);
    EXPECT_EQ(tt::pushed_name(page->next_page()), "");
  }
  EXPECT_TRUE(dest.opened->empty());

  // The link opens the account page of the web site.
  tap(centre(page->btn_change_char));
  EXPECT_EQ(h.opened_urls(), std::vector<std::string>{api.origin() + "/web/settings/account"});

  tap(page->btn_user);
  EXPECT_TRUE(page->login->panel_anim.start);

  // The panel closes again, and the buttons answer.
  page->login = std::make_unique<tarvo::login::Login>(gate);
  tap(centre(page->char_toggle));
  EXPECT_FLOAT_EQ(page->char_panel.to, 0);
  h.advance(0.6f);
  draw();
  tap(page->btn_play);
  EXPECT_EQ(tt::pushed_name(page->next_page()), "play");
}

TEST_F(HomeTest, EventsAndMessagesOpenOnceTheTermsAreAcceptedButFriendsDoNot) {
  log_in();
  tarvo::data::get_data_mut()->terms_modified.reset();
  terms.verified = false;
  ASSERT_TRUE(terms.pending_stamp->set("new terms"));
  build();
  frame();
  struct Case {
    ButtonOf button;
    std::optional<home::HeldBack> held;
    std::string opens;
  };
  for (const Case& c : {Case{&home::HomePage::btn_event, home::HeldBack::Events, "events"},
                        Case{&home::HomePage::btn_message, home::HeldBack::Messages, "messages"},
                        Case{&home::HomePage::btn_friends, std::nullopt, ""}}) {
    SCOPED_TRACE(c.opens);
    tap((*page).*c.button);
    EXPECT_EQ(page->pending_action, c.held);
    EXPECT_EQ(tt::pushed_name(page->next_page()), "");
    ui::clear_shown_dialog();  // the acceptance question
    // Accepted: the next update repeats the held-back action once.
    terms.resume->store(true);
    frame();
    EXPECT_EQ(tt::pushed_name(page->next_page()), c.opens);
    EXPECT_FALSE(page->pending_action);
    frame();
    EXPECT_EQ(tt::pushed_name(page->next_page()), "");
    terms.resume->store(false);
  }
}

// The service cannot give the terms: the tap's check fails, its error is told once and OK
// closes it, the action it held back goes, and no other check starts (nor its loading
// overlay) until the player taps again.
TEST_F(HomeTest, AFailedTermsCheckIsToldOnceAndStartsNoOther) {
  const std::string kTermsPath = "/tarvo-api" + tarvo::scene::terms_path();
  log_in();
  tarvo::data::get_data_mut()->terms_modified.reset();
  terms.verified = false;
  api.route("HEAD", kTermsPath, tt::FakeAnswer{500, ""});
  build();
  frame();
  const auto failure_shown = [&] {
    return dialog_message().value_or("").starts_with("Failed to fetch Terms of Service and Privacy Policy.");
  };
  const auto errors_told = [&] {
    std::size_t n = 0;
    for (const auto& r : h.log.records())
      n += r.message && r.message->starts_with("show error: Failed to fetch Terms");
    return n;
  };
  // Whether the loading overlay is still held up after the scene stack's next draw.
  const auto overlay_up = [&] {
    engine::TimeManager clock = engine::TimeManager::manual([] { return 0.0; });
    ui::Ui ui = h.ui();
    if (ui::draw_loading_overlay(ui, clock)) ui::clear_loading_overlay();
    return ui::is_loading_shown();
  };
  const auto checking = [&] {
    std::lock_guard lock(terms.task_mutex);
    return terms.task.has_value();
  };
  struct Case {
    ButtonOf button;
    std::optional<home::HeldBack> held;
    const char* name;
  };
  for (const Case& c : {Case{&home::HomePage::btn_event, home::HeldBack::Events, "events"},
                        Case{&home::HomePage::btn_message, home::HeldBack::Messages, "messages"},
                        Case{&home::HomePage::btn_friends, std::nullopt, "friends"}}) {
    SCOPED_TRACE(c.name);
    h.log.clear();
    const std::size_t asked = api.requests_to(kTermsPath).size();
    tap((*page).*c.button);
    EXPECT_EQ(page->pending_action, c.held);
    EXPECT_TRUE(checking());
    ASSERT_TRUE(frames_until(failure_shown));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(checking()) << "a failed check started another";
    EXPECT_FALSE(overlay_up());
    EXPECT_EQ(api.requests_to(kTermsPath).size(), asked + 1);
    EXPECT_EQ(errors_told(), 1u);
    EXPECT_FALSE(page->pending_action) << "the held action outlived its failed check";
    answer_dialog(1);  // OK
    frame();
    EXPECT_FALSE(dialog_title());
  }
  // A held action goes even when the tap itself is what collects the failure.
  tap(page->btn_event);
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    std::lock_guard lock(terms.task_mutex);
    return terms.task && terms.task->peek()->has_value();
  }));
  ui::clear_shown_dialog();
  tap(page->btn_message);
  EXPECT_TRUE(failure_shown());
  frame();
  EXPECT_FALSE(page->pending_action);
  EXPECT_FALSE(checking());
}

}  // namespace
}  // namespace hometest
