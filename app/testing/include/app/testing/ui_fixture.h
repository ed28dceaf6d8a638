#pragma once
// A framework context over the recording GL table and a fake 1600 × 900 window, for app
// tests that draw UI headless: a text painter over the game's main font, and the bold
// painter over its bold font with the main one as the fallback, as the game installs them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "support/error.h"
#include "support/testing.h"
#include "ui/testing/fonts.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace tarvo::testing {

inline std::vector<std::uint8_t> read_ui_font() { return uitest::read_font(uitest::kMainFont); }
inline std::vector<std::uint8_t> read_bold_font() { return uitest::read_font(uitest::kBoldFont); }

class HeadlessUi {
 public:
  HeadlessUi() : display(1600, 900) {
    framework::reset_global_context_for_tests();
    ui::forget_materials_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    painter.emplace(support::must(ui::TextPainter::create(read_ui_font(), std::nullopt), "painter"));
    ui::install_bold_painter(
        support::must(ui::TextPainter::create(read_bold_font(), read_ui_font()), "bold painter"));
  }
  ~HeadlessUi() {
    ui::bold_painter_slot().clear();
    painter.reset();
    framework::reset_global_context_for_tests();
  }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  ui::Ui make_ui() { return ui::Ui(*painter); }

  support::testing::QuietPanics quiet;
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
  std::optional<ui::TextPainter> painter;
};

}  // namespace tarvo::testing
