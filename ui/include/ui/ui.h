#pragma once
// The per-frame UI context: UI coordinates and the current transform, shadings, the shape
// operations (rectangles, paths, circles, strokes, the slanted bar), touch hit tests,
// scissors, loading spinners, avatars and the shader-backed effects. Built once per frame
// on the window thread and handed to every render routine.
//
// UI units: x runs from −1 at the viewport's left edge to 1 at its right edge, y from −a at
// the top to a at the bottom (a = viewport height ÷ width), y downward; one unit is half
// the viewport width in pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ext/texture_fill.h"
#include "engine/ext/viewport.h"
#include "ui/offset_analysis.h"
#include "ui/tessellator.h"
#include "framework/color.h"
#include "framework/input.h"
#include "framework/material.h"
#include "framework/math.h"
#include "framework/quad_gl.h"
#include "framework/texture.h"

namespace ui {

using framework::Color;
using framework::Rect;
using framework::Texture2D;
using framework::Touch;
using framework::TouchPhase;
using Vertex = framework::QuadVertex;

inline constexpr Color WHITE{1, 1, 1, 1};

// A projective 3 × 3 matrix, m[r * 3 + c] (row r of the output, column c of the input).
struct Mat3 {
  std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

  static Mat3 identity() { return {}; }
  static Mat3 translation(float x, float y) { return {{1, 0, x, 0, 1, y, 0, 0, 1}}; }
  static Mat3 scale(float x, float y) { return {{x, 0, 0, 0, y, 0, 0, 0, 1}}; }
  float at(int r, int c) const { return m[static_cast<std::size_t>(r * 3 + c)]; }
  Mat3 operator*(const Mat3& o) const;
  std::optional<Mat3> inverse() const;
  // The point rule: divided by w unless w is exactly 0.
  Vec2 map_point(Vec2 p) const {
    const float u = m[0] * p.x + m[1] * p.y + m[2];
    const float v = m[3] * p.x + m[4] * p.y + m[5];
    const float w = m[6] * p.x + m[7] * p.y + m[8];
    if (w == 0) return {u, v};
    return {u / w, v / w};
  }
  // The vector rule: no translation; divided first by the third row's n unless n is 0.
  Vec2 map_vector(Vec2 v) const;
  bool operator==(const Mat3&) const = default;
};

class Ui;
class TextPainter;
class DrawText;
struct InputParams;  // engine/ui/input_field.h

// A linear gradient: `color` at `origin`, `color_unit` one unit along `direction`.
struct GradientShading {
  Vec2 origin{0, 0};
  Vec2 direction{1, 0};
  Color color;
  Color color_unit;

  // color0 at p0, color1 at p1; the points must differ.
  static GradientShading create(Color color0, Color color1, Vec2 p0, Vec2 p1);
  static GradientShading solid(Color c) { return {{0, 0}, {1, 0}, c, c}; }
};

// How a shape is coloured vertex by vertex: a plain colour, a gradient or a texture.
class Shading {
 public:
  Shading(Color c) : v_(GradientShading::solid(c)) {}  // NOLINT: a colour is a shading
  Shading(GradientShading g) : v_(g) {}                // NOLINT
  Shading(engine::TextureShading t) : v_(t) {}         // NOLINT
  // A texture over a target rectangle: a centre crop unless another scale type is given.
  Shading(Texture2D texture, Rect target, engine::ScaleType scale = engine::ScaleType::CropCenter,
          Color tint = WHITE)
      : v_(engine::TextureShading::create(texture, target, scale, tint)) {}

  Vertex new_vertex(const Mat3& matrix, Vec2 p, float alpha) const;
  std::optional<Texture2D> texture() const;
  const std::variant<GradientShading, engine::TextureShading>& value() const { return v_; }

 private:
  std::variant<GradientShading, engine::TextureShading> v_;
};

// Hand-made geometry with a shading, under the transform and alpha of its Ui at creation.
class VertexBuilder {
 public:
  void add(float x, float y);
  void triangle(std::uint16_t i, std::uint16_t j, std::uint16_t k);
  // Hands the geometry to the batcher and empties the builder.
  void commit();
  std::span<const Vertex> vertices() const { return vertices_; }
  std::span<const std::uint16_t> indices() const { return indices_; }

 private:
  friend class Ui;
  VertexBuilder(Shading shading, Mat3 matrix, float alpha)
      : shading_(std::move(shading)), matrix_(matrix), alpha_(alpha) {}
  Shading shading_;
  Mat3 matrix_;
  float alpha_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint16_t> indices_;
};

// The open arc of the loading spinner: from (0, r) turned by `start`, sweeping `sweep`.
Path arc_path(float start, float sweep, float radius);
// A closed rectangle path with all four corners rounded by |radius|.
Path rounded_rect_path(Rect rect, float radius);

struct ShadowConfig {
  float elevation = 0.01f;
  float radius = 0.01f;
  float base = 0.7f;
};

struct LoadingParams {
  std::optional<float> progress;
  float* smoothing = nullptr;  // the previous sweep, owned by the caller
  float radius = 0.05f;
  float width = 0.012f;
};

// The spinner's arc at time t (seconds): its start angle and sweep, both radians. With
// `smoothing` the sweep is eased towards the previous one, which is then updated.
struct SpinnerArc {
  float start = 0;
  float sweep = 0;
};
SpinnerArc spinner_arc(float t, std::optional<float> progress, float* smoothing);

struct AvatarSource {
  enum class Kind : std::uint8_t { Framed, Plain };
  Kind kind = Kind::Plain;
  std::optional<Texture2D> texture;
};

class Ui {
 public:
  // Clears the stencil buffer of the window's default pass and starts a frame's context
  // over the viewport (default: the logical window) with `painter` as its text painter.
  explicit Ui(TextPainter& painter, std::optional<engine::Viewport> viewport = std::nullopt);
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  TextPainter* text_painter;
  engine::Viewport viewport;
  float aspect;
  Mat3 transform;
  framework::Mat4 gl_matrix = framework::Mat4::identity();
  std::optional<framework::IRect> scissor_rect;
  float alpha = 1.0f;
  std::optional<std::vector<Touch>> touches;
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
  FillOptions fill_options;
  StrokeOptions stroke_options;

  // ---- Coordinates -------------------------------------------------------------------
  Vec2 to_global(float x, float y) const { return transform.map_point({x, y}); }
  // The point unchanged when the transform has no inverse.
  Vec2 to_local(float x, float y) const;
  Vec2 vec_to_global(float dx, float dy) const { return transform.map_vector({dx, dy}); }
  Rect rect_to_global(Rect r) const;
  // Shifts everything drawn later by d in the transform's output space.
  void dx(float d) { transform = Mat3::translation(d, 0) * transform; }
  void dy(float d) { transform = Mat3::translation(0, d) * transform; }
  // Runs `f` with the transform multiplied (on the local side) by `m`, then restores it.
  template <class F>
  decltype(auto) with(const Mat3& m, F&& f) {
    const Mat3 saved = transform;
    transform = transform * m;
    struct Restore {
      Ui& ui;
      Mat3 saved;
      ~Restore() { ui.transform = saved; }
    } restore{*this, saved};
    return f(*this);
  }

  // ---- Shapes ------------------------------------------------------------------------
  void update_tolerance();
  void fill_rect(Rect rect, const Shading& shading);
  void fill_path(const Path& path, const Shading& shading);
  void fill_circle(float x, float y, float radius, const Shading& shading);
  void stroke_path(const Path& path, float width, const Shading& shading);
  void fill_slanted_bar(Rect rect, float fraction, Color color);
  VertexBuilder builder(const Shading& shading) { return {shading, transform, alpha}; }
  void flush_geometry(std::optional<Texture2D> texture);
  // How many shapes were skipped for being too large or unusable since start-up.
  static std::uint64_t skipped_shapes();

  // ---- Touches -----------------------------------------------------------------------
  std::vector<Touch>& ensure_touches();
  // The hit test of one rectangle for this frame; `pressed` is the caller's press state.
  bool button(Rect rect, std::optional<std::uint64_t>& pressed);

  // ---- Clipping ----------------------------------------------------------------------
  // Runs `f` with everything outside `rect` cut away, narrowing any scissor in force.
  template <class F>
  decltype(auto) scissor(Rect rect, F&& f) {
    const std::optional<framework::IRect> previous = scissor_rect;
    set_scissor(clip_for(rect));
    struct Restore {
      Ui& ui;
      std::optional<framework::IRect> previous;
      ~Restore() { ui.set_scissor(previous); }
    } restore{*this, previous};
    return f(*this);
  }
  // The clip of `rect` in the current target's pixels (origin top-left), intersected with
  // the scissor in force.
  framework::IRect clip_for(Rect rect) const;

  // ---- Spinners ----------------------------------------------------------------------
  void loading(float x, float y, float t, Color color, LoadingParams params = {});
  void loading_at(float y, float t, Color color) { loading(0, y, t, color); }
  void loading_overlay(float t);
  void loading_overlay_text(std::string text, float t);

  Rect avatar(float x, float y, float r, float t, const AvatarSource& source);

  // ---- Shader effects (each leaves the default material in use) -----------------------
  void shadow(Rect rect, ShadowConfig config);
  void texture_sector(float x, float y, float angle_start, float angle_end, Rect rect, Texture2D texture);
  void texture_sector_grown(float x, float y, float angle_start, float angle_end, Rect rect,
                            Texture2D texture);
  void rounded_illustration(Rect clip, float radius, Rect backdrop, Color backdrop_rgb, Rect picture,
                            Texture2D texture);

  // ---- Text --------------------------------------------------------------------------
  DrawText text(std::string text);

  // ---- Form widgets (text_button.cpp, form.cpp, input_field.cpp) ----------------------
  // Each keeps its press state in the window thread's widget-state map under an id text
  // (engine/ui/text_button.h), so the caller holds no state; ids must stay the same from
  // frame to frame.
  //
  // A flat dark button with a centred one-line label; true on the frame a press that
  // began on it is released over it.
  bool text_button(std::string_view id, Rect rect, std::string text);
  // The label and value caption, a track of `length` (default 0.3) with its knob, and a
  // "-" and a "+" step button. Returns the area used, from (0, 0).
  Rect slider(std::string_view label, std::pair<float, float> range, float step, float& value,
              std::optional<float> length = std::nullopt);
  // A box toggled by a tap on it or on its label; returns the touch rect.
  Rect checkbox(std::string_view label, bool& value);
  // One form row: the label right-aligned at x = 0 and a box at x = 0.02 showing the value.
  // A tap asks for a new text; the answer replaces the value. Returns the whole row.
  Rect input(std::string_view label, std::string& value, const InputParams& params);
  Rect input(std::string_view label, std::string& value, float width, bool& changed);
  // The row with an input kind: 1 masks the value and asks for it masked, others are plain.
  Rect input_with(std::string_view label, std::string& value, bool* changed, float width, std::uint8_t kind);

 private:
  void set_scissor(std::optional<framework::IRect> clip);
  template <class Run>
  void tessellate(const Shading& shading, Run&& run);
  FillTessellator fill_tessellator_;
  StrokeTessellator stroke_tessellator_;
};

// The effect materials, each built once per process on first use; none when the driver
// refused to build it (logged once), in which case the effect is left out.
std::optional<framework::Material> shadow_material();
// Draws texture × vertex colour, masked to the rectangle "rect" (x0, y0, x1, y1 in global
// UI units) with corners rounded by "radius".
std::optional<framework::Material> clip_material();
std::optional<framework::Material> sector_material();
// Test hook: the next use builds the materials again (for a new framework context).
void forget_materials_for_tests();

// The offset plot's painter over a Ui.
class UiPlotPainter final : public PlotPainter {
 public:
  explicit UiPlotPainter(Ui& ui) : ui_(ui) {}
  void fill_rect(Rect rect, Color color) override { ui_.fill_rect(rect, color); }
  void stroke_path(std::span<const Vec2> points, float width, Color color) override;

 private:
  Ui& ui_;
};

// What column `index` (0 = leftmost of seven) of the score row shows at `progress`: the
// digit resting at the top and how far (0..1) the next one has risen towards it.
struct RollingDigit {
  std::uint32_t shown = 0;
  float fraction = 0;
};
RollingDigit rolling_digit(std::size_t index, std::uint32_t digit, float progress);

// The results screen's score row: one column per digit rolling into place as `progress`
// goes from 0 to 1. `x` is advanced by `column_width` per digit.
void draw_rolling_digits(Ui& ui, std::span<const std::uint32_t> digits, float progress, float step, float& x,
                         float column_width, float y, float size, TextPainter& painter);
// The dark copy of a bar's label, clipped to the bar's filled part.
void draw_clipped_label(Ui& ui, std::string text, Vec2 center, Rect clip, TextPainter& painter);

}  // namespace ui

#include "ui/text.h"  // DrawText, which Ui::text returns
