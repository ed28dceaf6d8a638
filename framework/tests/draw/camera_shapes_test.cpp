#include <gtest/gtest.h>

#include <cmath>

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
