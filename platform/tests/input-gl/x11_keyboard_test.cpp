#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <thread>

#include "platform/keyboard.h"
#include "platform/testing/x_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// The X keycode of a physical key is its evdev code + 8.
constexpr unsigned kKeyA = KEY_A + 8;

class X11KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hold_.connected()) << "needs a display (run under xvfb-run)";
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_NE(dpy_, nullptr);
    int ev, err, major, minor;
    ASSERT_TRUE(XTestQueryExtension(dpy_, &ev, &err, &major, &minor));
    const Window root = DefaultRootWindow(dpy_);
    game_ = XCreateSimpleWindow(dpy_, root, 0, 0, 64, 64, 0, 0, 0);
    other_ = XCreateSimpleWindow(dpy_, root, 80, 0, 64, 64, 0, 0, 0);
    XMapWindow(dpy_, game_);
    XMapWindow(dpy_, other_);
    XSync(dpy_, False);
    focus(game_);
    keyboard_ = platform::make_x11_keyboard();
  }
  void TearDown() override {
    if (!dpy_) return;
    key(false);
    XCloseDisplay(dpy_);
  }
  void focus(Window w) {
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    XSync(dpy_, False);
  }
  void key(bool down) {
    XTestFakeKeyEvent(dpy_, kKeyA, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }
  // The keyboard's own connection sees the fake event once the server has processed it.
  bool a_down_within(std::chrono::milliseconds d, bool want) {
    const auto end = std::chrono::steady_clock::now() + d;
    do {
      if (keyboard_->keys_down(game_)[kKeyA] == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  platform::testing::XServerHold hold_;
  Display* dpy_ = nullptr;
  Window game_ = 0, other_ = 0;
  std::unique_ptr<platform::Keyboard> keyboard_;
};

TEST_F(X11KeyboardTest, APhysicalKeyReadsDownByItsKeycodeWhileHeld) {
  EXPECT_FALSE(keyboard_->keys_down(game_)[kKeyA]);
  key(true);
  ASSERT_TRUE(a_down_within(std::chrono::seconds(2), true));
  const auto down = keyboard_->keys_down(game_);
  EXPECT_EQ(down.count(), 1u) << "only the key held reads down";
  key(false);
  EXPECT_TRUE(a_down_within(std::chrono::seconds(2), false));
}

TEST_F(X11KeyboardTest, KeysReadUpUnlessTheGivenWindowHoldsTheFocus) {
  key(true);
  ASSERT_TRUE(a_down_within(std::chrono::seconds(2), true));
  EXPECT_TRUE(keyboard_->keys_down(other_).none()) << "another window than the focused one";
  EXPECT_TRUE(keyboard_->keys_down(0).none()) << "no window";

  // Focus leaves with A held: it reads up for our window as well.
  focus(other_);
  EXPECT_TRUE(keyboard_->keys_down(game_).none());

  focus(game_);
  EXPECT_TRUE(keyboard_->keys_down(game_)[kKeyA]);
}

}  // namespace
