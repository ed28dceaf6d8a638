/*
 * Drives the message handling and the frame loop without a window system, and compares the order
 * of everything that happens. ScriptedBackend hands out prepared messages frame by frame,
 * handle_message turns them into handler calls, and RecordingHandler writes each call as a line of
 * text. Backend and handler write into the same list, so drains, swaps and events appear in their
 * true order. The later tests cover the calculations beside the loop: DPI scaling, server time and
 * the Xft.dpi resource.
 */
#include <linux/input-event-codes.h>

#include <deque>
#include <limits>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"
#include "window/window_state.h"

namespace window {
namespace {

using ::testing::ElementsAre;

// Writes every call as a line; hooks let a test act from inside a call.
class RecordingHandler final : public EventHandler {
 public:
  std::vector<std::string> events;
  // Unset hooks are skipped. A hook runs after its line is written, so whatever it causes appears
  // behind that line.
  std::function<void(GraphicsContext&)> on_update, on_draw, on_quit_requested;

  void update(GraphicsContext& ctx) override {
    events.push_back("update");
    if (on_update) on_update(ctx);
  }
  void draw(GraphicsContext& ctx) override {
    events.push_back("draw");
    if (on_draw) on_draw(ctx);
  }
  void resize_event(GraphicsContext&, float w, float h) override {
    events.push_back(fmt::format("resize {} {}", w, h));
  }
  void mouse_motion_event(GraphicsContext&, float x, float y) override {
    events.push_back(fmt::format("motion {} {}", x, y));
  }
  void mouse_wheel_event(GraphicsContext&, float dx, float dy) override {
    events.push_back(fmt::format("wheel {} {}", dx, dy));
  }
  void mouse_button_down_event(GraphicsContext&, MouseButton b, float x, float y) override {
    // The button is written as its enum number; Left, for example, appears as 1.
    events.push_back(fmt::format("down {} {} {}", static_cast<int>(b), x, y));
  }
  void mouse_button_up_event(GraphicsContext&, MouseButton b, float x, float y) override {
    events.push_back(fmt::format("up {} {} {}", static_cast<int>(b), x, y));
  }
  void char_event(GraphicsContext&, char32_t c, KeyMods m, bool repeat) override {
    // The character is written in hexadecimal, so "A" shows up as 41.
    events.push_back(
        fmt::format("char {:x} shift={} repeat={}", static_cast<std::uint32_t>(c), m.shift, repeat));
  }
  void key_down_event(GraphicsContext&, KeyCode k, KeyMods m, bool repeat) override {
    events.push_back(fmt::format("key_down {} shift={} repeat={}", static_cast<int>(k), m.shift, repeat));
  }
  void key_up_event(GraphicsContext&, KeyCode k, KeyMods m) override {
    events.push_back(fmt::format("key_up {} shift={}", static_cast<int>(k), m.shift));
  }
  void touch_event(GraphicsContext&, WindowTouchPhase p, std::uint64_t id, float x, float y,
                   double t) override {
    events.push_back(fmt::format("touch {} {} {} {} {}", static_cast<int>(p), id, x, y, t));
  }
  void window_minimized_event(GraphicsContext&) override { events.push_back("minimized"); }
  void window_restored_event(GraphicsContext&) override { events.push_back("restored"); }
  void quit_requested_event(GraphicsContext& ctx) override {
    events.push_back("quit_requested");
    if (on_quit_requested) on_quit_requested(ctx);
  }
};

// Frames of messages; each drain takes the next one. Records swaps.
class ScriptedBackend final : public LoopBackend {
 public:
  // The front entry is taken by the next drain. Once the queue is empty, drains deliver nothing
  // but the loop keeps going until something orders a quit.
  std::deque<std::vector<WindowMessage>> frames;
  std::pair<std::int32_t, std::int32_t> size{973, 608};
  // Not owned, and has to be set before the loop starts because drain and swap_buffers write
  // through it; the fixture does so.
  RecordingHandler* handler = nullptr;
  int frame_limit = 20;

  void drain(const std::function<void(const WindowMessage&)>& dispatch) override {
    // Turns an endless loop into a failing test: with the limit at 20, the 21st drain throws.
    if (--frame_limit < 0) throw std::runtime_error("the loop did not end");
    handler->events.push_back("drain");
    if (frames.empty()) return;
    // The messages are taken off the queue before any of them is dispatched, so code running
    // inside a dispatch or later in the frame sees only the frames still to come.
    auto msgs = std::move(frames.front());
    frames.pop_front();
    for (const auto& m : msgs) dispatch(m);
  }
  void swap_buffers() override { handler->events.push_back("swap"); }
  std::optional<std::pair<std::int32_t, std::int32_t>> client_size() override { return size; }
};

class WindowStateTest : public ::testing::Test {
 protected:
  // Gives the display the size the backend will report, so the loop starts without a pending
  // resize event. Tests that change backend.size afterwards get one.
  WindowStateTest() {
    backend.handler = &handler;
    update_dimensions(display.state, backend.size);
  }
  // Handles a single message directly, with no frame around it, so no drain, update, draw or swap
  // lines appear.
  void send(const WindowMessage& m) { handle_message(display, handler, ctx, m); }
  void run() { run_message_loop(backend, display, handler, ctx); }

  test::QuietPanics quiet;
  testing::RecordingGl gl;
  GraphicsContext ctx{false};
  testing::FakeDisplay display;
  RecordingHandler handler;
  ScriptedBackend backend;
};

TEST_F(WindowStateTest, AUserCloseEndsTheLoopAfterThatFrame) {
  // The first frame is empty and the close arrives in the second. It is handled during the drain,
  // and that frame is still updated, drawn and swapped before the loop ends.
  backend.frames = {{}, {message::Close{}}};
  run();
  EXPECT_THAT(handler.events, ElementsAre("drain", "update", "draw", "swap", "drain", "quit_requested",
                                          "update", "draw", "swap"));
  EXPECT_TRUE(display.state.quit_ordered);
}

TEST_F(WindowStateTest, CancellingTheCloseKeepsTheWindowOpen) {
  handler.on_quit_requested = [](GraphicsContext& ctx) { ctx.cancel_quit(); };
  backend.frames = {{message::Close{}}, {}};
  handler.on_update = [&](GraphicsContext& ctx) {
    // The queue is still holding the empty second frame during the first update, so the quit is
    // ordered in the second update. That makes two swaps in all.
    if (backend.frames.empty()) ctx.order_quit();
  };
  run();
  // No close is posted again: quit_requested_event ran once.
  EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "quit_requested"), 1);
  EXPECT_FALSE(display.state.quit_requested);
  EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "swap"), 2);
}

TEST_F(WindowStateTest, RequestQuitPostsACloseForTheNextFrame) {
  int frame = 0;
  handler.on_update = [&](GraphicsContext& ctx) {
    // Asks in the first frame only. The close is handled after that frame's swap and before the
    // next drain, and since nobody cancels it, one more full frame follows.
    if (++frame == 1) ctx.request_quit();
  };
  run();
  EXPECT_THAT(handler.events, ElementsAre("drain", "update", "draw", "swap", "quit_requested", "drain",
                                          "update", "draw", "swap"));
}

TEST_F(WindowStateTest, OrderQuitDuringDrawEndsThatFrameWithoutAsking) {
  handler.on_draw = [](GraphicsContext& ctx) { ctx.order_quit(); };
  // Differs from the size set by the fixture, so a resize is due. It is reported after the swap,
  // even in the frame that ends the loop.
  backend.size = {800, 600};
  run();
  EXPECT_THAT(handler.events, ElementsAre("drain", "update", "draw", "swap", "resize 800 600"));
}

TEST_F(WindowStateTest, CancelledButOrderedQuitStillEnds) {
  handler.on_quit_requested = [](GraphicsContext& ctx) {
    // Cancelling withdraws the request but not an order, so the loop ends after this frame.
    ctx.cancel_quit();
    ctx.order_quit();
  };
  backend.frames = {{message::Close{}}};
  run();
  EXPECT_THAT(handler.events, ElementsAre("drain", "quit_requested", "update", "draw", "swap"));
}

TEST_F(WindowStateTest, AnOrderedQuitBeforeTheLoopRunsNoFrame) {
  // The order is looked at before the first drain, so not even one frame runs.
  display.state.quit_ordered = true;
  run();
  EXPECT_TRUE(handler.events.empty());
  // A close arriving after the order is answered without asking the handler.
  EXPECT_TRUE(handle_message(display, handler, ctx, message::Close{}));
  EXPECT_TRUE(handler.events.empty());
}

TEST_F(WindowStateTest, WheelDeltasAreNotches) {
  // A notch is 120 units: 240 gives 2 and -60 gives -0.5. The first field chooses the horizontal
  // axis, whose value comes first in the handler call.
  send(message::Wheel{false, 240});
  send(message::Wheel{false, -60});
  send(message::Wheel{true, 120});
  EXPECT_THAT(handler.events, ElementsAre("wheel 0 2", "wheel 0 -0.5", "wheel 1 0"));
  // X11 reports the wheel as button presses: 4 and 5 are vertical, 6 and 7 horizontal. The signs
  // are not parallel, since 4 is positive but 6 is negative.
  EXPECT_EQ(wheel_from_x11(4)->delta, 120);
  EXPECT_EQ(wheel_from_x11(5)->delta, -120);
  EXPECT_TRUE(wheel_from_x11(6)->horizontal);
  EXPECT_EQ(wheel_from_x11(6)->delta, -120);
  EXPECT_EQ(wheel_from_x11(7)->delta, 120);
  EXPECT_FALSE(wheel_from_x11(1).has_value());
}

TEST_F(WindowStateTest, PointerButtons) {
  EXPECT_EQ(mouse_button_from_x11(1), MouseButton::Left);
  EXPECT_EQ(mouse_button_from_x11(3), MouseButton::Right);
  EXPECT_EQ(mouse_button_from_x11(2), MouseButton::Middle);
  // Buttons 4 and 5 belong to the wheel, and 8 and 9 have no MouseButton, so none of them may
  // become a click.
  for (unsigned b : {4u, 5u, 8u, 9u}) EXPECT_FALSE(mouse_button_from_x11(b).has_value()) << b;
  send(message::PointerButton{true, MouseButton::Left, 10, 20});
  send(message::PointerMove{11, 21});
  send(message::PointerButton{false, MouseButton::Left, 12, 22});
  send(message::Touch{WindowTouchPhase::Started, 7, 5, 6, 1.25});
  EXPECT_THAT(handler.events,
              ElementsAre("down 1 10 20", "motion 11 21", "up 1 12 22", "touch 0 7 5 6 1.25"));
}

TEST_F(WindowStateTest, KeysRepeatAndTypeWholeCharacters) {
  // The last field is the text the key typed. It leads to a char event after the key_down, with
  // the same modifiers and repeat flag; releases carry no text here.
  send(message::Key{true, KEY_LEFTSHIFT, ""});
  send(message::Key{true, KEY_A, "A"});
  send(message::Key{true, KEY_A, "A"});
  send(message::Key{false, KEY_A, ""});
  send(message::Key{false, KEY_LEFTSHIFT, ""});
  EXPECT_THAT(
      handler.events,
      ElementsAre("key_down 111 shift=true repeat=false", "key_down 18 shift=true repeat=false",
                  "char 41 shift=true repeat=false", "key_down 18 shift=true repeat=true",
                  "char 41 shift=true repeat=true", "key_up 18 shift=true", "key_up 111 shift=false"));
  handler.events.clear();
  // A character beyond the BMP is one event; DEL and NUL are dropped.
  send(message::Key{true, KEY_E, "\xF0\x9F\x98\x80"});
  // Only the character is dropped. The key_down of Delete, and that of X below, is still reported.
  send(message::Key{true, KEY_DELETE, "\x7F"});
  // The explicit length of 1 keeps the zero character in the string; built from the literal alone,
  // it would be empty.
  send(message::Key{true, KEY_X, std::string("\0", 1)});
  EXPECT_THAT(handler.events,
              ElementsAre("key_down 22 shift=false repeat=false", "char 1f600 shift=false repeat=false",
                          "key_down 55 shift=false repeat=false", "key_down 41 shift=false repeat=false"));
  handler.events.clear();
  // Keys released while the window had no focus do not stay down.
  send(message::Focus{false});
  // E was pressed above and never released. The lost focus made the tracker forget it, so this
  // press is not a repeat.
  send(message::Key{true, KEY_E, ""});
  EXPECT_THAT(handler.events, ElementsAre("key_down 22 shift=false repeat=false"));
}

TEST_F(WindowStateTest, MinimiseAndRestoreAreReportedOnceEach) {
  send(message::Size{true});
  // The handler hears of a change of state only, so the repeated message adds no event.
  send(message::Size{true});
  send(message::Size{false});
  send(message::Size{false});
  EXPECT_THAT(handler.events, ElementsAre("minimized", "restored"));
}

TEST(WindowDimensions, DpiScalesAndTruncation) {
  DisplayState hi;
  // The scale is 144 / 96 = 1.5. The width goes through whole logical units, 973 / 1.5 = 648.67,
  // cut to 648, and back to 972, so a pixel can be lost.
  apply_dpi(hi, true, 144.0f);
  EXPECT_TRUE(update_dimensions(hi, std::pair{973, 608}));
  EXPECT_EQ(hi.width, 972);
  EXPECT_EQ(hi.height, 607);  // 608 / 1.5 = 405.33 → 405 → 607.5 → 607
  EXPECT_EQ(hi.window_scale, 1.5f);
  EXPECT_EQ(hi.mouse_scale, 1.0f);
  testing::FakeDisplay d;
  d.state = hi;
  EXPECT_EQ(d.dpi_scale(), 1.5f);
  EXPECT_TRUE(d.high_dpi());

  testing::FakeDisplay at96;
  apply_dpi(at96.state, true, 96.0f);
  // High DPI was asked for, but at 96 the scale is 1, so the display does not count as high DPI.
  EXPECT_FALSE(at96.high_dpi());

  DisplayState off;
  // With high DPI off, the 144 is ignored and every scale stays 1, so sizes pass through
  // unchanged.
  apply_dpi(off, false, 144.0f);
  EXPECT_EQ(off.content_scale, 1.0f);
  EXPECT_EQ(off.window_scale, 1.0f);
  EXPECT_EQ(off.mouse_scale, 1.0f);
  EXPECT_TRUE(update_dimensions(off, std::pair{973, 608}));
  EXPECT_EQ(off.width, 973);
  // The return value says whether the size changed, and the same size again gives false.
  EXPECT_FALSE(update_dimensions(off, std::pair{973, 608}));
  // A minimised window has no client area; the framebuffer stays at least 1 × 1.
  EXPECT_TRUE(update_dimensions(off, std::pair{0, 0}));
  EXPECT_EQ(std::pair(off.width, off.height), std::pair(1, 1));
  EXPECT_TRUE(update_dimensions(off, std::pair{640, 480}));
  // With no client size to read, the dimensions drop to 1 × 1 as well, but the call reports no
  // change, unlike the 0 × 0 case above.
  EXPECT_FALSE(update_dimensions(off, std::nullopt));
  EXPECT_EQ(std::pair(off.width, off.height), std::pair(1, 1));
}

TEST(ServerTime, MapsServerMillisecondsOntoTheMonotonicClock) {
  ServerTimeMapper m;
  // Receipt 0.05 s after the server stamped it: the first offset.
  EXPECT_DOUBLE_EQ(m.map(1000, 101.05), 101.05);
  // A quicker delivery lowers the offset; earlier touches are not moved.
  EXPECT_DOUBLE_EQ(m.map(1100, 101.11), 101.11);
  // The offsets so far are 101.05 - 1.0 = 100.05 and 101.11 - 1.1 = 100.01, and the smaller is
  // kept. This event would need 100.20, so it is mapped with 100.01 to 101.21. For the next one,
  // 1.3 + 100.01 = 101.31 would lie past its receipt at 101.30.
  EXPECT_DOUBLE_EQ(m.map(1200, 101.40), 101.21);  // late batch keeps its own instant
  // Never later than the receipt.
  EXPECT_LE(m.map(1300, 101.30), 101.30);
  // 32-bit wrap: 0xFFFFFF00 then 0x40 is 320 ms later, not 49 days earlier.
  ServerTimeMapper w;
  w.map(0xFFFFFF00u, 50.0);
  // The event is received 0.08 s after its mapped time, so the first offset stays the smallest and
  // gives 50.0 + 0.32.
  EXPECT_NEAR(w.map(0x40u, 50.4), 50.32, 1e-9);
  // A jump of the server clock falls back to the receipt time.
  ServerTimeMapper j;
  j.map(5000, 10.0);
  // The server clock moved on by 895 s while 0.5 s passed here; the old offset would place the
  // event far in the future.
  EXPECT_DOUBLE_EQ(j.map(900000, 10.5), 10.5);
}

TEST(XftDpi, ReadsTheResourceAndFallsBackTo96) {
  struct Case {
    const char* resources;
    float dpi;
  };
  // The entry may stand on any line, follow a tab or a space and lack a final newline. Text that
  // is no number, infinity, NaN and values outside the accepted range, such as 20 and 1000, all
  // give 96, while 48 and 480 are still taken as they are.
  for (auto [text, dpi] :
       {Case{"Xft.dpi:\t144\n", 144.0f}, Case{"Xcursor.size: 24\nXft.dpi: 120.5", 120.5f}, Case{"", 96.0f},
        Case{"Xft.dpi:\tabc\n", 96.0f}, Case{"Xft.dpi:\t1000\n", 96.0f}, Case{"Xft.dpi:\t20\n", 96.0f},
        Case{"Xft.dpi:\tinf\n", 96.0f}, Case{"Xft.dpi:\tnan\n", 96.0f}, Case{"Xft.dpi:\t48\n", 48.0f},
        Case{"Xft.dpi:\t480\n", 480.0f}}) {
    EXPECT_EQ(xft_dpi_from_resources(text), dpi) << text;
  }
}

}  // namespace
}  // namespace window
