/*
 * Lets a test push window events into a stage and draw frames one at a time, while the window only
 * notes what it was ordered to do. The global context is reset before each start and after each
 * test, so no state passes between tests.
 */
#pragma once
// A global context over the recording GL table and a fake window, for headless tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/context.h"
#include "support/panic.h"
#include "window/graphics/context.h"
#include "window/testing/recording_gl.h"

namespace fwtest {

// Tests set the size and scale as input and read the other fields as output. An empty optional
// means that the call never came.
struct FakeDisplay final : window::NativeDisplay {
  float width = 1280, height = 720, dpi = 1;
  int quit_orders = 0, quit_cancels = 0;
  std::optional<bool> grab;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> requested_size;
  std::optional<std::string> clipboard;

  std::pair<float, float> screen_size() const override { return {width, height}; }
  float dpi_scale() const override { return dpi; }
  bool high_dpi() const override { return dpi != 1; }
  void order_quit() override { ++quit_orders; }
  void request_quit() override {}
  void cancel_quit() override { ++quit_cancels; }
  void set_cursor_grab(bool g) override { grab = g; }
  void show_mouse(bool) override {}
  void set_mouse_cursor(window::CursorIcon) override {}
  void set_window_size(std::uint32_t w, std::uint32_t h) override { requested_size = {w, h}; }
  void set_fullscreen(bool) override {}
  std::optional<std::string> clipboard_get() override { return clipboard; }
  void clipboard_set(const std::string& text) override { clipboard = text; }
};

// Other exception types pass through and fail the test.
inline std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const support::Panic& p) {
    return std::string(p.payload_or_unknown());
  }
  return "<no panic>";
}

// The hook is global, so it is removed when the guard ends.
struct QuietPanics {
  QuietPanics() { support::set_panic_hook([](const support::PanicInfo&) {}); }
  ~QuietPanics() { support::set_panic_hook(nullptr); }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { framework::reset_global_context_for_tests(); }

  // Re-creates the context, e.g. after changing the display's size or scale.
  void start() {
    framework::reset_global_context_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    // Tests then see only the calls made after set-up.
    gl.clear();
  }

  framework::GlobalContext& g() { return framework::get_context(); }
  framework::QuadGl& quad() { return framework::get_context().quad_gl; }
  void frame() { stage->draw(*ctx); }

  // Members are destroyed in reverse order: the stage goes before the context, and the context
  // before the display and GL table it uses.
  QuietPanics quiet;
  window::testing::RecordingGl gl;
  FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
};

}  // namespace fwtest
