#pragma once
// Runs a real window under the test's X server with a scripted frame handler. Window
// headers first: the X11 ones bring Xlib's macros.

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "window/graphics/context.h"
#include "window/native/gl/gl_functions.h"
#include "window/run.h"
#include "window/native/x11/x11_display.h"
#include "platform/testing/x_server.h"

namespace window::test {

// Calls `on_frame` from every draw with the frame number; records input events. A test
// that never ends its window is stopped after `frame_limit` frames.
class ScriptHandler : public EventHandler {
 public:
  std::function<void(GraphicsContext&, int)> on_frame;
  std::vector<std::string> events;
  std::pair<float, float> last_resize{0, 0};
  int frames = 0;
  int frame_limit = 600;

  void update(GraphicsContext&) override {}
  void draw(GraphicsContext& ctx) override {
    if (frames >= frame_limit) {
      ADD_FAILURE() << "the window was still open after " << frame_limit << " frames";
      ctx.order_quit();
      return;
    }
    if (on_frame) on_frame(ctx, frames);
    ++frames;
  }
  void resize_event(GraphicsContext&, float w, float h) override { last_resize = {w, h}; }
  void key_down_event(GraphicsContext&, KeyCode k, KeyMods m, bool repeat) override {
    events.push_back(fmt::format("down {} shift={} repeat={}", static_cast<int>(k), m.shift, repeat));
  }
  void key_up_event(GraphicsContext&, KeyCode k, KeyMods m) override {
    events.push_back(fmt::format("up {} shift={}", static_cast<int>(k), m.shift));
  }
  void char_event(GraphicsContext&, char32_t c, KeyMods, bool) override {
    events.push_back(fmt::format("char {:x}", static_cast<std::uint32_t>(c)));
  }
  void quit_requested_event(GraphicsContext&) override { events.push_back("quit_requested"); }
};

class Forward final : public EventHandler {
 public:
  explicit Forward(EventHandler& to) : to_(to) {}
  void update(GraphicsContext& c) override { to_.update(c); }
  void draw(GraphicsContext& c) override { to_.draw(c); }
  void resize_event(GraphicsContext& c, float w, float h) override { to_.resize_event(c, w, h); }
  void key_down_event(GraphicsContext& c, KeyCode k, KeyMods m, bool r) override {
    to_.key_down_event(c, k, m, r);
  }
  void key_up_event(GraphicsContext& c, KeyCode k, KeyMods m) override { to_.key_up_event(c, k, m); }
  void char_event(GraphicsContext& c, char32_t ch, KeyMods m, bool r) override {
    to_.char_event(c, ch, m, r);
  }
  void quit_requested_event(GraphicsContext& c) override { to_.quit_requested_event(c); }

 private:
  EventHandler& to_;
};

inline void run_window(const Conf& conf, ScriptHandler& handler) {
  platform::testing::XServerHold keeper;
  run_main_window(conf, [&](GraphicsContext&) { return std::make_unique<Forward>(handler); });
}

inline x11::X11Display& x11_display(GraphicsContext& ctx) {
  return dynamic_cast<x11::X11Display&>(ctx.display().as_any());
}

// The RGBA bytes of one pixel of the bound framebuffer (origin bottom-left).
inline std::array<std::uint8_t, 4> read_pixel(int x, int y) {
  std::array<std::uint8_t, 4> p{};
  gl::glReadPixels(x, y, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, p.data());
  return p;
}

}  // namespace window::test
