#include "ui/offset_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/saturate.h"

namespace ui {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;

constexpr double kGridStep = 0.05;
constexpr double kGridSlack = 1e-9;  // in steps: 50 ps
constexpr float kLevels[] = {0.35f, 0.6f, 0.75f};

// The horizontal position of an offset; the quotient is taken in 64 bits first.
float offset_x(Rect rect, double first, double span, double offset) {
  return rect.x + static_cast<float>((offset - first) / span) * rect.w;
}

void vertical(PlotPainter& painter, float x, float top, float bottom, float width, Color color) {
  const Vec2 line[] = {{x, top}, {x, bottom}};
  painter.stroke_path(line, width, color);
}

}  // namespace

void OffsetAnalysisView::draw_marker_line(PlotPainter& painter, Rect rect, double first, double span,
                                          double value, float width, Color color) {
  if (!(first <= value && value <= first + span)) return;
  vertical(painter, offset_x(rect, first, span, value), rect.y, rect.y + rect.h, width, color);
}

void OffsetAnalysisView::draw_plot(float chart_offset, float edited_offset, PlotPainter& painter, Rect rect,
                                   const auto_offset::OffsetEstimate& estimate) {
  const auto& curve = estimate.curve;
  if (curve.empty()) return;

  const double first = curve.front().offset;
  const double span = std::fmax(curve.back().offset - first, 0.000001);
  float highest = static_cast<float>(estimate.peak);
  for (const auto& p : curve) highest = std::fmax(highest, p.score);  // NaN is passed over
  const float top = std::fmax(highest, 0.4f);
  const Rect inner{rect.x, rect.y + 0.08f * rect.h, rect.w, 0.84f * rect.h};
  const float lw = 0.003f * rect.w;
  auto score_y = [&](float s) {
    float v = std::clamp(s / top, 0.0f, 1.0f);
    if (std::isnan(v)) v = 0.0f;  // a NaN score sits at 0 rather than reaching the stroker
    return inner.y + (1.0f - v) * inner.h;
  };

  painter.fill_rect(rect, {0.0f, 0.0f, 0.0f, 0.3f});

  // Grid lines every 50 ms counted from the chart's own offset; those at whole tenths
  // are brighter and wider. A line that falls on an end of the curve would be lost to
  // rounding (-0.3 / 0.05 is -5.999...), so bounds within kGridSlack of a whole step take
  // that step. The bounds saturate to 32 bits, so the loop counts in 64.
  const double co = chart_offset;
  const std::int64_t k0 =
      support::saturating_cast<std::int32_t>(std::ceil((first - co) / kGridStep - kGridSlack));
  const std::int64_t k1 =
      support::saturating_cast<std::int32_t>(std::floor((first + span - co) / kGridStep + kGridSlack));
  for (std::int64_t k = k0; k <= k1; ++k) {
    const bool even = k % 2 == 0;
    const float x = offset_x(rect, first, span, static_cast<double>(k) * kGridStep + co);
    vertical(painter, x, rect.y, rect.y + rect.h, (even ? 0.8f : 0.55f) * lw,
             {1.0f, 1.0f, 1.0f, even ? 0.13f : 0.07f});
  }

  for (const float level : kLevels) {
    if (level > top) continue;
    const float y = score_y(level);
    const Vec2 line[] = {{rect.x, y}, {rect.x + rect.w, y}};
    painter.stroke_path(line, lw, {1.0f, 0.82f, 0.32f, 0.26f});
  }

  // At most 70 points, whatever the curve's length.
  const std::size_t stride = (curve.size() + 69) / 70;
  std::vector<Vec2> points;
  for (std::size_t i = 0; i < curve.size(); i += stride)
    points.push_back({offset_x(rect, first, span, curve[i].offset), score_y(curve[i].score)});
  painter.stroke_path(points, lw, {0.6f, 0.6f, 0.6f, 0.6f});

  const float mw = 1.5f * lw;
  draw_marker_line(painter, inner, first, span, co, mw, {1.0f, 0.5f, 0.0f, 0.5f});
  draw_marker_line(painter, inner, first, span, estimate.best_offset, mw, {0.0f, 1.0f, 0.0f, 0.5f});
  draw_marker_line(painter, inner, first, span, static_cast<double>(chart_offset + edited_offset), mw,
                   {0.0f, 0.5f, 1.0f, 0.5f});
}

}  // namespace ui
