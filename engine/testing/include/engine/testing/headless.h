#pragma once
// The setting of benchmarks and fuzz targets that build, upload or draw without a display:
// the framework's global context over the recording GL table and a fake window, with a
// runtime entered for the file reads and blocking jobs the polls await.

#include <cstdint>
#include <memory>

#include "framework/context.h"
#include "support/runtime.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace engine::testing {

class HeadlessContext {
 public:
  explicit HeadlessContext(std::int32_t width = 1280, std::int32_t height = 720) : display(width, height) {
    framework::reset_global_context_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
  }
  ~HeadlessContext() { framework::reset_global_context_for_tests(); }
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
};

}  // namespace engine::testing
