#pragma once
// A global context over the recording GL table and a fake window, for headless tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/context.h"
#include "support/panic.h"
#include "support/testing.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace fwtest {

// The framework's tests run on a 1280 × 720 window.
struct FakeDisplay : window::testing::FakeDisplay {
  FakeDisplay() : window::testing::FakeDisplay(1280, 720) {}
};

using support::testing::panic_message;
using support::testing::QuietPanics;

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
