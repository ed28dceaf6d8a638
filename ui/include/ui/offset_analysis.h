// The plot of an offset estimate: score against candidate offset, with a time grid, three
// score levels and markers at the chart's offset, the best offset and the offset applied.
#pragma once

#include <span>

#include "auto-offset/estimate.h"
#include "framework/color.h"
#include "framework/math.h"

namespace ui {

// What the plot needs of the UI context: two shape operations in the UI's coordinates.
// The UI context implements it; tests record the calls.
class PlotPainter {
 public:
  virtual ~PlotPainter() = default;
  virtual void fill_rect(framework::Rect rect, framework::Color color) = 0;
  // An open polyline through the points, stroked `width` wide.
  virtual void stroke_path(std::span<const framework::Vec2> points, float width, framework::Color color) = 0;
};

struct OffsetAnalysisView {
  // Draws `estimate` into `rect`; an estimate without a curve draws nothing. The offsets
  // are seconds: the chart's own and the one being edited on top of it.
  static void draw_plot(float chart_offset, float edited_offset, PlotPainter& painter, framework::Rect rect,
                        const auto_offset::OffsetEstimate& estimate);

  // A vertical line over `rect` at `value` within the range first .. first + span; a
  // value outside the range draws nothing.
  static void draw_marker_line(PlotPainter& painter, framework::Rect rect, double first, double span,
                               double value, float width, framework::Color color);
};

}  // namespace ui
