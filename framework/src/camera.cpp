/*
 * Builds view matrices and switches the renderer between cameras. Geometry is batched in quad_gl
 * and takes its matrix from camera_matrix at the moment it is drawn, so a camera change must first
 * flush what was batched under the previous one. An empty camera_matrix means the default
 * projection in logical pixels. The saved-state stack lets nested code change the camera and put
 * the render pass, matrix and depth flag back afterwards.
 */
#include "framework/camera.h"

#include "framework/context.h"
#include "support/saturate.h"

namespace framework {

namespace {
constexpr float kDegToRad = 0.017453292f;
}

Mat4 Camera2D::matrix() const {
  // The rightmost factor applies first: the target moves to the origin, then the scene is rotated,
  // scaled and finally shifted by offset, so rotation and zoom pivot on the target.
  return Mat4::translation(offset.x, offset.y, 0) * Mat4::scale(zoom.x, zoom.y, 1) *
         Mat4::rotation_z(rotation * kDegToRad) * Mat4::translation(-target.x, -target.y, 0);
}

std::optional<window::RenderPass> Camera2D::render_pass() const {
  if (!render_target) return std::nullopt;
  return render_target->render_pass;
}

Vec2 Camera2D::screen_to_world(Vec2 p) const {
  // Screen y grows downwards and normalized y upwards, hence the flip. On an 800 by 600 screen,
  // (400, 0) becomes (0, 1) before the inverse matrix is applied.
  Vec4 ndc{p.x / screen_width() * 2 - 1, 1 - p.y / screen_height() * 2, 0, 1};
  Vec4 r = matrix().inverse() * ndc;
  return {r.x, r.y};
}

Vec2 Camera2D::world_to_screen(Vec2 p) const {
  Vec4 q = matrix() * Vec4{p.x, p.y, 0, 1};
  return {(q.x / 2 + 0.5f) * screen_width(), (0.5f - q.y / 2) * screen_height()};
}

Camera2D Camera2D::from_view(float x, float y, float s) {
  Camera2D c;
  // The height ratio keeps units square, and the minus sign makes y point down. With s = 2 on an
  // 800 by 400 screen, zoom is (2, -4).
  c.zoom = {s, -s * screen_width() / screen_height()};
  c.offset = {x, -y};
  return c;
}

Mat4 Camera3D::matrix() const {
  float a = aspect.value_or(screen_width() / screen_height());
  Mat4 proj;
  if (projection == Projection::Perspective) {
    proj = Mat4::perspective(fovy, a, 0.01f, 10000.0f);
  } else {
    // Here fovy is the full visible height: 10 with an aspect of 1.6 gives top = 5 and right = 8.
    float top = fovy / 2, right = top * a;
    proj = Mat4::orthographic(-right, right, -top, top, 0.01f, 10000.0f);
  }
  return proj * Mat4::look_at(position, target, up);
}

std::optional<window::RenderPass> Camera3D::render_pass() const {
  if (!render_target) return std::nullopt;
  return render_target->render_pass;
}

void set_camera(const Camera& camera) {
  GlobalContext& g = get_context();
  // This must precede the state changes below, because the flush reads camera_matrix and would
  // otherwise draw old geometry with the new camera.
  g.perform_render_passes();
  g.quad_gl.render_pass(camera.render_pass());
  g.quad_gl.viewport(camera.viewport());
  g.quad_gl.depth_test(camera.depth_enabled());
  g.camera_matrix = camera.matrix();
}

void set_default_camera() {
  GlobalContext& g = get_context();
  g.perform_render_passes();
  g.quad_gl.render_pass(std::nullopt);
  g.quad_gl.depth_test(false);
  g.camera_matrix.reset();
}

void push_camera_state() {
  GlobalContext& g = get_context();
  g.camera_stack.push_back({g.quad_gl.get_render_pass(), g.camera_matrix, g.quad_gl.is_depth_test_enabled()});
}

void pop_camera_state() {
  GlobalContext& g = get_context();
  if (g.camera_stack.empty()) return;
  SavedCameraState s = g.camera_stack.back();
  g.camera_stack.pop_back();
  // Geometry batched under the inner camera is drawn before the saved state replaces it. The saved
  // entry was copied out earlier, so popping the stack does not invalidate it.
  g.perform_render_passes();
  g.quad_gl.render_pass(s.render_pass);
  g.quad_gl.depth_test(s.depth_test);
  g.camera_matrix = s.camera_matrix;
}

Mat4 pixel_perfect_projection() {
  window::GraphicsContext& ctx = get_quad_context();
  auto [w, h] = ctx.screen_size();
  float d = ctx.dpi_scale();
  // Dividing by the DPI scale makes one unit a logical pixel. A 1600 pixel width at scale 2
  // becomes 800, so x = 0 maps to -1 and x = 800 to 1, while y = 0 lands at the top.
  w /= d;
  h /= d;
  Mat4 m;
  m.at(0, 0) = 2 / w;
  m.at(1, 1) = -2 / h;
  m.at(2, 2) = -1;
  m.at(3, 0) = -1;
  m.at(3, 1) = 1;
  m.at(3, 2) = 0;
  m.at(3, 3) = 1;
  return m;
}

Mat4 projection_matrix() {
  GlobalContext& g = get_context();
  return g.camera_matrix ? *g.camera_matrix : pixel_perfect_projection();
}

InternalGl get_internal_gl() {
  GlobalContext& g = get_context();
  return {get_quad_context(), g.quad_gl};
}

void InternalGl::flush() { get_context().perform_render_passes(); }

void clear_background(Color color) {
  GlobalContext& g = get_context();
  g.quad_gl.clear(get_quad_context(), color);
}

void set_fullscreen(bool fullscreen) { get_quad_context().set_fullscreen(fullscreen); }

void request_new_screen_size(float width, float height) {
  window::GraphicsContext& ctx = get_quad_context();
  float d = ctx.dpi_scale();
  ctx.set_window_size(support::saturating_cast<std::uint32_t>(width * d),
                      support::saturating_cast<std::uint32_t>(height * d));
}

void set_drawcall_capacity(std::uint32_t max_vertices, std::uint32_t max_indices) {
  get_context().quad_gl.update_drawcall_capacity(get_quad_context(), max_vertices, max_indices);
}

}  // namespace framework
