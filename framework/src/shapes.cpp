/*
 * Turns 2D and 3D shape calls into vertex and index lists for the QuadGl held by the shared
 * context. Filled 2D shapes and thick lines become untextured triangles with byte colours, and the
 * 2D outlines made of separate segments go through draw_line. 3D wires and grids are built from
 * draw_line_3d, which uses line mode. Texture and draw mode are state on that shared object, so
 * they have to be set before the geometry they apply to.
 */
#include "framework/shapes.h"

#include <cmath>
#include <limits>
#include <vector>

#include "framework/context.h"

namespace framework {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = 0.017453292f;

QuadVertex vtx(float x, float y, float u, float v, ColorBytes c) {
  return QuadVertex{{x, y, 0}, {u, v}, {c.r, c.g, c.b, c.a}};
}

// Resets texture and mode on each call, because draw_mesh and draw_line_3d set other values on the
// same object. The 2D shapes chain geometry directly onto the result.
QuadGl& white_triangles() {
  QuadGl& q = get_context().quad_gl;
  q.texture(std::nullopt);
  q.draw_mode(DrawMode::Triangles);
  return q;
}

}  // namespace

void draw_rectangle(float x, float y, float w, float h, Color color) {
  ColorBytes c = to_bytes(color);
  const QuadVertex v[4] = {vtx(x, y, 0, 0, c), vtx(x + w, y, 1, 0, c), vtx(x + w, y + h, 1, 1, c),
                           vtx(x, y + h, 0, 1, c)};
  // Two triangles share the diagonal from corner 0 to corner 2.
  static constexpr std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  white_triangles().geometry(std::span<const QuadVertex>(v), idx);
}

void draw_rectangle_ex(float x, float y, float w, float h, const DrawRectangleParams& p) {
  ColorBytes c = to_bytes(p.color);
  // Applied right to left: scale the unit square, rotate it, then move it to (x, y). The offset is
  // subtracted before scaling, so it is a fraction of the size and marks the pivot. With x 200, w
  // 100, offset 0.5 and no rotation, the left edge lands at 200 - 50 = 150.
  Mat4 m = Mat4::translation(x, y, 0) * Mat4::rotation_z(p.rotation) * Mat4::scale(w, h, 1);
  const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Vec2 uvs[4] = {{0, 1}, {1, 0}, {1, 1}, {1, 0}};
  QuadVertex v[4];
  for (int i = 0; i < 4; ++i) {
    Vec4 q = m * Vec4{corners[i].x - p.offset.x, corners[i].y - p.offset.y, 0, 1};
    v[i] = vtx(q.x, q.y, uvs[i].x, uvs[i].y, c);
  }
  static constexpr std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  white_triangles().geometry(std::span<const QuadVertex>(v), idx);
}

void draw_rectangle_lines(float x, float y, float w, float h, float thickness, Color color) {
  ColorBytes c = to_bytes(color);
  // The frame grows inward from the given rectangle by half the thickness: a thickness of 10 gives
  // bands 5 units wide.
  float t = thickness / 2;
  const QuadVertex v[8] = {vtx(x, y, 0, 1, c),
                           vtx(x + w, y, 1, 0, c),
                           vtx(x + w, y + h, 1, 1, c),
                           vtx(x, y + h, 0, 0, c),
                           vtx(x + t, y + t, 0, 0, c),
                           vtx(x + w - t, y + t, 0, 0, c),
                           vtx(x + w - t, y + h - t, 0, 0, c),
                           vtx(x + t, y + h - t, 0, 0, c)};
  // Vertices 0 to 3 are the outer corners and 4 to 7 the inner ones. Each row of indices covers
  // two sides with two triangles per side, leaving the middle open.
  static constexpr std::uint16_t idx[24] = {0, 1, 4, 1, 4, 5, 1, 5, 6, 1, 2, 6,
                                            3, 7, 2, 2, 7, 6, 0, 4, 3, 3, 4, 7};
  white_triangles().geometry(std::span<const QuadVertex>(v), idx);
}

void draw_line(float x1, float y1, float x2, float y2, float thickness, Color color) {
  float dx = x2 - x1, dy = y2 - y1;
  // k is the length divided by half the thickness, so dividing the direction by k below yields an
  // offset of half the thickness.
  float k = std::sqrt(dx * dx + dy * dy) / (thickness * 0.5f);
  // Coincident ends or a negative thickness draw nothing (NaN compares false as well).
  if (!(k >= std::numeric_limits<float>::epsilon())) return;
  // The direction turned by a quarter turn. From (0, 0) to (10, 0) with thickness 2, k is 10 and
  // the offset is (0, 1), so the quad spans y from -1 to 1.
  float tx = -dy / k, ty = dx / k;
  ColorBytes c = to_bytes(color);
  const QuadVertex v[4] = {vtx(x1 + tx, y1 + ty, 0, 0, c), vtx(x1 - tx, y1 - ty, 0, 0, c),
                           vtx(x2 + tx, y2 + ty, 0, 0, c), vtx(x2 - tx, y2 - ty, 0, 0, c)};
  static constexpr std::uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  white_triangles().geometry(std::span<const QuadVertex>(v), idx);
}

void draw_triangle(Vec2 a, Vec2 b, Vec2 d, Color color) {
  ColorBytes c = to_bytes(color);
  const QuadVertex v[3] = {vtx(a.x, a.y, 0, 0, c), vtx(b.x, b.y, 0, 0, c), vtx(d.x, d.y, 0, 0, c)};
  static constexpr std::uint16_t idx[3] = {0, 1, 2};
  white_triangles().geometry(std::span<const QuadVertex>(v), idx);
}

// The three segments are independent quads, so corners get no join.
void draw_triangle_lines(Vec2 a, Vec2 b, Vec2 c, float thickness, Color color) {
  draw_line(a.x, a.y, b.x, b.y, thickness, color);
  draw_line(b.x, b.y, c.x, c.y, thickness, color);
  draw_line(c.x, c.y, a.x, a.y, thickness, color);
}

// Sides are counted in int: 255 sides is a polygon, 0 sides draws nothing.
void draw_poly(float x, float y, std::uint8_t sides_byte, float radius, float rotation, Color color) {
  int sides = sides_byte;
  if (sides == 0) return;
  ColorBytes c = to_bytes(color);
  std::vector<QuadVertex> v;
  std::vector<std::uint16_t> idx;
  // One centre vertex plus sides + 1 rim vertices, the last repeating the first angle to close the
  // fan. Four sides need 6 vertices and 12 indices; 255 sides reach index 256, which is why
  // indices are 16-bit.
  v.reserve(static_cast<std::size_t>(sides) + 2);
  idx.reserve(static_cast<std::size_t>(sides) * 3);
  v.push_back(vtx(x, y, 0, 0, c));
  for (int i = 0; i <= sides; ++i) {
    // The rotation is in degrees and is converted here. With 4 sides and no rotation, i = 1 gives
    // a quarter turn.
    float a = static_cast<float>(i) / static_cast<float>(sides) * 2 * kPi + rotation * kDegToRad;
    float ca = std::cos(a), sa = std::sin(a);
    v.push_back(vtx(x + radius * ca, y + radius * sa, ca, sa, c));
    // Rim point i sits at index i + 1, after the centre. The final pass only adds the closing
    // vertex that the last triangle already refers to.
    if (i < sides)
      idx.insert(idx.end(), {0, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)});
  }
  white_triangles().geometry(std::span<const QuadVertex>(v), idx);
}

void draw_poly_lines(float x, float y, std::uint8_t sides_byte, float radius, float rotation, float thickness,
                     Color color) {
  int sides = sides_byte;
  if (sides == 0) return;
  // point(sides) is a full turn from point(0), so the last segment closes the outline.
  auto point = [&](int i) {
    float a = static_cast<float>(i) / static_cast<float>(sides) * 2 * kPi + rotation * kDegToRad;
    return Vec2{x + radius * std::cos(a), y + radius * std::sin(a)};
  };
  for (int i = 0; i < sides; ++i) {
    Vec2 p = point(i), q = point(i + 1);
    draw_line(p.x, p.y, q.x, q.y, thickness, color);
  }
}

// A circle is a 20-sided polygon, so large radii show straight edges.
void draw_circle(float x, float y, float radius, Color color) { draw_poly(x, y, 20, radius, 0, color); }

void draw_circle_lines(float x, float y, float radius, float thickness, Color color) {
  for (int i = 0; i < 20; ++i) {
    float a = static_cast<float>(i) / 20 * 2 * kPi, b = static_cast<float>(i + 1) / 20 * 2 * kPi;
    draw_line(x + radius * std::cos(a), y + radius * std::sin(a), x + radius * std::cos(b),
              y + radius * std::sin(b), thickness, color);
  }
}

void draw_hexagon(float x, float y, float size, float border, bool vertical, Color border_color,
                  Color fill_color) {
  // With 0 degrees two corners lie on the horizontal axis through the centre; with 90 they lie on
  // the vertical one.
  float rotation = vertical ? 90.0f : 0.0f;
  // The fill is submitted before the border, whose lines are centred on the edge and overlap it by
  // half their width.
  draw_poly(x, y, 6, size, rotation, fill_color);
  if (border <= 0) return;
  for (int i = 0; i < 6; ++i) {
    float a = static_cast<float>(i) / 6 * 2 * kPi + rotation * kDegToRad;
    float b = static_cast<float>(i + 1) / 6 * 2 * kPi + rotation * kDegToRad;
    draw_line(x + size * std::cos(a), y + size * std::sin(a), x + size * std::cos(b), y + size * std::sin(b),
              border, border_color);
  }
}

void draw_line_3d(Vec3 start, Vec3 end, Color color) {
  QuadGl& q = get_context().quad_gl;
  q.texture(std::nullopt);
  q.draw_mode(DrawMode::Lines);
  const ColorVertex v[2] = {{start, {0, 0}, color}, {end, {0, 0}, color}};
  static constexpr std::uint16_t idx[2] = {0, 1};
  q.geometry(std::span<const ColorVertex>(v), idx);
}

void draw_cube_wires(Vec3 p, Vec3 s, Color color) {
  // s holds full side lengths and p is the centre, so a side of 2 at 5 spans 4 to 6.
  float x0 = p.x - s.x / 2, x1 = p.x + s.x / 2, y0 = p.y - s.y / 2, y1 = p.y + s.y / 2;
  float z0 = p.z - s.z / 2, z1 = p.z + s.z / 2;
  const Vec3 c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                     {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  // Corners 0 to 3 form the z0 face and 4 to 7 the z1 face. The last four pairs join the two
  // faces.
  static constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) draw_line_3d(c[e[0]], c[e[1]], color);
}

void draw_grid(std::uint32_t slices, float spacing, Color axes_color, Color other_color) {
  // Halving rounds down: 10 slices give i from -5 to 5, or 11 lines each way, and 5 slices give 5.
  // The signed type is needed because -half would wrap if unsigned.
  auto half = static_cast<std::int64_t>(slices / 2);
  float extent = static_cast<float>(half) * spacing;
  for (std::int64_t i = -half; i <= half; ++i) {
    Color c = i == 0 ? axes_color : other_color;
    float o = static_cast<float>(i) * spacing;
    // Lines lie in the y = 0 plane, one along z and one along x for each offset.
    draw_line_3d({o, 0, -extent}, {o, 0, extent}, c);
    draw_line_3d({-extent, 0, o}, {extent, 0, o}, c);
  }
}

void draw_mesh(const Mesh& mesh) {
  QuadGl& q = get_context().quad_gl;
  // A mesh without a texture clears the current one instead of inheriting it from an earlier draw.
  q.texture(mesh.texture ? std::optional(mesh.texture->raw) : std::nullopt);
  q.draw_mode(DrawMode::Triangles);
  q.geometry(std::span<const ColorVertex>(mesh.vertices), mesh.indices);
}

// Corners must be given in order around the quad, since the triangles split it along 0 to 2. The
// texture is not set here, so the caller chooses it beforehand.
void draw_quad_3d(std::span<const ColorVertex, 4> vertices) {
  QuadGl& q = get_context().quad_gl;
  q.draw_mode(DrawMode::Triangles);
  static constexpr std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  q.geometry(std::span<const ColorVertex>(vertices.data(), 4), idx);
}

}  // namespace framework
