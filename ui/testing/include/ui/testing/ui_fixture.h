#pragma once
// A framework context over the recording GL table and a fake 1600 × 900 window, with the
// batcher's draw calls readable, laying text out with the game's main font.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/testing.h"
#include "ui/testing/fonts.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace uitest {

class UiTest : public ::testing::Test {
 protected:
  explicit UiTest(std::int32_t width = 1600, std::int32_t height = 900) : display(width, height) {}
  void SetUp() override { start(); }
  void TearDown() override {
    painter.reset();
    framework::reset_global_context_for_tests();
  }

  void start() {
    framework::reset_global_context_for_tests();
    ui::forget_materials_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    painter.emplace(support::must(ui::TextPainter::create(read_font(kMainFont), std::nullopt), "painter"));
    gl.clear();
  }

  framework::QuadGl& quad() { return framework::get_context().quad_gl; }
  ui::Ui make_ui() { return ui::Ui(*painter); }

  // Every vertex appended to the batcher so far, in order.
  std::vector<framework::QuadVertex> batched() {
    std::vector<framework::QuadVertex> out;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      auto dc = quad().draw_call(i);
      out.insert(out.end(), dc.vertices.begin(), dc.vertices.end());
    }
    return out;
  }

  support::testing::QuietPanics quiet;
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
  std::optional<ui::TextPainter> painter;
};

}  // namespace uitest
