#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "common/fixture.h"
#include "framework/camera.h"
#include "framework/shapes.h"

using namespace framework;

namespace {

Vec4 apply(const Mat4& m, float x, float y) { return m * Vec4{x, y, 0, 1}; }

class CameraTest : public fwtest::FrameworkTest {
 protected:
  std::vector<std::array<float, 2>> positions(std::size_t dc = 0) {
    std::vector<std::array<float, 2>> out;
    for (const QuadVertex& v : quad().draw_call(dc).vertices) out.push_back({v.position[0], v.position[1]});
    return out;
  }
};

}  // namespace

TEST(Camera2DMatrix, MapsWorldPointsToClipSpace) {
  Camera2D plain;
  Vec4 p = apply(plain.matrix(), 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.y, 0.5f);

  Camera2D turned;
  turned.rotation = 90;
  Vec4 q = apply(turned.matrix(), 1, 0);
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.y, 1, 1e-6);

  // offset + S·R·(p − target): the zoom applies after the rotation.
  Camera2D full;
  full.zoom = {2, 3};
  full.target = {1, 1};
  full.offset = {0.25f, -0.5f};
  full.rotation = 90;
  Vec4 r = apply(full.matrix(), 2, 1);  // p − target = (1, 0) → rotated (0, 1) → scaled (0, 3)
  EXPECT_NEAR(r.x, 0.25f, 1e-6);
  EXPECT_NEAR(r.y, 2.5f, 1e-6);
}

TEST_F(CameraTest, ScreenAndWorldConversionsRoundTrip) {
  Camera2D cam;
  cam.zoom = {1.0f / 640, -1.0f / 360};
  cam.target = {640, 360};
  Vec2 s = cam.world_to_screen({0, 0});
  EXPECT_NEAR(s.x, 0, 1e-3);
  EXPECT_NEAR(s.y, 0, 1e-3);
  Vec2 w = cam.screen_to_world({1280, 720});
  EXPECT_NEAR(w.x, 1280, 1e-2);
  EXPECT_NEAR(w.y, 720, 1e-2);
}

TEST_F(CameraTest, CameraChangesFlushAndTheStackLeavesTheViewport) {
  auto count = [&] { return gl.count("glDrawElementsInstanced"); };
  Camera2D cam;
  draw_rectangle(0, 0, 1, 1, WHITE);
  set_camera(cam);
  draw_rectangle(0, 0, 1, 1, WHITE);
  set_camera(cam);  // the same camera again still draws the batch
  EXPECT_EQ(count(), 2u);

  RenderTarget rt = render_target(32, 32);
  push_camera_state();
  Camera2D other;
  other.render_target = rt;
  other.viewport_rect = IRect{1, 2, 3, 4};
  set_camera(other);
  EXPECT_EQ(quad().get_render_pass(), rt.render_pass);
  pop_camera_state();
  EXPECT_FALSE(quad().get_render_pass());
  EXPECT_EQ(g().camera_matrix, cam.matrix());
  EXPECT_EQ(quad().get_viewport(), (IRect{1, 2, 3, 4}));
  pop_camera_state();  // empty stack: nothing

  set_default_camera();
  EXPECT_FALSE(g().camera_matrix);
  EXPECT_EQ(projection_matrix(), pixel_perfect_projection());
  Mat4 pp = pixel_perfect_projection();
  EXPECT_FLOAT_EQ(pp.at(0, 0), 2.0f / 1280);
  EXPECT_FLOAT_EQ(pp.at(1, 1), -2.0f / 720);
  EXPECT_FLOAT_EQ(pp.at(3, 0), -1);
  EXPECT_FLOAT_EQ(pp.at(3, 1), 1);
}

TEST_F(CameraTest, ShapesBuildTheirVertices) {
  draw_line(0, 0, 10, 0, 2, WHITE);
  EXPECT_EQ(positions(), (std::vector<std::array<float, 2>>{{0, 1}, {0, -1}, {10, 1}, {10, -1}}));
  quad().reset();
  draw_line(3, 3, 3, 3, 2, WHITE);   // coincident ends
  draw_line(0, 0, 5, 5, -1, WHITE);  // negative thickness
  EXPECT_EQ(quad().draw_calls_count(), 0u);

  draw_circle(0, 0, 5, WHITE);
  EXPECT_EQ(quad().draw_call(0).vertices.size(), 22u);
  EXPECT_EQ(quad().draw_call(0).indices.size(), 60u);
  quad().reset();
  draw_poly(0, 0, 255, 5, 0, WHITE);  // counted in int: a polygon, not nothing
  EXPECT_EQ(quad().draw_call(0).vertices.size(), 257u);
  quad().reset();
  draw_poly(0, 0, 0, 5, 0, WHITE);
  EXPECT_EQ(quad().draw_calls_count(), 0u);

  draw_rectangle(10, 10, -4, 2, Color{1, 0, 0, 1});
  EXPECT_EQ(positions(), (std::vector<std::array<float, 2>>{{10, 10}, {6, 10}, {6, 12}, {10, 12}}));
  EXPECT_EQ(quad().draw_call(0).texture, quad().white_texture());
}

TEST_F(CameraTest, ClearRequestsAndCapacityGoToTheWindowAndBatcher) {
  draw_rectangle(0, 0, 1, 1, WHITE);
  clear_background(Color{0, 0, 1, 1});
  get_internal_gl().flush();
  EXPECT_EQ(gl.count("glDrawElementsInstanced"), 0u);

  display.state.window_scale = 1.5f;
  request_new_screen_size(800, 600);
  EXPECT_EQ(display.requested_size, (std::pair<std::uint32_t, std::uint32_t>{1200, 900}));
  set_drawcall_capacity(256, 384);
  EXPECT_EQ(quad().max_vertices(), 256u);
  EXPECT_EQ(quad().max_indices(), 384u);
}

// A view of scale s at (x, y): the world's x grows by s to the right, its y by s times the
// screen's aspect downwards, and the world's origin sits at (x, -y) in clip space.
TEST_F(CameraTest, AViewCameraScalesByTheScreensAspectAndSitsAtItsOffset) {
  const Camera2D cam = Camera2D::from_view(0.25f, 0.5f, 0.5f);  // on the fixture's 1280x720
  struct Case {
    Vec2 world;
    Vec2 clip;
  };
  for (const Case& c : {Case{{0, 0}, {0.25f, -0.5f}}, Case{{1, 1}, {0.75f, -0.5f - 0.5f * 16 / 9}},
                        Case{{-2, 0.5f}, {-0.75f, -0.5f - 0.25f * 16 / 9}}}) {
    const Vec4 p = apply(cam.matrix(), c.world.x, c.world.y);
    EXPECT_NEAR(p.x, c.clip.x, 1e-5) << c.world.x << "," << c.world.y;
    EXPECT_NEAR(p.y, c.clip.y, 1e-5) << c.world.x << "," << c.world.y;
  }
}

// A polygon's outline is one line per side, from corner to corner; a hexagon is a filled
// hexagon with its corners on the radius (a vertical one has a corner straight above its
// centre) and a border in its own colour only when the border has a width.
TEST_F(CameraTest, PolygonOutlinesAndHexagonsPlaceTheirCorners) {
  // The centre of each line's quad is the middle of its side.
  auto side_middles = [&] {
    std::vector<std::array<float, 2>> out;
    const auto p = positions();
    for (std::size_t i = 0; i + 3 < p.size(); i += 4)
      out.push_back({(p[i][0] + p[i + 1][0] + p[i + 2][0] + p[i + 3][0]) / 4,
                     (p[i][1] + p[i + 1][1] + p[i + 2][1] + p[i + 3][1]) / 4});
    return out;
  };
  const float h = 5;  // the middle of a side of the square with corners on the axes
  struct Lines {
    std::uint8_t sides;
    float rotation;
    std::vector<std::array<float, 2>> middles;
  };
  const float d = 10 * std::cos(3.14159265f / 4);  // 7.07: a side's middle after turning by 45°
  for (const Lines& c : {Lines{4, 0, {{h, h}, {-h, h}, {-h, -h}, {h, -h}}},
                         Lines{4, 45, {{0, d}, {-d, 0}, {0, -d}, {d, 0}}}}) {
    SCOPED_TRACE(c.rotation);
    quad().reset();
    draw_poly_lines(0, 0, c.sides, 10, c.rotation, 2, WHITE);
    const auto got = side_middles();
    ASSERT_EQ(got.size(), c.middles.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i][0], c.middles[i][0], 1e-4) << i;
      EXPECT_NEAR(got[i][1], c.middles[i][1], 1e-4) << i;
    }
  }
  quad().reset();
  draw_poly_lines(0, 0, 0, 10, 0, 2, WHITE);
  EXPECT_EQ(quad().draw_calls_count(), 0u);

  struct Hexagon {
    bool vertical;
    float border;
    std::array<float, 2> corner;  // the first corner
    std::size_t border_quads;
  };
  const Color fill{1, 0, 0, 1}, edge{0, 0, 1, 1};
  for (const Hexagon& c :
       {Hexagon{false, 2, {110, 50}, 6}, Hexagon{true, 2, {100, 60}, 6}, Hexagon{false, 0, {110, 50}, 0}}) {
    SCOPED_TRACE(fmt::format("vertical {} border {}", c.vertical, c.border));
    quad().reset();
    draw_hexagon(100, 50, 10, c.border, c.vertical, edge, fill);
    const auto& v = quad().draw_call(0).vertices;
    ASSERT_EQ(v.size(), 8 + 4 * c.border_quads);
    EXPECT_FLOAT_EQ(v[0].position[0], 100);  // the centre
    EXPECT_FLOAT_EQ(v[0].position[1], 50);
    EXPECT_NEAR(v[1].position[0], c.corner[0], 1e-4);
    EXPECT_NEAR(v[1].position[1], c.corner[1], 1e-4);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const std::uint8_t want_red = i < 8 ? 255 : 0;
      EXPECT_EQ(v[i].color[0], want_red) << i;
      EXPECT_EQ(v[i].color[2], 255 - want_red) << i;
    }
  }
}
