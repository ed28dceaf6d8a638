#pragma once
// Cameras: where drawing lands (projection-view matrix, depth test, render target,
// viewport), the camera stack, and raw access to the graphics context and batcher.

#include <optional>

#include "framework/math.h"
#include "framework/quad_gl.h"
#include "framework/texture.h"

namespace framework {

// Where drawing lands: the projection-view matrix, the depth test, the target and viewport.
class Camera {
 public:
  virtual ~Camera() = default;
  virtual Mat4 matrix() const = 0;
  virtual bool depth_enabled() const = 0;
  virtual std::optional<window::RenderPass> render_pass() const = 0;
  virtual std::optional<IRect> viewport() const = 0;
};

struct Camera2D final : Camera {
  Vec2 zoom{1, 1};
  Vec2 target;
  Vec2 offset;
  float rotation = 0;  // degrees, counter-clockwise in a y-up space
  std::optional<RenderTarget> render_target;
  std::optional<IRect> viewport_rect;

  Mat4 matrix() const override;
  bool depth_enabled() const override { return false; }
  std::optional<window::RenderPass> render_pass() const override;
  std::optional<IRect> viewport() const override { return viewport_rect; }

  Vec2 screen_to_world(Vec2 point) const;
  Vec2 world_to_screen(Vec2 point) const;
  // zoom (s, -s * width / height), offset (x, -y).
  static Camera2D from_view(float x, float y, float scale);
};

struct Camera3D final : Camera {
  enum class Projection { Perspective, Orthographics };
  Vec3 position{0, -10, 0};
  Vec3 target{0, 0, 0};
  Vec3 up{0, 0, 1};
  float fovy = 45.0f * 3.14159265f / 180.0f;
  std::optional<float> aspect;
  Projection projection = Projection::Perspective;
  std::optional<RenderTarget> render_target;
  std::optional<IRect> viewport_rect;

  Mat4 matrix() const override;
  bool depth_enabled() const override { return true; }
  std::optional<window::RenderPass> render_pass() const override;
  std::optional<IRect> viewport() const override { return viewport_rect; }
};

void set_camera(const Camera& camera);
void set_default_camera();
void push_camera_state();
void pop_camera_state();

// The camera matrix when one is set, else the pixel-perfect projection.
Mat4 projection_matrix();
// Orthographic over the logical window, origin top-left, y downward.
Mat4 pixel_perfect_projection();

// The graphics context and the batcher for code that needs raw GL or the batcher itself.
struct InternalGl {
  window::GraphicsContext& quad_context;
  QuadGl& quad_gl;
  void flush();
};
InternalGl get_internal_gl();

void clear_background(Color color);
void set_fullscreen(bool fullscreen);
void request_new_screen_size(float width, float height);
void set_drawcall_capacity(std::uint32_t max_vertices, std::uint32_t max_indices);

}  // namespace framework
