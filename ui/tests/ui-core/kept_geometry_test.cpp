// Shapes and labels drawn again in later frames give what drawing them afresh gives, though
// their triangles and glyph placement are kept from earlier frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "ui/tessellator.h"
#include "ui/ui.h"

namespace {

using framework::Vec2;
using namespace ui;

class KeptGeometry : public uitest::UiTest {
 protected:
  // Positions and indices of every draw call since the last clear.
  std::pair<std::vector<Vec2>, std::vector<std::uint16_t>> drawn() {
    std::pair<std::vector<Vec2>, std::vector<std::uint16_t>> out;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      auto dc = quad().draw_call(i);
      for (const auto& v : dc.vertices) out.first.push_back({v.position[0], v.position[1]});
      out.second.insert(out.second.end(), dc.indices.begin(), dc.indices.end());
    }
    return out;
  }
};

// A tessellator's output as the Ui would place it under `m`.
struct MappedSink final : GeometrySink {
  Mat3 m;
  std::vector<Vec2> points;
  std::vector<std::uint16_t> indices;
  std::optional<std::uint16_t> add_vertex(Vec2 p) override {
    points.push_back(m.map_point(p));
    return static_cast<std::uint16_t>(points.size() - 1);
  }
  void add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) override {
    indices.insert(indices.end(), {a, b, c});
  }
};

struct ShapeCase {
  std::string name;
  std::function<void(Ui&)> draw;
  std::function<void(const Ui&, MappedSink&)> fresh;
};

// Each shape is drawn under one transform, then under a shifted one (the kept triangles
// are before the transform) and again under the first: every time as a fresh
// tessellation places it, bit for bit.
TEST_F(KeptGeometry, ShapesMatchAFreshTessellation) {
  const Path rect = rounded_rect_path({0.1f, 0.2f, 0.3f, 0.1f}, 0.02f);
  const Path arc = arc_path(0.3f, 2.0f, 0.05f);
  const std::vector<ShapeCase> cases = {
      {"filled path", [&](Ui& ui) { ui.fill_path(rect, WHITE); },
       [&](const Ui& ui, MappedSink& s) {
         (void)FillTessellator().tessellate_path(rect, ui.fill_options, s);
       }},
      {"stroked path", [&](Ui& ui) { ui.stroke_path(arc, 0.01f, WHITE); },
       [&](const Ui& ui, MappedSink& s) {
         StrokeOptions o = ui.stroke_options;
         o.line_width = 0.01f;
         (void)StrokeTessellator().tessellate_path(arc, o, s);
       }},
      {"wider stroke of the same path", [&](Ui& ui) { ui.stroke_path(arc, 0.03f, WHITE); },
       [&](const Ui& ui, MappedSink& s) {
         StrokeOptions o = ui.stroke_options;
         o.line_width = 0.03f;
         (void)StrokeTessellator().tessellate_path(arc, o, s);
       }},
      {"circle", [&](Ui& ui) { ui.fill_circle(0.2f, -0.1f, 0.07f, WHITE); },
       [&](const Ui& ui, MappedSink& s) {
         (void)FillTessellator().tessellate_circle({0.2f, -0.1f}, 0.07f, ui.fill_options, s);
       }},
  };
  const std::vector<Mat3> transforms = {Mat3::identity(), Mat3::translation(0.25f, -0.5f), Mat3::identity(),
                                        Mat3::scale(2, 2)};
  for (const ShapeCase& c : cases) {
    for (std::size_t t = 0; t < transforms.size(); ++t) {
      quad().reset();
      Ui ui = make_ui();
      ui.transform = transforms[t];
      c.draw(ui);
      MappedSink want;
      want.m = ui.transform;
      c.fresh(ui, want);
      const auto [points, indices] = drawn();
      ASSERT_FALSE(want.points.empty()) << c.name;
      ASSERT_EQ(points.size(), want.points.size()) << c.name << ", transform " << t;
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, want.points[i].x) << c.name << ", transform " << t << ", vertex " << i;
        EXPECT_EQ(points[i].y, want.points[i].y) << c.name << ", transform " << t << ", vertex " << i;
      }
      EXPECT_EQ(indices, want.indices) << c.name << ", transform " << t;
    }
  }
}

// Labels drawn again, and labels that differ from one drawn before only in text, size or
// width bound, are placed where a painter that never drew them places them.
TEST_F(KeptGeometry, LabelsArePlacedPerTextSizeAndBound) {
  struct Label {
    std::string text;
    float size;
    std::optional<float> bound;
  };
  const std::string text = "Chart 1001 - Level 12";
  const std::vector<Label> labels = {
      {text, 0.5f, std::nullopt}, {text, 0.5f, std::nullopt},
      {text, 1.0f, std::nullopt}, {"Chart 1002 - Level 12", 0.5f, std::nullopt},
      {text, 0.5f, 0.2f},         {text, 0.5f, 0.3f},
      {text, 0.5f, std::nullopt}, {text, 1.0f, std::nullopt},
      {text, 0.5f, 0.2f},
  };
  auto positions = [&](TextPainter& p, const Label& l) {
    quad().reset();
    Ui ui = make_ui();
    ui.text(l.text).pos(-0.5f, 0).size(l.size).max_width(l.bound).draw_with(p);
    return drawn();
  };
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto kept = positions(*painter, labels[i]);
    TextPainter fresh =
        support::must(TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    const auto want = positions(fresh, labels[i]);
    ASSERT_FALSE(want.first.empty()) << i;
    EXPECT_EQ(kept.first, want.first) << "label " << i;
    EXPECT_EQ(kept.second, want.second) << "label " << i;
  }
}

}  // namespace
