/*
 * Runs the fill and stroke tessellators into a small mesh that collects their triangles, then
 * checks the result by geometry instead of by exact vertices. Paths come from a PathBuilder, and
 * the mesh answers with total area, bounds and how many triangles cover a point. Area and cover
 * together catch both gaps and overlaps. The tessellate calls return an error or nothing, so
 * ASSERT_FALSE on them means success. The last two tests check how arcs are stored and flattened,
 * and how a refused vertex or a NaN ends a shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ui/tessellator.h"

namespace {

using framework::Vec2;
using namespace ui;

// Collects vertices and index triples in the order they arrive. The default limit of 65536 is the
// number of vertices a 16-bit index can address, so the cast in add_vertex loses nothing.
struct Mesh final : GeometrySink {
  std::vector<Vec2> v;
  std::vector<std::uint16_t> i;
  std::size_t limit = 65536;
  std::optional<std::uint16_t> add_vertex(Vec2 p) override {
    // An empty result is how a sink refuses a vertex; the tessellator is expected to give up with
    // TooManyVertices.
    if (v.size() >= limit) return std::nullopt;
    v.push_back(p);
    return static_cast<std::uint16_t>(v.size() - 1);
  }
  void add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) override {
    i.insert(i.end(), {a, b, c});
  }

  // Sums the absolute area of every triangle, so winding does not matter and a region covered
  // twice counts twice. A result equal to the shape's true area thus speaks against overlap.
  double area() const {
    double s = 0;
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
      const Vec2 a = v[i[k]], b = v[i[k + 1]], c = v[i[k + 2]];
      s += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return s;
  }
  // How many triangles hold the point strictly inside.
  int cover(Vec2 p) const {
    // The three edge products must share a sign. A point exactly on an edge counts for no
    // triangle, so probe points should stay off the edges a tessellation may draw, which is why
    // the tests use uneven coordinates such as 4.4 and 5.3.
    int n = 0;
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
      const Vec2 a = v[i[k]], b = v[i[k + 1]], c = v[i[k + 2]];
      const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
      const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
      if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) ++n;
    }
    return n;
  }
  Vec2 min() const {
    Vec2 m{1e9f, 1e9f};
    for (Vec2 p : v) m = {std::min(m.x, p.x), std::min(m.y, p.y)};
    return m;
  }
  Vec2 max() const {
    Vec2 m{-1e9f, -1e9f};
    for (Vec2 p : v) m = {std::max(m.x, p.x), std::max(m.y, p.y)};
    return m;
  }
};

// Adds a closed square to the builder, running the same way round on every call. The caller gets
// the shape from b.build(), which lets several squares share one path.
Path square(PathBuilder& b, float x, float y, float s) {
  b.begin({x, y});
  b.line_to({x + s, y});
  b.line_to({x + s, y + s});
  b.line_to({x, y + s});
  b.close();
  return {};
}

TEST(Tessellator, EvenOddLeavesTheHoleOpenAndNonZeroFillsIt) {
  PathBuilder b;
  square(b, 0, 0, 10);
  square(b, 3, 3, 4);  // same winding: a hole only by the even-odd rule
  const Path path = b.build();
  FillTessellator t;
  Mesh even;
  ASSERT_FALSE(t.tessellate_path(path, {0.1f, FillRule::EvenOdd}, even));
  // The outer square is 10 x 10 and the hole 4 x 4, so 84 remains.
  EXPECT_NEAR(even.area(), 100 - 16, 1e-3);
  EXPECT_EQ(even.cover({4.4f, 5.3f}), 0);
  EXPECT_EQ(even.cover({1.2f, 4.4f}), 1);
  Mesh nonzero;
  ASSERT_FALSE(t.tessellate_path(path, {0.1f, FillRule::NonZero}, nonzero));
  EXPECT_NEAR(nonzero.area(), 100, 1e-3);
  EXPECT_EQ(nonzero.cover({4.4f, 5.3f}), 1);
}

TEST(Tessellator, SelfCrossingBowTieIsFilledWithoutOverlap) {
  PathBuilder b;
  b.begin({0, 0});
  b.line_to({10, 10});
  b.line_to({10, 0});
  b.line_to({0, 10});
  b.close();
  Mesh m;
  FillTessellator t;
  ASSERT_FALSE(t.tessellate_path(b.build(), {}, m));
  // The edges cross at (5, 5), which is not an input point. Each wing has a base of 10 and a
  // height of 5.
  EXPECT_NEAR(m.area(), 50, 1e-3);      // two triangles of 25
  EXPECT_EQ(m.cover({5.3f, 2.1f}), 0);  // between the wings
  EXPECT_EQ(m.cover({2.1f, 4.3f}), 1);
}

TEST(Tessellator, CircleStaysWithinTheTolerance) {
  struct Case {
    float radius, tolerance;
  };
  for (const Case c : {Case{1, 0.01f}, Case{100, 0.15f}, Case{0.05f, 0.0001f}}) {
    Mesh m;
    FillTessellator t;
    ASSERT_FALSE(t.tessellate_circle({3, -2}, c.radius, {c.tolerance}, m));
    // Every vertex lies on the outline, which stays between the circle and the circle
    // shrunk by the tolerance; so does the area.
    for (Vec2 p : m.v) {
      const float d = std::hypot(p.x - 3, p.y + 2);
      // The small relative slack allows for float rounding. For radius 100 and tolerance 0.15,
      // vertices must lie between 99.85 and about 100.001 from the centre.
      EXPECT_LE(d, c.radius * (1 + 1e-5f));
      EXPECT_GE(d, c.radius - c.tolerance);
    }
    const double full = std::numbers::pi * c.radius * c.radius;
    const double inner = std::numbers::pi * (c.radius - c.tolerance) * (c.radius - c.tolerance);
    EXPECT_LE(m.area(), full);
    EXPECT_GE(m.area(), inner);
  }
}

TEST(Tessellator, StrokeCapsExtendTheEnds) {
  struct Case {
    LineCap cap;
    float left, right;
    double area;  // nothing covered twice
  };
  // The line is 10 long and 2 wide, so its body covers 20. Square caps add 1 x 2 at each end,
  // giving 24; round caps add two half discs of radius 1, giving 20 + π.
  for (const Case c : {Case{LineCap::Butt, 0, 10, 20}, Case{LineCap::Square, -1, 11, 24},
                       Case{LineCap::Round, -1, 11, 20 + std::numbers::pi}}) {
    PathBuilder b;
    b.begin({0, 0});
    b.line_to({10, 0});
    b.end();
    StrokeOptions o;
    o.line_width = 2;
    // Fine enough that the polygon standing in for the round caps stays within the 0.01 allowed
    // for the area below.
    o.tolerance = 0.001f;
    o.start_cap = o.end_cap = c.cap;
    Mesh m;
    StrokeTessellator t;
    ASSERT_FALSE(t.tessellate_path(b.build(), o, m));
    EXPECT_NEAR(m.min().x, c.left, 1e-4) << int(c.cap);
    EXPECT_NEAR(m.max().x, c.right, 1e-4) << int(c.cap);
    EXPECT_NEAR(m.min().y, -1, 1e-4);
    EXPECT_NEAR(m.max().y, 1, 1e-4);
    EXPECT_NEAR(m.area(), c.area, 0.01) << int(c.cap);
  }
}

TEST(Tessellator, MiterJoinsBevelBeyondTheLimit) {
  // A right angle's miter (ratio √2) is kept; a 10° spike (ratio ≈ 11.5) is bevelled.
  struct Case {
    Vec2 turn;
    bool mitred;
  };
  const float spike = 10 * std::numbers::pi_v<float> / 180;
  for (const Case c :
       {Case{{10, 10}, true}, Case{{10 - 10 * std::cos(spike), 10 * std::sin(spike)}, false}}) {
    PathBuilder b;
    b.begin({0, 0});
    b.line_to({10, 0});
    b.line_to(c.turn);
    b.end();
    StrokeOptions o;
    o.line_width = 2;
    // The miter limit keeps its default, which has to lie between the two ratios for both cases to
    // pass.
    Mesh m;
    StrokeTessellator t;
    ASSERT_FALSE(t.tessellate_path(b.build(), o, m));
    if (c.mitred) {
      EXPECT_NEAR(m.max().x, 11, 1e-4);
      EXPECT_NEAR(m.min().y, -1, 1e-4);
      EXPECT_EQ(m.cover({10.95f, -0.9f}), 1);  // the miter's corner is filled
      // Each arm covers 20. The unit square they share inside the turn is counted once, and the
      // miter adds a unit square outside, so the total is again 40.
      EXPECT_NEAR(m.area(), 40, 1e-3);         // and nothing twice
    } else {
      EXPECT_LT(m.max().x, 11.1f);  // a miter would reach x ≈ 21
    }
  }
}

TEST(Tessellator, ArcsAreCutIntoQuarterTurnPiecesAtMost) {
  PathBuilder b;
  b.begin({1, 0});
  b.arc({0, 0}, {1, 1}, std::numbers::pi_v<float>);
  b.end();
  const Path p = b.build();
  // The half turn becomes four pieces of 45° each.
  ASSERT_EQ(p.verbs.size(), 2u + 4u);  // begin, four quadratic pieces, end
  EXPECT_EQ(p.verbs[1], PathVerb::Quadratic);
  EXPECT_NEAR(p.points.back().x, -1, 1e-5);
  EXPECT_NEAR(p.points.back().y, 0, 1e-5);
  Polylines lines;
  // The control point of a 45° piece lies at 1 / cos(22.5°) ≈ 1.0824, so the curve's middle is at
  // (0.9239 + 1.0824) / 2 ≈ 1.0031.
  ASSERT_TRUE(flatten(p, 0.001f, lines));
  // A quadratic eighth of a circle bulges at most 0.32 % beyond it.
  for (Vec2 q : lines.points) EXPECT_NEAR(std::hypot(q.x, q.y), 1, 0.0032);
}

TEST(Tessellator, RefusedVerticesAndNonFiniteInputAbortTheShape) {
  PathBuilder b;
  square(b, 0, 0, 10);
  const Path path = b.build();
  Mesh tight;
  // A square needs four corners, so the fourth add_vertex is refused.
  tight.limit = 3;
  FillTessellator t;
  EXPECT_EQ(t.tessellate_path(path, {}, tight), TessError::TooManyVertices);
  PathBuilder nb;
  nb.begin({0, 0});
  nb.line_to({std::nanf(""), 1});
  nb.line_to({1, 1});
  nb.close();
  Mesh m;
  // The same tessellator is used again after a failed shape, and must report this path's own
  // error.
  EXPECT_EQ(t.tessellate_path(nb.build(), {}, m), TessError::BadInput);
}

}  // namespace
