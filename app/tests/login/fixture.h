/*
 * Steps a Login by hand: touch, update and render are given the time by the test, so animations
 * advance without waiting. A frame has to be drawn before a button is tapped, because drawing
 * places the quads that the tap positions are read from. Requests run on a real runtime, and their
 * results are picked up by repeated updates. The locale, messages, shown dialog, motion preference
 * and key input are global, so the fixture resets what one test could leave to the next.
 */
#pragma once
// The login dialog over a headless UI, the loopback fake service and a scripted terms gate.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "service/data/data.h"
#include "app/login.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "ui/message.h"
#include "ui/testing/ui_audio.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "framework/context.h"
#include "l10n/global.h"
#include "l10n/local.h"
#include "support/runtime.h"

namespace logintest {

namespace tt = tarvo::testing;
using framework::KeyCode;
using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;
using tarvo::login::Login;

inline constexpr const char* kLoginOk = R"({"id":7,"token":"tok-new","refreshToken":"ref-new"})";
inline constexpr const char* kMe = R"({"id":7,"name":"mira"})";

struct FakeTerms : tarvo::login::TermsGate {
  bool allow = true;
  bool proceed = false;
  int polls = 0;
  struct Question {
    std::string title, message;
    std::shared_ptr<std::atomic<bool>> flag;
  };
  std::vector<Question> questions;

  bool check() override { return allow; }
  void poll() override { ++polls; }
  // Hands out a set proceed once and resets it, so a second call returns false until the test sets
  // it again.
  bool take_proceed() override { return std::exchange(proceed, false); }
  void confirm_dialog(std::string title, std::string message,
                      std::shared_ptr<std::atomic<bool>> flag) override {
    // Keeps the caller's own flag, so a test can answer the question by storing into it.
    questions.push_back({std::move(title), std::move(message), std::move(flag)});
  }
};

// Averages the opposite corners 0 and 2: (0.1, 0.2) and (0.3, 0.4) give (0.2, 0.3). The button
// must have been drawn, since quad is dereferenced unchecked.
inline Vec2 centre(const ui::RectButton& b) {
  const auto& q = *b.quad;
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}

class LoginTest : public ::testing::Test {
 protected:
  LoginTest()
      : scope(api.service_config()),
        enter(rt.enter()),
        terms(std::make_shared<FakeTerms>()),
        login(std::make_unique<Login>(terms)) {
    // Tests compare message text, so the language is fixed.
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    ui::reset_messages_for_tests();
    ui::clear_shown_dialog();
    tarvo::data::get_data_mut()->prefer_reduced_motion = false;
  }
  ~LoginTest() override {
    // A task still running is finished before the Login it belongs to is destroyed.
    drain();
    login.reset();
    ui::clear_shown_dialog();
    ui::reset_messages_for_tests();
    tarvo::data::get_data_mut()->prefer_reduced_motion = false;
  }

  void frame(float t) {
    ui::Ui ui = ui_host.make_ui();
    login->render(ui, t);
  }
  // Opens the dialog, lets the opening end and draws it once so the buttons are placed.
  void open_shown(float t = 0) {
    login->open(t);
    // 0.6 s is past the 0.5 s opening. A failed ASSERT leaves only this helper, and the test body
    // goes on.
    ASSERT_TRUE(login->update(t + 0.6f).has_value());
    ASSERT_TRUE(login->shown);
    frame(t + 0.6f);
  }
  // Started then Ended at p; both answers.
  std::pair<bool, bool> tap(Vec2 p, float t, std::uint64_t id = 1) {
    const bool down = login->touch(Touch{id, TouchPhase::Started, p, 0}, t);
    const bool up = login->touch(Touch{id, TouchPhase::Ended, p, 0}, t);
    return {down, up};
  }
  // One frame of keyboard input: characters in typing order, then the keys.
  void keys(const std::u32string& typed, std::vector<KeyCode> pressed = {}) {
    auto& c = framework::get_context();
    c.chars_pressed.assign(typed.begin(), typed.end());  // the newest at the back
    c.keys_pressed.clear();
    c.keys_pressed.insert(pressed.begin(), pressed.end());
    ASSERT_TRUE(login->update(10).has_value());
    c.chars_pressed.clear();
    c.keys_pressed.clear();
  }
  // Updates until the running task has been taken (at most 10 s); update's answer.
  support::Result<void> finish(float t = 20) {
    // 2000 rounds of 5 ms make the 10 s. Without a running task the loop is skipped and a failure
    // is recorded, which is why drain checks first.
    for (int i = 0; i < 2000 && login && login->task; ++i) {
      auto r = login->update(t);
      if (!login->task) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "task did not end";
    return {};
  }
  void drain() {
    if (login && login->task) (void)finish();
  }
  std::optional<std::string> dialog_message() {
    std::optional<std::string> out;
    ui::with_shown_dialog([&](ui::Dialog& d) { out = d.message; });
    return out;
  }

  // Declaration order matters: scope is built from api, enter from rt and login from terms.
  // Destruction runs in reverse, so the guard goes before its runtime.
  tt::HeadlessUi ui_host;
  tt::FakeService api;
  tt::ServiceScope scope;
  support::Runtime rt;
  support::Runtime::EnterGuard enter;
  std::shared_ptr<FakeTerms> terms;
  std::unique_ptr<Login> login;
};

}  // namespace logintest
