/*
 * Sends fake key presses to the X server through XTest and checks what keyboard polling puts in
 * the engine's event queue. The fixture has its own display connection and two small windows, one
 * of them registered as the game window, so moving the focus shows which presses count. Polling
 * runs independently of the test, so events are fetched by helpers that loop up to a time limit.
 * The last test uses a real game window instead and checks when its id is registered.
 */
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "engine/platform/input.h"
#include "window/clock.h"
#include "frame_harness.h"
#include "window/native/x11/x11_display.h"  // last: Xlib's macros

#include <X11/extensions/XTest.h>

namespace {

using namespace std::chrono_literals;
using quil::PolledInputEvent;

// The X keycode of a physical key is its evdev code + 8.
constexpr unsigned kKeyA = KEY_A + 8;

// Runs for the full time even when events arrive early, so an empty result means nothing came
// during all of d.
std::vector<PolledInputEvent> collect_for(std::chrono::milliseconds d) {
  std::vector<PolledInputEvent> out;
  const auto end = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < end) {
    for (auto& e : quil::take_input_events()) out.push_back(e);
    std::this_thread::sleep_for(5ms);
  }
  return out;
}

// Returns the first event of the first batch that isn't empty and drops the rest of that batch, so
// tests make one key change before each wait.
std::optional<PolledInputEvent> wait_for_event(std::chrono::milliseconds d) {
  const auto end = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < end) {
    auto events = quil::take_input_events();
    if (!events.empty()) return events.front();
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

class PolledKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy_ = servicestest::open_display();
    ASSERT_NE(dpy_, nullptr) << "needs a display (run under xvfb-run)";
    int ev, err, major, minor;
    ASSERT_TRUE(XTestQueryExtension(dpy_, &ev, &err, &major, &minor));
    const Window root = DefaultRootWindow(dpy_);
    game_ = XCreateSimpleWindow(dpy_, root, 0, 0, 64, 64, 0, 0, 0);
    other_ = XCreateSimpleWindow(dpy_, root, 80, 0, 64, 64, 0, 0, 0);
    XMapWindow(dpy_, game_);
    XMapWindow(dpy_, other_);
    XSync(dpy_, False);
    // X refuses focus to a window that is not viewable, so the windows are mapped and synced
    // first.
    focus(game_);
    quil::set_polled_input_window(game_);
    quil::set_input_polling(true, false);
    // Throws away whatever is queued at the start, so the first event a test sees is its own.
    collect_for(20ms);
  }
  void TearDown() override {
    // TearDown also runs after SetUp has failed, when there may be no display to close.
    if (!dpy_) return;
    quil::set_input_polling(false, false);
    XCloseDisplay(dpy_);
  }
  void focus(Window w) {
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    XSync(dpy_, False);
  }
  // XSync returns once the server has handled the request, but polling may notice the change
  // later, which is why callers wait for the event.
  void key(bool down) {
    XTestFakeKeyEvent(dpy_, kKeyA, down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }

  Display* dpy_ = nullptr;
  Window game_ = 0, other_ = 0;
};

TEST_F(PolledKeyboardTest, PhysicalKeyAReachesTheQueueAsId18) {
  const double before = window::performance_counter_seconds();
  key(true);
  auto press = wait_for_event(2s);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->id, 18u);
  EXPECT_EQ(press->key, 18u);
  EXPECT_TRUE(press->pressed);
  // The event's time is on the same clock as performance_counter_seconds, so it must fall between
  // readings taken before the press and after its arrival.
  EXPECT_GE(press->time, before);
  EXPECT_LE(press->time, window::performance_counter_seconds());

  EXPECT_TRUE(collect_for(30ms).empty()) << "a held key queues nothing more";

  key(false);
  auto release = wait_for_event(2s);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->id, 18u);
  EXPECT_FALSE(release->pressed);
  EXPECT_GE(release->time, press->time);
}

TEST_F(PolledKeyboardTest, KeysCountOnlyWhileTheGameWindowHasTheFocus) {
  key(true);
  auto press = wait_for_event(2s);
  ASSERT_TRUE(press);
  EXPECT_TRUE(press->pressed);

  // Focus leaves with A held: the key is released for play.
  focus(other_);
  auto release = wait_for_event(2s);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->id, 18u);
  EXPECT_FALSE(release->pressed);

  // Typing in another window reaches nothing.
  key(false);
  key(true);
  // Leaves A up on the server, so the press after the focus returns is a fresh one.
  key(false);
  EXPECT_TRUE(collect_for(50ms).empty());

  focus(game_);
  key(true);
  auto again = wait_for_event(2s);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->pressed);
  key(false);
  ASSERT_TRUE(wait_for_event(2s));
}

TEST(PolledInputWindow, TheGameWindowGatesTheKeyboardOnceKeyboardPollingIsOn) {
  quil::set_polled_input_window(0);
  std::uint64_t expected = 0;
  servicestest::in_frame([&] {
    auto& x11 = dynamic_cast<window::x11::X11Display&>(framework::get_quad_context().display().as_any());
    expected = x11.x_window();
    quil::set_input_polling(false, false);
    EXPECT_EQ(quil::polled_input_window(), 0u);
    quil::set_input_polling(true, false);
    EXPECT_EQ(quil::polled_input_window(), expected);
    quil::set_input_polling(false, false);
  });
  // Checked outside the frame as well, because an id of 0 would let the comparison with
  // polled_input_window pass without any registration.
  EXPECT_NE(expected, 0u);
}

}  // namespace
