#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/offset_analysis.h"

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::OffsetAnalysisView;

struct Call {
  bool fill = false;
  Rect rect;
  std::vector<Vec2> points;
  float width = 0.0f;
  Color color;
};

class RecordingPainter : public ui::PlotPainter {
 public:
  std::vector<Call> calls;
  void fill_rect(Rect rect, Color color) override { calls.push_back({true, rect, {}, 0.0f, color}); }
  void stroke_path(std::span<const Vec2> points, float width, Color color) override {
    calls.push_back({false, {}, {points.begin(), points.end()}, width, color});
  }
  std::vector<Call> with(Color color) const {
    std::vector<Call> out;
    for (const auto& c : calls)
      if (c.color == color) out.push_back(c);
    return out;
  }
};

constexpr Rect kRect{-0.5f, 0.1f, 1.0f, 0.5f};
constexpr float kLw = 0.003f;  // 0.003 × the rect's width
constexpr Color kGridEven{1, 1, 1, 0.13f}, kGridOdd{1, 1, 1, 0.07f}, kLevel{1, 0.82f, 0.32f, 0.26f},
    kCurve{0.6f, 0.6f, 0.6f, 0.6f}, kChart{1, 0.5f, 0, 0.5f}, kBest{0, 1, 0, 0.5f},
    kApplied{0, 0.5f, 1, 0.5f};
constexpr float kInnerTop = 0.1f + 0.08f * 0.5f, kInnerBottom = kInnerTop + 0.84f * 0.5f;

// The analysis' shape: 121 offsets 5 ms apart around `base`, peaking at `best`.
auto_offset::OffsetEstimate estimate(double base, double best, float peak) {
  auto_offset::OffsetEstimate e;
  for (int i = -60; i <= 60; ++i) {
    const double o = base + i * 0.005;
    e.curve.push_back({o, peak * static_cast<float>(std::exp(-std::pow((o - best) / 0.03, 2)))});
  }
  e.best_offset = best;
  e.peak = peak;
  e.confident = peak > 0.2f;
  return e;
}

TEST(OffsetPlot, AnalysisCurveDrawsInOrder) {
  RecordingPainter p;
  OffsetAnalysisView::draw_plot(0.0f, 0.02f, p, kRect, estimate(0.0, 0.05, 0.9f));
  ASSERT_FALSE(p.calls.empty());
  EXPECT_TRUE(p.calls[0].fill);
  EXPECT_EQ(p.calls[0].rect, kRect);
  EXPECT_EQ(p.calls[0].color, (Color{0, 0, 0, 0.3f}));

  // 13 grid lines, then 3 levels, the curve and 3 markers.
  ASSERT_EQ(p.calls.size(), 1u + 13 + 3 + 1 + 3);
  const auto& curve = p.calls[17];
  EXPECT_EQ(curve.color, kCurve);
  EXPECT_FLOAT_EQ(curve.width, kLw);
  // Stride 2 over 121 entries: 61 points from the left edge to the right edge.
  ASSERT_EQ(curve.points.size(), 61u);
  EXPECT_FLOAT_EQ(curve.points.front().x, -0.5f);
  EXPECT_FLOAT_EQ(curve.points.back().x, 0.5f);
  EXPECT_NEAR(curve.points[1].x - curve.points[0].x, 0.01f / 0.6f, 1e-6f);
  // The top of the inner area stands for the highest score, its bottom for 0.
  const auto best =
      std::min_element(curve.points.begin(), curve.points.end(), [](Vec2 a, Vec2 b) { return a.y < b.y; });
  EXPECT_FLOAT_EQ(best->y, kInnerTop);
  EXPECT_NEAR(best->x, -0.5f + 0.35f / 0.6f, 1e-6f);
  EXPECT_NEAR(curve.points.front().y, kInnerBottom, 1e-6f);

  EXPECT_EQ(p.calls[18].color, kChart);
  EXPECT_EQ(p.calls[19].color, kBest);
  EXPECT_EQ(p.calls[20].color, kApplied);
  for (int i = 18; i < 21; ++i) {
    EXPECT_FLOAT_EQ(p.calls[i].width, 1.5f * kLw);
    ASSERT_EQ(p.calls[i].points.size(), 2u);
    EXPECT_FLOAT_EQ(p.calls[i].points[0].y, kInnerTop);
    EXPECT_FLOAT_EQ(p.calls[i].points[1].y, kInnerBottom);
  }
  EXPECT_NEAR(p.calls[20].points[0].x, -0.5f + 0.32f / 0.6f, 1e-6f);
}

TEST(OffsetPlot, GridLinesAlternateFromTheChartOffset) {
  struct Row {
    float chart_offset;
    double base;
    std::size_t lines;
    int first_k;  // the k of the first line: even ones are the bright tenths
  };
  // The curve spans base ± 0.3; the grid counts 50 ms steps from the chart's offset, and
  // a line on either end of the curve is drawn.
  const Row rows[] = {{0.0f, 0.0, 13, -6},
                      {0.012f, static_cast<double>(0.012f), 13, -6},
                      {0.0f, 0.012, 12, -5},
                      {0.1f, 0.06, 12, -6}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.chart_offset << " " << r.base);
    RecordingPainter p;
    OffsetAnalysisView::draw_plot(r.chart_offset, 0.0f, p, kRect, estimate(r.base, r.base, 0.9f));
    std::vector<Call> grid;
    for (const auto& c : p.calls)
      if (c.color == kGridEven || c.color == kGridOdd) grid.push_back(c);
    ASSERT_EQ(grid.size(), r.lines);
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const int k = r.first_k + static_cast<int>(i);
      const bool even = k % 2 == 0;
      EXPECT_EQ(grid[i].color, even ? kGridEven : kGridOdd) << k;
      EXPECT_FLOAT_EQ(grid[i].width, (even ? 0.8f : 0.55f) * kLw) << k;
      const double o = k * 0.05 + r.chart_offset;
      EXPECT_NEAR(grid[i].points[0].x, -0.5f + (o - (r.base - 0.3)) / 0.6, 1e-5) << k;
      // Grid lines run over the full height, not the inner area.
      EXPECT_FLOAT_EQ(grid[i].points[0].y, kRect.y);
      EXPECT_FLOAT_EQ(grid[i].points[1].y, kRect.y + kRect.h);
    }
  }
}

TEST(OffsetPlot, GridBoundsThatSaturateStillEnd) {
  // Both bounds saturate to the largest 32-bit value: one line, and a loop counting in
  // 32 bits would step past it.
  RecordingPainter p;
  OffsetAnalysisView::draw_plot(-1e12f, 0.0f, p, kRect, estimate(0.0, 0.0, 0.9f));
  EXPECT_EQ(p.with(kGridEven).size() + p.with(kGridOdd).size(), 1u);
}

TEST(OffsetPlot, LevelsUpToTheTop) {
  struct Row {
    float peak;
    std::vector<float> levels;
  };
  // The top is the highest score, at least 0.4; levels above it are skipped.
  const Row rows[] = {{0.1f, {0.35f}}, {0.4f, {0.35f}}, {0.7f, {0.35f, 0.6f}}, {0.75f, {0.35f, 0.6f, 0.75f}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.peak);
    RecordingPainter p;
    OffsetAnalysisView::draw_plot(0.0f, 0.0f, p, kRect, estimate(0.0, 0.0, r.peak));
    const auto levels = p.with(kLevel);
    ASSERT_EQ(levels.size(), r.levels.size());
    const float top = std::max(r.peak, 0.4f);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const float y = kInnerTop + (1.0f - r.levels[i] / top) * (kInnerBottom - kInnerTop);
      EXPECT_NEAR(levels[i].points[0].y, y, 1e-6f);
      EXPECT_EQ(levels[i].points[1].y, levels[i].points[0].y);
      EXPECT_FLOAT_EQ(levels[i].points[0].x, kRect.x);
      EXPECT_FLOAT_EQ(levels[i].points[1].x, kRect.x + kRect.w);
      EXPECT_FLOAT_EQ(levels[i].width, kLw);
    }
  }
}

TEST(OffsetPlot, MarkersOnlyWithinTheCurve) {
  struct Row {
    std::string name;
    float chart_offset, edited;
    double best;
    bool chart, best_drawn, applied;
    float applied_x;
  };
  // The curve runs from -0.25 to 0.25, both exact in 32 and in 64 bits.
  const Row rows[] = {
      {"all inside", 0.0f, 0.125f, 0.0625, true, true, true, -0.5f + 0.375f / 0.5f},
      {"the applied offset on the right end", 0.125f, 0.125f, 0.0, true, true, true, 0.5f},
      {"the chart and best offsets on the left end", -0.25f, 0.0f, -0.25, true, true, true, -0.5f},
      {"an edited offset far outside", 0.0f, 5.0f, 0.0, true, true, false, 0.0f},
      {"a chart offset outside, brought back by the edit", 0.375f, -0.5f, 0.0, false, true, true,
       -0.5f + 0.125f / 0.5f},
      {"a best offset just outside", 0.0f, 0.0f, 0.2500001, true, false, true, 0.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto_offset::OffsetEstimate e;
    e.curve = {{-0.25, 0.1f}, {-0.125, 0.5f}, {0.0, 0.9f}, {0.125, 0.5f}, {0.25, 0.1f}};
    e.best_offset = r.best;
    e.peak = 0.9;
    RecordingPainter p;
    OffsetAnalysisView::draw_plot(r.chart_offset, r.edited, p, kRect, e);
    EXPECT_EQ(p.with(kChart).size(), r.chart ? 1u : 0u);
    EXPECT_EQ(p.with(kBest).size(), r.best_drawn ? 1u : 0u);
    const auto applied = p.with(kApplied);
    ASSERT_EQ(applied.size(), r.applied ? 1u : 0u);
    if (r.applied) {
      EXPECT_FLOAT_EQ(applied[0].points[0].x, r.applied_x);
    }
  }
}

TEST(OffsetPlot, SingleEntryEmptyAndNaN) {
  {
    // One entry: a span of 1 µs, the point at the left edge, and only markers within it.
    auto_offset::OffsetEstimate e;
    e.curve = {{0.2, 0.5f}};
    e.best_offset = 0.2000005;
    e.peak = 0.5;
    RecordingPainter p;
    OffsetAnalysisView::draw_plot(0.2f, 0.0f, p, kRect, e);
    const auto curve = p.with(kCurve);
    ASSERT_EQ(curve.size(), 1u);
    ASSERT_EQ(curve[0].points.size(), 1u);
    EXPECT_FLOAT_EQ(curve[0].points[0].x, kRect.x);
    EXPECT_FLOAT_EQ(curve[0].points[0].y, kInnerTop);
    ASSERT_EQ(p.with(kBest).size(), 1u);
    EXPECT_NEAR(p.with(kBest)[0].points[0].x, kRect.x + 0.5f * kRect.w, 1e-3f);
    // 0.2f widened is 0.2000000030, inside the microsecond; 0.21 is past it.
    EXPECT_EQ(p.with(kChart).size(), 1u);
    RecordingPainter past;
    OffsetAnalysisView::draw_plot(0.21f, 0.0f, past, kRect, e);
    EXPECT_TRUE(past.with(kChart).empty());
    EXPECT_TRUE(past.with(kApplied).empty());
  }
  {
    RecordingPainter p;
    OffsetAnalysisView::draw_plot(0.0f, 0.0f, p, kRect, {});
    EXPECT_TRUE(p.calls.empty());
  }
  {
    // A NaN score lies on the bottom edge; it neither sets the top nor reaches the stroker.
    auto e = estimate(0.0, 0.0, 0.5f);
    e.curve[0].score = std::numeric_limits<float>::quiet_NaN();
    e.curve[2].score = std::numeric_limits<float>::quiet_NaN();
    RecordingPainter p;
    OffsetAnalysisView::draw_plot(0.0f, 0.0f, p, kRect, e);
    const auto curve = p.with(kCurve);
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_FLOAT_EQ(curve[0].points[0].y, kInnerBottom);
    EXPECT_FLOAT_EQ(curve[0].points[1].y, kInnerBottom);
    for (const auto& pt : curve[0].points) EXPECT_FALSE(std::isnan(pt.y));
    EXPECT_EQ(p.with(kLevel).size(), 1u);  // the top stays 0.5
  }
}

}  // namespace
