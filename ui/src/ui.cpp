#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "log/log.h"
#include "frame_cache.h"
#include "ui/frame_input.h"
#include "ui/text.h"
#include "framework/context.h"
#include "support/saturate.h"

namespace ui {

namespace {

constexpr std::string_view kTarget = "quil::ui";
constexpr float kPi = std::numbers::pi_v<float>;
// Indices are 16 bits wide: one shape may hold vertices 0..65535.
constexpr std::size_t kMaxShapeVertices = 65536;

std::uint64_t g_skipped_shapes = 0;
bool g_warned_skipped = false;

Vertex make_vertex(Vec2 pos, Vec2 uv, Color c) {
  const framework::ColorBytes b = framework::to_bytes(c);
  return {{pos.x, pos.y, 0}, {uv.x, uv.y}, {b.r, b.g, b.b, b.a}};
}

// The Ui's geometry buffers as the tessellators' output, shaded vertex by vertex.
class ShapeSink final : public GeometrySink {
 public:
  ShapeSink(Ui& ui, const Shading& shading)
      : ui_(ui), shading_(shading), v0_(ui.vertices.size()), i0_(ui.indices.size()) {
    // A plain colour gives every vertex the same bytes: worked out once.
    if (const auto* g = std::get_if<GradientShading>(&shading.value()); g && g->color == g->color_unit)
      solid_ = make_vertex({0, 0}, {0, 0}, {g->color.r, g->color.g, g->color.b, g->color.a * ui.alpha});
  }
  std::optional<std::uint16_t> add_vertex(Vec2 p) override {
    const std::size_t n = ui_.vertices.size() - v0_;
    if (n >= kMaxShapeVertices) return std::nullopt;
    if (solid_) {
      Vertex v = *solid_;
      const Vec2 q = ui_.transform.map_point(p);
      v.position[0] = q.x;
      v.position[1] = q.y;
      ui_.vertices.push_back(v);
    } else {
      ui_.vertices.push_back(shading_.new_vertex(ui_.transform, p, ui_.alpha));
    }
    return static_cast<std::uint16_t>(n);
  }
  void add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) override {
    if (a == b || b == c || a == c) QUIL_DEBUG(kTarget, "bad triangle {} {} {}", a, b, c);
    ui_.indices.insert(ui_.indices.end(), {a, b, c});
  }
  void cut_back() {
    ui_.vertices.resize(v0_);
    ui_.indices.resize(i0_);
  }

 private:
  Ui& ui_;
  const Shading& shading_;
  std::optional<Vertex> solid_;
  std::size_t v0_, i0_;
};

// What a tessellator gave a sink for one shape: its vertices before the Ui's transform and
// its triangles, in order.
struct TessellatedShape {
  std::vector<Vec2> points;
  std::vector<std::uint16_t> indices;
};

// Passes a tessellator's output on to the shape sink and keeps a copy.
class RecordingSink final : public GeometrySink {
 public:
  RecordingSink(ShapeSink& sink, TessellatedShape& out) : sink_(sink), out_(out) {}
  std::optional<std::uint16_t> add_vertex(Vec2 p) override {
    const std::optional<std::uint16_t> i = sink_.add_vertex(p);
    if (i) out_.points.push_back(p);
    return i;
  }
  void add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) override {
    out_.indices.insert(out_.indices.end(), {a, b, c});
    sink_.add_triangle(a, b, c);
  }

 private:
  ShapeSink& sink_;
  TessellatedShape& out_;
};

// Screens draw the same shapes frame after frame, and a Ui lives for one frame: the
// triangles of the shapes tessellated lately are kept per thread, keyed by the shape and
// the tessellator's options. The sink numbers a shape's vertices from 0, so the indices
// kept are the ones a new tessellation would give.
constexpr std::size_t kCachedShapes = 2048;
thread_local detail::FrameCache<TessellatedShape> t_shapes{kCachedShapes};
thread_local std::string t_shape_key;

void append_path_key(std::string& key, const Path& path) {
  detail::append_key(key, path.verbs.size());
  key.append(reinterpret_cast<const char*>(path.verbs.data()), path.verbs.size() * sizeof(PathVerb));
  key.append(reinterpret_cast<const char*>(path.points.data()), path.points.size() * sizeof(Vec2));
}

void append_options_key(std::string& key, const FillOptions& o) {
  key.push_back('f');
  detail::append_key(key, o.tolerance);
  detail::append_key(key, o.rule);
}

void append_options_key(std::string& key, const StrokeOptions& o) {
  key.push_back('s');
  detail::append_key(key, o.line_width);
  detail::append_key(key, o.miter_limit);
  detail::append_key(key, o.tolerance);
  detail::append_key(key, o.start_cap);
  detail::append_key(key, o.end_cap);
  detail::append_key(key, o.join);
}

}  // namespace

// ---- Matrices --------------------------------------------------------------------------

Mat3 Mat3::operator*(const Mat3& o) const {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += at(i, k) * o.at(k, j);
      r.m[static_cast<std::size_t>(i * 3 + j)] = s;
    }
  return r;
}

std::optional<Mat3> Mat3::inverse() const {
  const float a = at(0, 0), b = at(0, 1), c = at(0, 2), d = at(1, 0), e = at(1, 1), f = at(1, 2),
              g = at(2, 0), h = at(2, 1), i = at(2, 2);
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  if (!(det != 0) || !std::isfinite(det)) return std::nullopt;
  const float k = 1 / det;
  return Mat3{{A * k, -(b * i - c * h) * k, (b * f - c * e) * k, B * k, (a * i - c * g) * k,
               -(a * f - c * d) * k, C * k, -(a * h - b * g) * k, (a * e - b * d) * k}};
}

Vec2 Mat3::map_vector(Vec2 v) const {
  const float n = at(2, 0) * v.x + at(2, 1) * v.y;
  if (n != 0) v = {v.x / n, v.y / n};
  return {at(0, 0) * v.x + at(0, 1) * v.y, at(1, 0) * v.x + at(1, 1) * v.y};
}

// ---- Shadings --------------------------------------------------------------------------

GradientShading GradientShading::create(Color c0, Color c1, Vec2 p0, Vec2 p1) {
  const float len = std::hypot(p1.x - p0.x, p1.y - p0.y);
  return {p0,
          {(p1.x - p0.x) / len, (p1.y - p0.y) / len},
          c0,
          {c0.r + (c1.r - c0.r) / len, c0.g + (c1.g - c0.g) / len, c0.b + (c1.b - c0.b) / len,
           c0.a + (c1.a - c0.a) / len}};
}

Vertex Shading::new_vertex(const Mat3& matrix, Vec2 p, float alpha) const {
  const Vec2 pos = matrix.map_point(p);
  if (const auto* g = std::get_if<GradientShading>(&v_)) {
    const float s = (p.x - g->origin.x) * g->direction.x + (p.y - g->origin.y) * g->direction.y;
    const Color c{g->color.r + (g->color_unit.r - g->color.r) * s,
                  g->color.g + (g->color_unit.g - g->color.g) * s,
                  g->color.b + (g->color_unit.b - g->color.b) * s,
                  (g->color.a + (g->color_unit.a - g->color.a) * s) * alpha};
    return make_vertex(pos, {0, 0}, c);
  }
  const auto& t = std::get<engine::TextureShading>(v_);
  const Vec2 uv{(p.x - t.target.x) / t.target.w * t.uv.w + t.uv.x,
                (p.y - t.target.y) / t.target.h * t.uv.h + t.uv.y};
  return make_vertex(pos, uv, {t.color.r, t.color.g, t.color.b, t.color.a * alpha});
}

std::optional<Texture2D> Shading::texture() const {
  if (const auto* t = std::get_if<engine::TextureShading>(&v_)) return t->texture;
  return std::nullopt;
}

// ---- Hand-made geometry ----------------------------------------------------------------

void VertexBuilder::add(float x, float y) {
  vertices_.push_back(shading_.new_vertex(matrix_, {x, y}, alpha_));
}

void VertexBuilder::triangle(std::uint16_t i, std::uint16_t j, std::uint16_t k) {
  indices_.insert(indices_.end(), {i, j, k});
}

void VertexBuilder::commit() {
  framework::QuadGl& gl = framework::get_context().quad_gl;
  const auto texture = shading_.texture();
  gl.texture(texture ? std::optional(texture->raw) : std::nullopt);
  gl.draw_mode(framework::DrawMode::Triangles);
  gl.geometry(std::span<const Vertex>(vertices_), indices_);
  vertices_.clear();
  indices_.clear();
}

// ---- Paths -----------------------------------------------------------------------------

Path arc_path(float start, float sweep, float radius) {
  PathBuilder b;
  b.begin({-radius * std::sin(start), radius * std::cos(start)});
  b.arc({0, 0}, {radius, radius}, sweep);
  b.end();
  return b.build();
}

Path rounded_rect_path(Rect rect, float radius) {
  PathBuilder b;
  b.add_rounded_rect(rect, radius);
  return b.build();
}

// ---- The context -----------------------------------------------------------------------

Ui::Ui(TextPainter& painter, std::optional<engine::Viewport> vp)
    : text_painter(&painter),
      viewport(vp ? *vp
                  : engine::Viewport{0, 0, support::saturating_cast<std::int32_t>(framework::screen_width()),
                                     support::saturating_cast<std::int32_t>(framework::screen_height())}),
      aspect(static_cast<float>(viewport.height) / static_cast<float>(viewport.width)) {
  window::GraphicsContext& ctx = framework::get_quad_context();
  ctx.begin_default_pass(window::PassAction::clear(std::nullopt, std::nullopt, 0));
  ctx.end_render_pass();
  vertices.reserve(512);
  indices.reserve(1024);
}

Vec2 Ui::to_local(float x, float y) const {
  const auto inv = transform.inverse();
  if (!inv) return {x, y};
  return inv->map_point({x, y});
}

Rect Ui::rect_to_global(Rect r) const {
  const Vec2 p = to_global(r.x, r.y);
  const Vec2 s = vec_to_global(r.w, r.h);
  return {p.x, p.y, s.x, s.y};
}

void Ui::update_tolerance() {
  const Vec2 unit = vec_to_global(1, 0);
  const float s = std::hypot(unit.x, unit.y);
  const float tol = 0.15f / (framework::screen_width() * s * 0.5f);
  fill_options.tolerance = tol;
  stroke_options.tolerance = tol;
}

void Ui::flush_geometry(std::optional<Texture2D> texture) {
  framework::QuadGl& gl = framework::get_context().quad_gl;
  gl.texture(texture ? std::optional(texture->raw) : std::nullopt);
  gl.draw_mode(framework::DrawMode::Triangles);
  gl.geometry(std::span<const Vertex>(vertices), indices);
  vertices.clear();
  indices.clear();
}

std::uint64_t Ui::skipped_shapes() { return g_skipped_shapes; }

template <class Run>
void Ui::tessellate(const Shading& shading, Run&& run) {
  ShapeSink sink(*this, shading);
  // t_shape_key holds the shape's key, or is empty for a shape not to be kept.
  std::optional<TessError> error;
  if (t_shape_key.empty()) {
    error = run(sink);
  } else if (const TessellatedShape* kept = t_shapes.find(t_shape_key)) {
    for (const Vec2 p : kept->points) (void)sink.add_vertex(p);
    for (std::size_t i = 0; i + 2 < kept->indices.size(); i += 3)
      sink.add_triangle(kept->indices[i], kept->indices[i + 1], kept->indices[i + 2]);
  } else {
    TessellatedShape shape;
    RecordingSink recording(sink, shape);
    error = run(recording);
    if (!error) t_shapes.insert(t_shape_key, std::move(shape));
  }
  t_shape_key.clear();
  if (error) {
    sink.cut_back();
    if (!g_warned_skipped) {
      g_warned_skipped = true;
      QUIL_WARN(kTarget, "shape skipped: {}",
                *error == TessError::TooManyVertices ? "more than 65536 vertices" : "coordinates not finite");
    }
    ++g_skipped_shapes;
  }
  flush_geometry(shading.texture());
}

void Ui::fill_rect(Rect r, const Shading& shading) {
  VertexBuilder b = builder(shading);
  b.add(r.x, r.y);
  b.add(r.x + r.w, r.y);
  b.add(r.x, r.y + r.h);
  b.add(r.x + r.w, r.y + r.h);
  b.triangle(0, 1, 2);
  b.triangle(1, 2, 3);
  b.commit();
}

void Ui::fill_path(const Path& path, const Shading& shading) {
  update_tolerance();
  t_shape_key.clear();
  append_options_key(t_shape_key, fill_options);
  append_path_key(t_shape_key, path);
  tessellate(shading,
             [&](GeometrySink& s) { return fill_tessellator_.tessellate_path(path, fill_options, s); });
}

void Ui::fill_circle(float x, float y, float radius, const Shading& shading) {
  update_tolerance();
  t_shape_key.clear();
  append_options_key(t_shape_key, fill_options);
  t_shape_key.push_back('c');
  for (const float v : {x, y, radius}) detail::append_key(t_shape_key, v);
  tessellate(shading, [&](GeometrySink& s) {
    return fill_tessellator_.tessellate_circle({x, y}, radius, fill_options, s);
  });
}

void Ui::stroke_path(const Path& path, float width, const Shading& shading) {
  update_tolerance();
  stroke_options.line_width = width;
  t_shape_key.clear();
  append_options_key(t_shape_key, stroke_options);
  append_path_key(t_shape_key, path);
  tessellate(shading,
             [&](GeometrySink& s) { return stroke_tessellator_.tessellate_path(path, stroke_options, s); });
}

void Ui::fill_slanted_bar(Rect r, float fraction, Color color) {
  const float k = r.h / 4.75f;
  const float f = fraction * r.w;
  const float bottom = r.y + r.h;
  VertexBuilder b = builder(color);
  b.add(r.x, bottom);
  if (k > f) {
    b.add(r.x + f, bottom);
    b.add(r.x + f, bottom - 4.75f * f);
    b.triangle(0, 1, 2);
  } else {
    b.add(r.x + k, r.y);
    b.add(r.x + f, r.y);
    b.add(std::isnan(f) ? r.x + r.w - k : r.x + std::min(f, r.w - k), bottom);
    b.triangle(0, 1, 2);
    b.triangle(0, 2, 3);
    if (k + f > r.w) {
      b.add(r.x + f, r.y + (r.w - f) * 4.75f);
      b.triangle(2, 3, 4);
    }
  }
  b.commit();
}

// ---- Touches ---------------------------------------------------------------------------

std::vector<Touch>& Ui::ensure_touches() {
  if (!touches) touches = current_touches();
  return *touches;
}

bool Ui::button(Rect rect, std::optional<std::uint64_t>& pressed) {
  const Vec2 g = to_global(rect.x, rect.y);
  const Vec2 s = vec_to_global(rect.w, rect.h);
  std::vector<Touch>& list = ensure_touches();
  const std::optional<std::uint64_t> before = pressed;
  bool seen = false, inside_any = false, clicked = false;
  std::erase_if(list, [&](const Touch& t) {
    if (before && *before == t.id) seen = true;
    const bool inside =
        g.x <= t.position.x && t.position.x < g.x + s.x && g.y <= t.position.y && t.position.y < g.y + s.y;
    if (!inside) return false;
    inside_any = true;
    switch (t.phase) {
      case TouchPhase::Started:
        pressed = t.id;
        return true;
      case TouchPhase::Ended:
        if (pressed == t.id) {
          pressed.reset();
          clicked = true;
          return true;
        }
        pressed.reset();
        return false;
      case TouchPhase::Cancelled:
        pressed.reset();
        return false;
      case TouchPhase::Stationary:
      case TouchPhase::Moved:
        if (pressed == t.id) return true;
        pressed.reset();
        return false;
    }
    return false;
  });
  if (!clicked && !inside_any && seen) pressed.reset();
  return clicked;
}

// ---- Clipping --------------------------------------------------------------------------

framework::IRect Ui::clip_for(Rect rect) const {
  const Rect g = rect_to_global(rect);
  const engine::Viewport v = engine::current_viewport();
  // Clip rows count from the top of the surface being drawn: the bound render target's
  // height when one is bound, else the logical window's.
  float surface_height = framework::screen_height();
  const framework::QuadGl& gl = framework::get_context().quad_gl;
  if (auto pass = gl.get_render_pass())
    surface_height = static_cast<float>(pass->texture(framework::get_quad_context()).height);
  const float vw = static_cast<float>(v.width), vh = static_cast<float>(v.height);
  const float x0f = (g.x + 1) * 0.5f * vw + static_cast<float>(v.x);
  const float y0f = (g.y * vw / vh + 1) * 0.5f * vh + (surface_height - static_cast<float>(v.y + v.height));
  const float x1f = x0f + g.w * vw * 0.5f;
  const float y1f = y0f + g.h * vw * 0.5f;
  std::int32_t x0 = support::saturating_cast<std::int32_t>(x0f),
               y0 = support::saturating_cast<std::int32_t>(y0f);
  std::int32_t x1 = support::saturating_cast<std::int32_t>(x1f),
               y1 = support::saturating_cast<std::int32_t>(y1f);
  if (scissor_rect) {
    const framework::IRect& c = *scissor_rect;
    x0 = std::max(x0, c.x);
    y0 = std::max(y0, c.y);
    x1 = std::min(x1, support::saturating_cast<std::int32_t>(static_cast<double>(c.x) + c.w));
    y1 = std::min(y1, support::saturating_cast<std::int32_t>(static_cast<double>(c.y) + c.h));
  }
  return {x0, y0, support::saturating_cast<std::int32_t>(static_cast<double>(x1) - x0),
          support::saturating_cast<std::int32_t>(static_cast<double>(y1) - y0)};
}

void Ui::set_scissor(std::optional<framework::IRect> clip) {
  scissor_rect = clip;
  framework::get_context().quad_gl.scissor(clip);
}

// ---- Spinners and avatars --------------------------------------------------------------

SpinnerArc spinner_arc(float t, std::optional<float> progress, float* smoothing) {
  SpinnerArc arc;
  if (progress) {
    arc.start = 4.1f * t;
    arc.sweep = *progress * 2 * kPi;
  } else {
    // Each cycle of 2π ÷ 3.5 s: the end runs ahead during the first half, the start catches
    // up by 0.74 of a turn during the second; m counts the cycles so they join smoothly.
    const float u = 3.5f * t;
    const float m = std::floor(u / (2 * kPi));
    const float r = u - 2 * kPi * m;
    const float e = r < kPi ? 0.0f : (std::sin(r - 4.712389f) + 1) * 0.74f * 0.5f;
    arc.start = 4.1f * t + (0.74f * m + e) * 2 * kPi;
    arc.sweep = (0.5f - 0.74f * 0.5f * std::cos(u)) * 2 * kPi;
  }
  if (smoothing) {
    arc.sweep = (arc.sweep + 5 * *smoothing) / 6;
    *smoothing = arc.sweep;
  }
  return arc;
}

void Ui::loading(float x, float y, float t, Color color, LoadingParams params) {
  const auto [start, sweep] = spinner_arc(t, params.progress, params.smoothing);
  const Mat3 saved = transform;
  dx(x);
  dy(y);
  stroke_path(arc_path(start, sweep, params.radius), params.width, color);
  transform = saved;
}

void Ui::loading_overlay(float t) {
  fill_rect({-1, -aspect, 2, 2 * aspect}, Color{0, 0, 0, 0.6f});
  loading_at(0, t, WHITE);
}

void Ui::loading_overlay_text(std::string label, float t) {
  fill_rect({-1, -aspect, 2, 2 * aspect}, Color{0, 0, 0, 0.6f});
  loading_at(-0.03f, t, WHITE);
  text(std::move(label)).pos(0, 0.05f).anchor(0.5f, 0).size(0.6f).draw();
}

Rect Ui::avatar(float x, float y, float r, float t, const AvatarSource& source) {
  const Rect square{x - r, y - r, 2 * r, 2 * r};
  shadow(square, {0.005f, r, 0.7f});
  auto crop = [](const Texture2D& tex) -> Rect {
    const float ta = tex.width() / tex.height();
    if (ta < 1) return {0, 0.5f - ta / 2, 1, ta};
    return {0.5f - 1 / (2 * ta), 0, 1 / ta, 1};
  };
  if (source.texture) {
    const Texture2D& tex = *source.texture;
    if (source.kind == AvatarSource::Kind::Framed) {
      fill_circle(x, y, r, Color{0, 0, 0, 0.2f});
      const Rect inner{x - r + 0.025f, y - r + 0.025f, 2 * r - 0.05f, 2 * r - 0.05f};
      fill_circle(x, y, r, engine::TextureShading{tex, crop(tex), inner, WHITE});
    } else {
      fill_circle(x, y, r, engine::TextureShading{tex, crop(tex), square, WHITE});
    }
  } else {
    loading(x, y, t, WHITE, {std::nullopt, nullptr, 0.6f * r, 0.008f});
  }
  PathBuilder b;
  b.begin({x + r, y});
  b.arc({x, y}, {r, r}, 2 * kPi);
  b.close();
  stroke_path(b.build(), 0.004f, WHITE);
  return square;
}

// ---- Adapters and the results screen's pieces ------------------------------------------

void UiPlotPainter::stroke_path(std::span<const Vec2> points, float width, Color color) {
  if (points.empty()) return;
  PathBuilder b;
  b.begin(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) b.line_to(points[i]);
  b.end();
  ui_.stroke_path(b.build(), width, color);
}

RollingDigit rolling_digit(std::size_t index, std::uint32_t digit, float progress) {
  const float v = 6.0f - static_cast<float>(index);
  const float k = (0.16f * v) * (0.16f * v) + 1;
  const float rest = 1 - std::min(k * progress, 1.0f);
  float value = 7 * rest * rest * rest + static_cast<float>(digit);
  if (value >= 10) value -= 10;
  const auto whole = static_cast<std::uint32_t>(value);
  return {whole, value - static_cast<float>(whole)};
}

void draw_rolling_digits(Ui& ui, std::span<const std::uint32_t> digits, float progress, float step, float& x,
                         float column_width, float y, float size, TextPainter& painter) {
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto [whole, f] = rolling_digit(i, digits[i], progress);
    const float cx = x + column_width * 0.5f;
    ui.text(std::to_string(whole)).pos(cx, y - f * step).anchor(0.5f, 0).size(size).draw_with(painter);
    ui.text(std::to_string((whole + 1) % 10))
        .pos(cx, y + step - f * step)
        .anchor(0.5f, 0)
        .size(size)
        .draw_with(painter);
    x += column_width;
  }
}

void draw_clipped_label(Ui& ui, std::string label, Vec2 center, Rect clip, TextPainter& painter) {
  ui.scissor(clip, [&](Ui& u) {
    u.text(std::move(label))
        .pos(center.x, center.y)
        .anchor(0.5f, 0.5f)
        .color(Color{0, 0, 0, 1})
        .size(0.4f)
        .draw_with(painter);
  });
}

DrawText Ui::text(std::string label) { return DrawText(*this, std::move(label)); }

}  // namespace ui
