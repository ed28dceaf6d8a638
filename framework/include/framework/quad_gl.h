#pragma once
// The batcher: vertices and indices collected into as few GL draw calls as the pipelines,
// textures, clip rectangles and viewports allow, and the built-in pipelines' shaders.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/color.h"
#include "framework/math.h"
#include "window/graphics/context.h"

namespace framework {

// The batcher's vertex: the exact layout of the GPU vertex buffer.
struct QuadVertex {
  float position[3];
  float uv[2];
  std::uint8_t color[4];
};
static_assert(sizeof(QuadVertex) == 24);

// A vertex with f32 colour in 0..1 (toolkit, meshes, 3D lines); converted when appended.
struct ColorVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

QuadVertex to_quad_vertex(const ColorVertex& v);

enum class DrawMode { Triangles, Lines };

// Index of a pipeline slot of the batcher.
struct GlPipeline {
  std::size_t index = 0;
  bool operator==(const GlPipeline&) const = default;
  std::string debug() const { return "GlPipeline(" + std::to_string(index) + ")"; }
};

struct IRect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const IRect&) const = default;
};

// Hands a captured draw call to the telemetry (frame capture).
class DrawCallCapture {
 public:
  virtual ~DrawCallCapture() = default;
  virtual void capture(window::GraphicsContext& ctx, window::Pipeline pipeline,
                       const window::Bindings& bindings, std::int32_t index_count) = 0;
};

// Source alpha over one minus source alpha, the blending of the built-in pipelines.
inline const window::BlendState ALPHA_BLEND{window::Equation::Add,
                                            window::BlendFactor::of(window::BlendValue::SourceAlpha),
                                            window::BlendFactor::one_minus(window::BlendValue::SourceAlpha)};

// The shader texts of the built-in pipelines and of the screen snapshot.
extern const std::string_view DEFAULT_VERTEX_SHADER;
extern const std::string_view DEFAULT_FRAGMENT_SHADER;
extern const std::string_view SNAPSHOT_VERTEX_SHADER;
extern const std::string_view SNAPSHOT_FRAGMENT_SHADER;

// The 2D batching renderer: appends with an unchanged draw state share one draw call;
// `draw` uploads and draws every draw call through the graphics context.
class QuadGl {
 public:
  static constexpr std::uint32_t DEFAULT_MAX_VERTICES = 10000;
  static constexpr std::uint32_t DEFAULT_MAX_INDICES = 5000;

  explicit QuadGl(window::GraphicsContext& ctx);
  QuadGl(const QuadGl&) = delete;
  QuadGl& operator=(const QuadGl&) = delete;

  // Draw state.
  void texture(std::optional<window::Texture> texture);
  void pipeline(std::optional<GlPipeline> pipeline);
  void draw_mode(DrawMode mode) { state_.draw_mode = mode; }
  void depth_test(bool on) { state_.depth_test = on; }
  void scissor(std::optional<IRect> clip) { state_.clip = clip; }
  void viewport(std::optional<IRect> viewport) { state_.viewport = viewport; }
  void render_pass(std::optional<window::RenderPass> pass) { state_.render_pass = pass; }
  void capture(bool on) { state_.capture = on; }
  void push_model_matrix(const Mat4& m);
  void pop_model_matrix();

  std::optional<window::RenderPass> get_render_pass() const { return state_.render_pass; }
  std::optional<IRect> get_viewport() const { return state_.viewport; }
  std::optional<IRect> get_scissor() const { return state_.clip; }
  bool is_depth_test_enabled() const { return state_.depth_test; }
  std::optional<GlPipeline> get_pipeline() const { return state_.pipeline; }
  window::Texture current_texture() const { return state_.texture; }
  const Mat4& model() const { return state_.models.back(); }

  // Geometry. Callers number their vertices from 0 in every append.
  void geometry(std::span<const QuadVertex> vertices, std::span<const std::uint16_t> indices);
  void geometry(std::span<const ColorVertex> vertices, std::span<const std::uint16_t> indices);

  void draw(window::GraphicsContext& ctx, const Mat4& projection);
  void reset();
  void clear(window::GraphicsContext& ctx, Color color);
  // Takes effect for each draw-call record the next time it is opened.
  void update_drawcall_capacity(window::GraphicsContext& ctx, std::uint32_t max_vertices,
                                std::uint32_t max_indices);

  // Material pipelines.
  support::Result<GlPipeline> make_pipeline(
      window::GraphicsContext& ctx, std::string_view vertex_source, std::string_view fragment_source,
      const window::PipelineParams& params,
      const std::vector<std::pair<std::string, window::UniformType>>& uniforms,
      const std::vector<std::string>& textures);
  void delete_pipeline(GlPipeline pipeline);
  void set_uniform(GlPipeline pipeline, std::string_view name, std::span<const std::uint8_t> value);
  template <class T>
  void set_uniform_value(GlPipeline pipeline, std::string_view name, const T& value) {
    set_uniform(pipeline, name, {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)});
  }
  void set_texture(GlPipeline pipeline, std::string_view name, window::Texture texture);

  // Introspection for the frame driver, the telemetry and tests.
  std::size_t draw_calls_count() const { return draw_calls_count_; }
  std::size_t draw_call_records() const { return draw_calls_.size(); }
  // Records that hold vertex and index storage; the others gave theirs back (see draw).
  std::size_t draw_call_records_with_storage() const;
  std::uint32_t max_vertices() const { return max_vertices_; }
  std::uint32_t max_indices() const { return max_indices_; }
  window::Texture white_texture() const { return white_texture_; }
  std::size_t pipeline_slots() const { return pipelines_.size(); }
  bool slot_occupied(std::size_t i) const { return i < pipelines_.size() && pipelines_[i]; }
  std::optional<window::Texture> screen_texture() const { return screen_texture_; }
  void set_capture_sink(DrawCallCapture* sink) { capture_sink_ = sink; }

  struct DrawCallView {
    std::span<const QuadVertex> vertices;
    std::span<const std::uint16_t> indices;
    window::Texture texture;
    std::optional<IRect> clip;
    std::optional<IRect> viewport;
    GlPipeline pipeline;
    DrawMode draw_mode;
    std::optional<window::RenderPass> render_pass;
    Mat4 model;
  };
  DrawCallView draw_call(std::size_t i) const;

 private:
  struct PipelineUniform {
    std::string name;
    window::UniformType type;
    std::size_t offset;
  };
  struct QuadPipeline {
    window::Pipeline pipeline;
    bool wants_screen_texture = false;
    std::vector<PipelineUniform> uniforms;
    std::vector<std::uint8_t> uniforms_data;
    std::vector<std::string> textures;
    std::map<std::string, window::Texture, std::less<>> textures_data;
  };
  struct DrawCall {
    std::vector<QuadVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::uint32_t vertices_count = 0;
    std::uint32_t indices_count = 0;
    std::optional<IRect> clip;
    std::optional<IRect> viewport;
    window::Texture texture;
    Mat4 model;
    DrawMode draw_mode = DrawMode::Triangles;
    GlPipeline pipeline;
    std::optional<std::vector<std::uint8_t>> uniforms;
    std::optional<window::RenderPass> render_pass;
    bool capture = false;
  };
  struct BindingSlot {
    window::Bindings bindings;
    std::size_t vertex_capacity = 0;
    std::size_t index_capacity = 0;
  };
  struct DrawState {
    std::optional<GlPipeline> pipeline;
    window::Texture texture;
    DrawMode draw_mode = DrawMode::Triangles;
    bool depth_test = false;
    std::optional<IRect> clip;
    std::optional<IRect> viewport;
    std::optional<window::RenderPass> render_pass;
    std::vector<Mat4> models;
    bool break_batching = false;
    bool capture = false;
  };

  GlPipeline create_pipeline(window::GraphicsContext& ctx, window::Shader shader,
                             const window::PipelineParams& params, bool wants_screen_texture,
                             const std::vector<std::pair<std::string, window::UniformType>>& uniforms,
                             const std::vector<std::string>& textures);
  QuadPipeline& pipeline_record(GlPipeline p);
  GlPipeline effective_pipeline() const;
  // Appends whole, valid geometry that fits one draw call.
  void append(std::span<const QuadVertex> vertices, std::span<const std::uint16_t> indices);
  // The general path: drops primitives with indices past the vertices and splits what does
  // not fit one draw call.
  void append_checked(std::span<const QuadVertex> vertices, std::span<const std::uint16_t> indices);
  void write_uniform(QuadPipeline& p, std::string_view name, std::span<const std::uint8_t> value);
  void update_screen_texture(window::GraphicsContext& ctx, const DrawCall& dc, std::uint32_t w,
                             std::uint32_t h);
  void release_screen_resources(window::GraphicsContext& ctx);

  std::vector<std::optional<QuadPipeline>> pipelines_;
  std::size_t free_cursor_ = 0;
  DrawState state_;
  std::vector<DrawCall> draw_calls_;
  std::vector<BindingSlot> bindings_;
  std::size_t draw_calls_count_ = 0;
  // Draw calls of the recent draws: records beyond the most of them give their storage back.
  static constexpr std::size_t kDrawHistory = 60;
  std::array<std::size_t, kDrawHistory> recent_draw_calls_{};
  std::size_t recent_draw_pos_ = 0;
  void release_unused_records(window::GraphicsContext& ctx, std::size_t drawn);
  window::Texture white_texture_;
  double start_time_ = 0;
  std::uint32_t max_vertices_ = DEFAULT_MAX_VERTICES;
  std::uint32_t max_indices_ = DEFAULT_MAX_INDICES;
  DrawCallCapture* capture_sink_ = nullptr;

  // Snapshotter.
  window::Pipeline snapshot_pipeline_;
  window::Bindings snapshot_bindings_;
  std::optional<window::Texture> screen_texture_;
  std::optional<window::RenderPass> screen_pass_;

  std::vector<QuadVertex> scratch_vertices_;
};

}  // namespace framework
