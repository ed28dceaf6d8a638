#pragma once
// A global context over the recording GL table and a fake window, for headless tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/context.h"
#include "framework/testing/fake_display.h"
#include "support/panic.h"
#include "window/graphics/context.h"
#include "window/testing/recording_gl.h"

namespace fwtest {

using framework::fake::FakeDisplay;

inline std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const support::Panic& p) {
    return std::string(p.payload_or_unknown());
  }
  return "<no panic>";
}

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
    gl.clear();
  }

  framework::GlobalContext& g() { return framework::get_context(); }
  framework::QuadGl& quad() { return framework::get_context().quad_gl; }
  void frame() { stage->draw(*ctx); }

  QuietPanics quiet;
  window::testing::RecordingGl gl;
  FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
};

}  // namespace fwtest
