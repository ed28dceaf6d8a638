// The dialog's touches, keyboard editing and animations.

#include <string>
#include <vector>

#include "fixture.h"

namespace logintest {
namespace {

using tarvo::login::PendingAction;

TEST_F(LoginTest, StartValues) {
  EXPECT_FALSE(login->shown);
  EXPECT_FALSE(login->panel_anim.start);
  EXPECT_FLOAT_EQ(login->panel_anim.duration, 0.5f);
  EXPECT_FLOAT_EQ(login->panel_anim.offset, -0.4f);
  EXPECT_FALSE(login->show_register);
  EXPECT_FALSE(login->editing);
  EXPECT_EQ(login->focus, 0);
  EXPECT_EQ(login->pending_action, PendingAction::None);
  EXPECT_FALSE(login->task);
  EXPECT_FALSE(login->pending_retry);
  EXPECT_FALSE(login->confirm_flag->load());
  EXPECT_FLOAT_EQ(login->email_btn.config.radius, 0.005f);
  EXPECT_TRUE(login->login_btn.play_sound);
}

// Update is what ends the opening, and touches see three states: hidden returns false, opening
// returns true and drops the touch, and shown handles it.
TEST_F(LoginTest, OpeningAndClosing) {
  // A hidden dialog lets touches through but still polls the terms.
  EXPECT_FALSE(login->touch(Touch{1, TouchPhase::Started, {0, 0}, 0}, 0));
  ASSERT_TRUE(login->update(0).has_value());
  EXPECT_EQ(terms->polls, 1);

  login->open(1);
  // With the 0.5 s duration, an opening begun at 1 has run only 0.4 s here, so shown is still
  // false; the update at 1.6 is past the end at 1.5.
  ASSERT_TRUE(login->update(1.4f).has_value());
  EXPECT_FALSE(login->shown);
  EXPECT_TRUE(login->touch(Touch{1, TouchPhase::Started, {0, 0.5f}, 0}, 1.4f));  // opening eats it
  EXPECT_TRUE(login->panel_anim.start);
  ASSERT_TRUE(login->update(1.6f).has_value());
  EXPECT_TRUE(login->shown);
  EXPECT_FALSE(login->panel_anim.start);
}

// Where a touch starts decides whether it closes the dialog, so a drag from (0, 0) out to (0, 0.5)
// leaves it open. The touch bounds are tighter than the drawn panel: y of 0.35 or -0.35 counts as
// outside although it is still on the panel.
TEST_F(LoginTest, TouchRows) {
  struct Case {
    const char* name;
    Vec2 start, end;
    bool closes;
  };
  const std::vector<Case> cases = {
      {"inside the drawn panel's bottom strip", {0, 0.35f}, {0, 0.35f}, true},
      {"inside the drawn panel's top strip", {0, -0.35f}, {0, -0.35f}, true},
      {"left of the panel", {-0.46f, 0}, {-0.46f, 0}, true},
      {"right edge belongs outside", {0.45f, 0}, {0.45f, 0}, true},
      {"starts inside, ends outside", {0, 0}, {0, 0.5f}, false},
      {"inside", {0.2f, 0.1f}, {0.2f, 0.1f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Login for each row keeps the closing animation and the shown flag of one row out of
    // the next.
    login = std::make_unique<Login>(terms);
    login->email = "kept@x.y";
    open_shown();
    EXPECT_TRUE(login->touch(Touch{1, TouchPhase::Started, c.start, 0}, 2));
    EXPECT_TRUE(login->touch(Touch{1, TouchPhase::Ended, c.end, 0}, 2));
    // Closing clears shown at once, at time 2, while the closing animation is still pending.
    EXPECT_EQ(login->shown, !c.closes);
    if (c.closes) {
      EXPECT_EQ(login->panel_anim.start, 2.0f);
      EXPECT_TRUE(login->panel_anim.closing);
      EXPECT_FALSE(login->editing);
      // Closing leaves the typed text in the fields.
      EXPECT_EQ(login->email, "kept@x.y");
    } else {
      EXPECT_FALSE(login->panel_anim.start);
    }
  }
}

TEST_F(LoginTest, FieldButtonsStartEditing) {
  open_shown();
  tap(centre(login->pwd_btn.inner), 2);
  EXPECT_TRUE(login->editing);
  EXPECT_EQ(login->focus, 1);
  tap(centre(login->email_btn.inner), 2);
  EXPECT_EQ(login->focus, 0);
  // The register form's fields lie a panel height above, out of the test area.
  EXPECT_LT(centre(login->reg_email_btn.inner).y, -0.37f);
}

TEST_F(LoginTest, SlideAndRegisterForm) {
  open_shown();
  tap(centre(login->to_register_btn.inner), 2);
  ASSERT_EQ(login->form_anim_start, 2.0f);
  // While the forms slide every touch is eaten and nothing changes.
  EXPECT_TRUE(login->touch(Touch{2, TouchPhase::Started, {0, 0.5f}, 0}, 2.1f));
  EXPECT_TRUE(login->shown);
  frame(2.35f);
  EXPECT_FALSE(login->show_register);
  frame(2.71f);
  EXPECT_TRUE(login->show_register);
  EXPECT_FALSE(login->form_anim_start);
  // Taps aim at the quads of the last drawn frame, so the register form is drawn once at rest
  // before its buttons are tapped.
  frame(3);
  // Now the register form's buttons are in the panel; a bad name gives the toast.
  login->reg_name = "a";
  // One character is below the minimum of 2, so the form answers with a toast and starts no task.
  tap(centre(login->register_btn.inner), 3);
  EXPECT_FALSE(login->task);
  const auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Username length should be between 2 and 14 characters.");
  EXPECT_EQ(toasts[0].kind, ui::MessageKind::Error);
  EXPECT_FLOAT_EQ(toasts[0].end - toasts[0].start, 2.0f);
  tap(centre(login->reg_name_btn.inner), 3);
  EXPECT_EQ(login->focus, 3);
  tap(centre(login->back_login_btn.inner), 4);
  EXPECT_EQ(login->form_anim_start, 4.0f);
}

TEST_F(LoginTest, TouchesWhileATaskRunsAreEaten) {
  auto gate = std::make_shared<tt::Gate>();
  // The handler blocks on the gate, which keeps the request in flight while the touch and the
  // frame below run.
  api.route("POST", "/tarvo-api/login", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{500, R"({"error":"down"})"};
  });
  open_shown();
  login->start_login();
  // The point (0, 0.5) is outside the panel and would close an idle dialog; here the touch is
  // eaten and shown stays true.
  EXPECT_TRUE(login->touch(Touch{1, TouchPhase::Started, {0, 0.5f}, 0}, 2));
  EXPECT_TRUE(login->shown);
  frame(2);  // the loading overlay is drawn over the dialog
  // The gate has to open before finish, which otherwise keeps updating for an answer that is still
  // held back.
  gate->release();
  (void)finish();
}

// The dialog is never opened here: setting editing is enough for update to take the keys.
TEST_F(LoginTest, KeyboardRows) {
  struct Case {
    const char* name;
    std::uint8_t focus;
    std::string before;
    std::u32string typed;
    std::vector<KeyCode> pressed;
    std::string after;
    std::uint8_t focus_after;
    bool editing_after;
  };
  const std::vector<Case> cases = {
      {"typing order kept", 0, "m", U"ira", {}, "mira", 0, true},
      {"control characters dropped", 0, "", U"a\u0001\u007f\u0085b\n", {}, "ab", 0, true},
      {"backspace removes a 3-byte character", 3, "x\u6f22", U"", {KeyCode::Backspace}, "x", 3, true},
      {"backspace on empty", 3, "", U"", {KeyCode::Backspace}, "", 3, true},
      {"delete empties", 2, "mira@x.y", U"", {KeyCode::Delete}, "", 2, true},
      {"escape stops editing", 1, "pw", U"d", {KeyCode::Escape}, "pwd", 1, false},
      {"enter stops editing", 4, "", U"", {KeyCode::Enter}, "", 4, false},
      {"tab from email", 0, "", U"", {KeyCode::Tab}, "", 1, true},
      {"tab stays in pwd", 1, "", U"", {KeyCode::Tab}, "", 1, true},
      {"tab from reg_email", 2, "", U"", {KeyCode::Tab}, "", 3, true},
      {"tab from reg_name", 3, "", U"", {KeyCode::Tab}, "", 4, true},
      {"tab stays in reg_pwd", 4, "", U"", {KeyCode::Tab}, "", 4, true},
      {"typed before backspace", 0, "ab", U"c", {KeyCode::Backspace}, "ab", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    login = std::make_unique<Login>(terms);
    // The order matches the focus numbers, 0 for email up to 4 for reg_pwd, so focus can index the
    // array.
    std::string* fields[] = {&login->email, &login->pwd, &login->reg_email, &login->reg_name,
                             &login->reg_pwd};
    *fields[c.focus] = c.before;
    login->editing = true;
    login->focus = c.focus;
    keys(c.typed, c.pressed);
    // The text of the field edited before any Tab moved the focus.
    EXPECT_EQ(*fields[c.focus], c.after);
    EXPECT_EQ(login->focus, c.focus_after);
    EXPECT_EQ(login->editing, c.editing_after);
  }
}

// The characters sent while editing is off are dropped rather than queued: reg_pwd ends as "ab",
// not "abab".
TEST_F(LoginTest, KeysNeedEditingAndAFocusPastTheEndIsTheLastField) {
  keys(U"ab");
  EXPECT_EQ(login->email, "");
  login->editing = true;
  login->focus = 7;
  keys(U"ab");
  EXPECT_EQ(login->reg_pwd, "ab");
}

// Opening and closing finish in an update at the very time they began, with no 0.5 s wait.
TEST_F(LoginTest, ReducedMotion) {
  tarvo::data::get_data_mut()->prefer_reduced_motion = true;
  login->open(5);
  ASSERT_TRUE(login->update(5).has_value());
  EXPECT_TRUE(login->shown);
  frame(5);
  // This is the bottom strip point that closes the dialog, and the Started phase alone is enough.
  EXPECT_TRUE(login->touch(Touch{1, TouchPhase::Started, {0, 0.35f}, 0}, 6));
  EXPECT_FALSE(login->shown);
  ASSERT_TRUE(login->update(6).has_value());
  EXPECT_FALSE(login->panel_anim.start);
  EXPECT_FALSE(login->shown);

  // The form slide still takes 0.7 s.
  login->open(7);
  ASSERT_TRUE(login->update(7).has_value());
  // Set directly in place of tapping the register button; the slide then runs from 7 to 7.7, so
  // 7.5 is still inside it.
  login->form_anim_start = 7;
  frame(7.5f);
  EXPECT_FALSE(login->show_register);
  EXPECT_TRUE(login->form_anim_start);
  frame(7.71f);
  EXPECT_TRUE(login->show_register);
}

// The quad exists only once open_shown has drawn a frame. The expected right edge comes to 0.413,
// and the top edge lies 0.05 below the centre of the password button, as y grows downwards.
TEST_F(LoginTest, ForgotPasswordLinkIsPlaced) {
  open_shown();
  ASSERT_TRUE(login->forget_pwd_btn.quad);
  const auto& q = *login->forget_pwd_btn.quad;
  // Right edge 0.02 past the text's, which ends 0.057 left of the panel's right edge.
  EXPECT_NEAR(q[1].x, 0.45f - 0.057f + 0.02f, 1e-4);
  EXPECT_NEAR(q[0].y, centre(login->pwd_btn.inner).y - 0.05f + 0.12f - 0.02f, 1e-3);
}

}  // namespace
}  // namespace logintest
