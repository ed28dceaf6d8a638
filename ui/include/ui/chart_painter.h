#pragma once
// The chart drawing's text and circles (text lines, the paint canvas) drawn by a Ui.

#include <string>

#include "chart/core/render.h"
#include "ui/ui.h"

namespace ui {

class UiChartPainter final : public chart::core::ChartUi {
 public:
  explicit UiChartPainter(Ui& ui) : ui_(ui) {}
  void draw_text(const Text& text) override {
    ui_.text(std::string(text.text))
        .pos(text.position.x, text.position.y)
        .anchor(text.anchor.x, text.anchor.y)
        .size(text.size)
        .color(text.color)
        .baseline(text.switches[0])
        .multiline(text.switches[1])
        .break_anywhere(text.switches[2])
        .draw();
  }
  void fill_circle(float x, float y, float radius, Color color) override {
    ui_.fill_circle(x, y, radius, color);
  }

 private:
  Ui& ui_;
};

}  // namespace ui
