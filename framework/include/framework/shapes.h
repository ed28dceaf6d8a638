/*
 * Each function takes a shape's whole description and returns no handle, so a shape cannot be
 * changed once issued. Flat shapes take float or Vec2 coordinates, the 3D helpers Vec3 or
 * ColorVertex positions.
 */
#pragma once
// Immediate drawing of shapes through the batcher: rectangles, lines, triangles, polygons,
// circles, meshes and 3D wire helpers.

#include <cstdint>
#include <optional>
#include <span>

#include "framework/color.h"
#include "framework/math.h"
#include "framework/quad_gl.h"
#include "framework/texture.h"

namespace framework {

struct DrawRectangleParams {
  Vec2 offset;
  float rotation = 0;  // radians
  Color color = WHITE;
};

void draw_rectangle(float x, float y, float w, float h, Color color);
void draw_rectangle_ex(float x, float y, float w, float h, const DrawRectangleParams& params);
void draw_rectangle_lines(float x, float y, float w, float h, float thickness, Color color);
void draw_line(float x1, float y1, float x2, float y2, float thickness, Color color);
void draw_triangle(Vec2 v1, Vec2 v2, Vec2 v3, Color color);
void draw_triangle_lines(Vec2 v1, Vec2 v2, Vec2 v3, float thickness, Color color);
// `sides` holds at most 255; a larger integer wraps modulo 256, so 260 arrives as 4 and 256 as 0.
void draw_poly(float x, float y, std::uint8_t sides, float radius, float rotation, Color color);
void draw_poly_lines(float x, float y, std::uint8_t sides, float radius, float rotation, float thickness,
                     Color color);
void draw_circle(float x, float y, float radius, Color color);
void draw_circle_lines(float x, float y, float radius, float thickness, Color color);
void draw_hexagon(float x, float y, float size, float border, bool vertical, Color border_color,
                  Color fill_color);

// Owns its vertices and indices but not the texture: that is a plain handle, so dropping a mesh
// leaves the GPU texture alive until `destroy`.
struct Mesh {
  std::vector<ColorVertex> vertices;
  // Positions in `vertices`, counted from 0; 16 bits reach no further than vertex 65535.
  std::vector<std::uint16_t> indices;
  std::optional<Texture2D> texture;
};

void draw_line_3d(Vec3 start, Vec3 end, Color color);
void draw_cube_wires(Vec3 position, Vec3 size, Color color);
void draw_grid(std::uint32_t slices, float spacing, Color axes_color, Color other_color);
void draw_mesh(const Mesh& mesh);
// An array of another length does not compile; a run-time-sized span needs an explicit conversion
// and must hold exactly four.
void draw_quad_3d(std::span<const ColorVertex, 4> vertices);

}  // namespace framework
