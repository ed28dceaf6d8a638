#pragma once
// The graphics context: the window layer's only door to OpenGL. It owns the long-lived GL
// objects (shaders, pipelines, render passes), caches the GL state it last set so each draw
// issues as few calls as possible, and forwards window queries to the native display.
// Window thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/panic.h"

#include "window/native/gl/gl_types.h"
#include "window/native_display.h"

namespace window {

class GraphicsContext;

inline constexpr std::size_t MAX_SHADERSTAGE_IMAGES = 12;
inline constexpr std::size_t MAX_VERTEX_ATTRIBUTES = 16;

// ---- Buffers ---------------------------------------------------------------------------

enum class BufferType : std::uint8_t { VertexBuffer, IndexBuffer };

enum class IndexType : std::uint8_t { Byte, Short, Int };

std::size_t index_type_size(IndexType type);
gl::GLenum index_type_gl(IndexType type);

// The index type of an element type: 8, 16 and 32-bit unsigned integers; anything else stops
// with "Unsupported index buffer index type".
template <class T>
IndexType index_type_for() {
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    return IndexType::Byte;
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return IndexType::Short;
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return IndexType::Int;
  } else {
    support::panic("Unsupported index buffer index type");
  }
}

struct Buffer {
  std::uint64_t size = 0;
  gl::GLuint gl_buf = 0;
  BufferType buffer_type = BufferType::VertexBuffer;
  std::optional<IndexType> index_type;

  // GL_STREAM_DRAW storage of `size` bytes; an index buffer made so holds 16-bit indices.
  static Buffer stream(GraphicsContext& ctx, BufferType type, std::size_t size);
  static Buffer index_stream(GraphicsContext& ctx, IndexType index_type, std::size_t size);
  // GL_STATIC_DRAW storage of exactly the elements, filled once.
  template <class T>
  static Buffer immutable(GraphicsContext& ctx, BufferType type, std::span<const T> elements);
  // Writes the elements at offset 0.
  template <class T>
  void update(GraphicsContext& ctx, std::span<const T> elements) const;
  // Deletes the GL buffer and forgets it in every cached binding.
  void destroy(GraphicsContext& ctx) const;

  bool operator==(const Buffer&) const = default;

 private:
  static Buffer create(GraphicsContext& ctx, BufferType type, std::optional<IndexType> index_type,
                       std::size_t size, const void* data, gl::GLenum usage);
  void update_bytes(GraphicsContext& ctx, std::optional<IndexType> element_index_type, bool element_is_index,
                    std::size_t size, const void* data) const;
};

// ---- Textures --------------------------------------------------------------------------

enum class TextureFormat : std::uint8_t { RGB8, RGBA8, Depth, Alpha, LuminanceAlpha };

std::size_t texture_format_bytes_per_pixel(TextureFormat format);
// width × height × bytes per pixel.
std::size_t texture_format_size(TextureFormat format, std::uint32_t width, std::uint32_t height);

// The GL formats of a texture format: GL 3 forms, or the alpha and luminance-alpha ones on a
// GL2-class context.
struct TextureFormatGl {
  gl::GLint internal_format;
  gl::GLenum format;
  gl::GLenum pixel_type;
};
TextureFormatGl texture_format_gl(TextureFormat format, bool gl2_class);

enum class TextureWrap : gl::GLenum { Repeat = gl::GL_REPEAT, Clamp = gl::GL_CLAMP_TO_EDGE };
enum class FilterMode : gl::GLenum { Linear = gl::GL_LINEAR, Nearest = gl::GL_NEAREST };

struct TextureParams {
  TextureFormat format = TextureFormat::RGBA8;
  TextureWrap wrap = TextureWrap::Clamp;
  FilterMode filter = FilterMode::Linear;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Texture {
  gl::GLuint texture = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TextureFormat format = TextureFormat::RGBA8;

  // Bytes, when given, must be exactly one full image of the format.
  static Texture create(GraphicsContext& ctx, std::optional<std::span<const std::uint8_t>> bytes,
                        const TextureParams& params);
  static Texture from_data_and_format(GraphicsContext& ctx, std::span<const std::uint8_t> bytes,
                                      const TextureParams& params);
  // Storage only, for a colour or depth attachment.
  static Texture new_render_texture(GraphicsContext& ctx, const TextureParams& params);
  // RGBA8, clamped, linear; bytes must be width × height × 4.
  static Texture from_rgba8(GraphicsContext& ctx, std::uint16_t width, std::uint16_t height,
                            std::span<const std::uint8_t> bytes);

  void update(GraphicsContext& ctx, std::span<const std::uint8_t> bytes) const;
  void update_texture_part(GraphicsContext& ctx, std::int32_t x_offset, std::int32_t y_offset,
                           std::int32_t width, std::int32_t height,
                           std::span<const std::uint8_t> bytes) const;
  // New storage at the new size; bytes, when given, must be one full image of it.
  void resize(GraphicsContext& ctx, std::uint32_t width, std::uint32_t height,
              std::optional<std::span<const std::uint8_t>> bytes);
  void set_filter(GraphicsContext& ctx, FilterMode filter) const;
  void set_wrap(GraphicsContext& ctx, TextureWrap wrap) const;
  // Reads the whole image (GL's pack alignment of 4: rows of RGB8 and Depth are padded).
  // RGB8, RGBA8 and Depth only; `out` must hold at least read_pixels_size() bytes.
  void read_pixels(std::span<std::uint8_t> out) const;
  std::size_t read_pixels_size() const;
  // Deletes the GL texture and forgets it in every cached binding.
  void destroy(GraphicsContext& ctx) const;

  bool operator==(const Texture&) const = default;
};

// ---- Shaders ---------------------------------------------------------------------------

enum class ShaderType : std::uint8_t { Vertex, Fragment };

enum class UniformType : std::uint8_t {
  Float1,
  Float2,
  Float3,
  Float4,
  Int1,
  Int2,
  Int3,
  Int4,
  Mat4,
};

// Bytes of one element (every component is 4 bytes).
std::size_t uniform_type_size(UniformType type);
std::size_t uniform_type_components(UniformType type);

struct UniformDesc {
  std::string name;
  UniformType uniform_type = UniformType::Float1;
  std::int32_t array_count = 1;

  UniformDesc(std::string name_, UniformType type) : name(std::move(name_)), uniform_type(type) {}
  UniformDesc array(std::int32_t count) && {
    array_count = count;
    return std::move(*this);
  }
};

struct ShaderMeta {
  std::vector<std::string> images;    // sampler names, in binding order
  std::vector<UniformDesc> uniforms;  // in uniform-block order
};

struct ShaderError {
  enum class Kind : std::uint8_t { CompilationError, LinkError, FFINulError };
  Kind kind = Kind::FFINulError;
  ShaderType shader_type = ShaderType::Vertex;  // CompilationError only
  std::string error_message;                    // CompilationError and LinkError

  static ShaderError compilation(ShaderType type, std::string log) {
    return {Kind::CompilationError, type, std::move(log)};
  }
  static ShaderError link(std::string log) { return {Kind::LinkError, ShaderType::Vertex, std::move(log)}; }
  static ShaderError ffi_nul() { return {Kind::FFINulError, ShaderType::Vertex, {}}; }

  // `CompilationError { shader_type: Fragment, error_message: "..." }`, `LinkError("...")`
  // or `FFINulError`.
  std::string display() const;
  // The error value Shader::create fails with: display() as its message, InvalidData (a
  // zero character: InvalidInput), and this record as its payload.
  support::Error to_error() const;
  bool operator==(const ShaderError&) const = default;
};

struct Shader {
  std::size_t id = 0;
  // Compiles and links; a zero character in a source text or in a sampler or uniform name
  // gives FFINulError.
  static support::Result<Shader> create(GraphicsContext& ctx, std::string_view vertex_source,
                                        std::string_view fragment_source, const ShaderMeta& meta);
  bool operator==(const Shader&) const = default;
};

// ---- Pipelines -------------------------------------------------------------------------

enum class VertexStep : std::uint8_t { PerVertex, PerInstance };

struct BufferLayout {
  std::int32_t stride = 0;  // 0: packed
  VertexStep step_func = VertexStep::PerVertex;
  std::int32_t step_rate = 1;
};

enum class VertexFormat : std::uint8_t {
  Float1,
  Float2,
  Float3,
  Float4,
  Byte1,
  Byte2,
  Byte3,
  Byte4,
  Short1,
  Short2,
  Short3,
  Short4,
  Int1,
  Int2,
  Int3,
  Int4,
  Mat4,
};

std::size_t vertex_format_size(VertexFormat format);
std::int32_t vertex_format_components(VertexFormat format);
gl::GLenum vertex_format_gl_type(VertexFormat format);

struct VertexAttribute {
  std::string name;
  VertexFormat format = VertexFormat::Float1;
  std::size_t buffer_index = 0;

  VertexAttribute(std::string name_, VertexFormat format_, std::size_t buffer_index_ = 0)
      : name(std::move(name_)), format(format_), buffer_index(buffer_index_) {}
};

enum class CullFace : std::uint8_t { Nothing, Front, Back };
enum class FrontFaceOrder : std::uint8_t { Clockwise, CounterClockwise };
enum class Comparison : std::uint8_t {
  Never,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  Equal,
  NotEqual,
  Always,
};
enum class Equation : std::uint8_t { Add, Subtract, ReverseSubtract };
enum class BlendValue : std::uint8_t { SourceColor, SourceAlpha, DestinationColor, DestinationAlpha };

struct BlendFactor {
  enum class Kind : std::uint8_t { Zero, One, Value, OneMinusValue, SourceAlphaSaturate };
  Kind kind = Kind::One;
  BlendValue value = BlendValue::SourceColor;  // Value and OneMinusValue only

  static constexpr BlendFactor zero() { return {Kind::Zero, {}}; }
  static constexpr BlendFactor one() { return {Kind::One, {}}; }
  static constexpr BlendFactor of(BlendValue v) { return {Kind::Value, v}; }
  static constexpr BlendFactor one_minus(BlendValue v) { return {Kind::OneMinusValue, v}; }
  static constexpr BlendFactor source_alpha_saturate() { return {Kind::SourceAlphaSaturate, {}}; }

  // Factors compare by kind and, for Value and OneMinusValue, by value.
  constexpr bool operator==(const BlendFactor& o) const {
    if (kind != o.kind) return false;
    return (kind != Kind::Value && kind != Kind::OneMinusValue) || value == o.value;
  }
};
gl::GLenum blend_factor_gl(BlendFactor factor);

struct BlendState {
  Equation equation = Equation::Add;
  BlendFactor sfactor;
  BlendFactor dfactor;
  bool operator==(const BlendState&) const = default;
};

enum class StencilOp : std::uint8_t {
  Keep,
  Zero,
  Replace,
  IncrementClamp,
  DecrementClamp,
  Invert,
  IncrementWrap,
  DecrementWrap,
};
// Its own order, unlike Comparison.
enum class CompareFunc : std::uint8_t {
  Always,
  Never,
  Less,
  Equal,
  LessOrEqual,
  Greater,
  NotEqual,
  GreaterOrEqual,
};

struct StencilFaceState {
  StencilOp fail_op = StencilOp::Keep;
  StencilOp depth_fail_op = StencilOp::Keep;
  StencilOp pass_op = StencilOp::Keep;
  CompareFunc test_func = CompareFunc::Always;
  std::int32_t test_ref = 0;
  std::uint32_t test_mask = 0;
  std::uint32_t write_mask = 0;
  bool operator==(const StencilFaceState&) const = default;
};

struct StencilState {
  StencilFaceState front;
  StencilFaceState back;
  bool operator==(const StencilState&) const = default;
};

struct ColorMask {
  bool r = true, g = true, b = true, a = true;
  bool operator==(const ColorMask&) const = default;
};

enum class PrimitiveType : std::uint8_t { Triangles, Lines };

struct PipelineParams {
  CullFace cull_face = CullFace::Nothing;
  FrontFaceOrder front_face_order = FrontFaceOrder::CounterClockwise;
  Comparison depth_test = Comparison::Always;
  bool depth_write = false;
  std::optional<BlendState> color_blend;
  std::optional<BlendState> alpha_blend;  // requires color_blend
  std::optional<StencilState> stencil_test;
  ColorMask color_write;
  PrimitiveType primitive_type = PrimitiveType::Triangles;
};

struct Pipeline {
  std::size_t id = 0;
  static Pipeline create(GraphicsContext& ctx, std::span<const BufferLayout> buffer_layout,
                         std::span<const VertexAttribute> attributes, Shader shader);
  static Pipeline with_params(GraphicsContext& ctx, std::span<const BufferLayout> buffer_layout,
                              std::span<const VertexAttribute> attributes, Shader shader,
                              const PipelineParams& params);
  bool operator==(const Pipeline&) const = default;
};

// ---- Passes and bindings ---------------------------------------------------------------

struct PassAction {
  enum class Kind : std::uint8_t { Nothing, Clear };
  Kind kind = Kind::Nothing;
  std::optional<std::array<float, 4>> color;
  std::optional<float> depth;
  std::optional<std::int32_t> stencil;

  static PassAction nothing() { return {}; }
  static PassAction clear(std::optional<std::array<float, 4>> color, std::optional<float> depth,
                          std::optional<std::int32_t> stencil) {
    return {Kind::Clear, color, depth, stencil};
  }
  static PassAction clear_color(float r, float g, float b, float a) {
    return clear(std::array{r, g, b, a}, 1.0f, std::nullopt);
  }
};

struct Bindings {
  std::vector<Buffer> vertex_buffers;
  Buffer index_buffer;
  std::vector<Texture> images;
};

struct RenderPass {
  std::size_t id = 0;
  // A framebuffer with the colour texture (and the depth texture, when given) attached.
  static RenderPass create(GraphicsContext& ctx, Texture color, std::optional<Texture> depth);
  // Records a framebuffer the caller built itself; the pass's size is the colour texture's.
  static RenderPass from_framebuffer(GraphicsContext& ctx, gl::GLuint framebuffer, Texture color);
  // Frees the framebuffer and the attached textures; the handle is never reused.
  void destroy(GraphicsContext& ctx) const;
  Texture texture(const GraphicsContext& ctx) const;
  // The GL framebuffer, for raw GL work on it (a multisample resolve's blit target).
  gl::GLuint framebuffer(const GraphicsContext& ctx) const;
  bool operator==(const RenderPass&) const = default;
};

// A GL_TIME_ELAPSED query; nothing reads its result back.
struct TimerQuery {
  gl::GLuint gl_query = 0;
  void begin();
  void end();
  void destroy();
};

// ---- The context -----------------------------------------------------------------------

class GraphicsContext {
 public:
  // Needs a current GL context with the function table loaded.
  explicit GraphicsContext(bool gl2_class);
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  bool gl2_class() const { return gl2_class_; }
  bool instancing() const { return instancing_; }
  gl::GLuint default_framebuffer() const { return default_framebuffer_; }

  // The platform window; the window layer points it at its display before every handler call.
  void set_display(NativeDisplay* display) { display_ = display; }
  bool has_display() const { return display_ != nullptr; }
  // Each of these stops when no display has been set.
  NativeDisplay& display() const;
  std::pair<float, float> screen_size() const { return display().screen_size(); }
  float dpi_scale() const { return display().dpi_scale(); }
  float monitor_dpi() const { return display().monitor_dpi(); }
  bool high_dpi() const { return display().high_dpi(); }
  void order_quit() const { display().order_quit(); }
  void request_quit() const { display().request_quit(); }
  void cancel_quit() const { display().cancel_quit(); }
  void set_cursor_grab(bool grab) const { display().set_cursor_grab(grab); }
  void show_mouse(bool shown) const { display().show_mouse(shown); }
  void set_mouse_cursor(CursorIcon icon) const { display().set_mouse_cursor(icon); }
  void set_window_size(std::uint32_t w, std::uint32_t h) const { display().set_window_size(w, h); }
  void set_fullscreen(bool fullscreen) const { display().set_fullscreen(fullscreen); }
  std::optional<std::string> clipboard_get() const { return display().clipboard_get(); }
  void clipboard_set(const std::string& text) const { display().clipboard_set(text); }
  std::size_t dropped_file_count() const { return display().dropped_file_count(); }
  std::optional<std::vector<std::uint8_t>> dropped_file_bytes(std::size_t i) const {
    return display().dropped_file_bytes(i);
  }
  std::optional<std::filesystem::path> dropped_file_path(std::size_t i) const {
    return display().dropped_file_path(i);
  }
  void show_keyboard(bool shown) const { display().show_keyboard(shown); }

  // Per frame: begin a pass; apply pipeline, viewport, scissor, bindings, uniforms; draw;
  // end the pass; after the last pass, commit the frame.
  void begin_default_pass(const PassAction& action);
  void begin_pass(RenderPass pass, const PassAction& action);
  void begin_pass_or_default(std::optional<RenderPass> pass, const PassAction& action);
  void apply_pipeline(Pipeline pipeline);
  void set_blend(const std::optional<BlendState>& color, const std::optional<BlendState>& alpha);
  void set_stencil(const std::optional<StencilState>& state);
  void apply_viewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void apply_scissor_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void apply_bindings(const Bindings& bindings);
  // The uniform block: the shader's uniforms packed in declaration order, 4 bytes a component.
  void apply_uniforms(std::span<const std::uint8_t> block);
  template <class T>
  void apply_uniforms_from(const T& block) {
    apply_uniforms({reinterpret_cast<const std::uint8_t*>(&block), sizeof(T)});
  }
  void draw(std::int32_t base_element, std::int32_t num_elements, std::int32_t num_instances);
  void clear(std::optional<std::array<float, 4>> color, std::optional<float> depth,
             std::optional<std::int32_t> stencil);
  void end_render_pass();
  void commit_frame();

 private:
  friend struct Buffer;
  friend struct Texture;
  friend struct Shader;
  friend struct Pipeline;
  friend struct RenderPass;

  struct AttributeSlot {
    std::uint64_t buffer_offset = 0;
    std::size_t buffer_index = 0;
    gl::GLuint attr_loc = 0;
    gl::GLint size = 0;
    gl::GLenum type = 0;
    gl::GLsizei stride = 0;
    gl::GLuint divisor = 0;
    bool operator==(const AttributeSlot&) const = default;
  };
  struct CachedAttribute {
    AttributeSlot slot;
    gl::GLuint gl_vbuf = 0;
  };
  struct GlCache {
    std::optional<Pipeline> cur_pipeline;
    gl::GLuint vertex_buffer = 0;
    gl::GLuint index_buffer = 0;
    std::optional<IndexType> index_type;
    gl::GLuint stored_vertex_buffer = 0;
    gl::GLuint stored_index_buffer = 0;
    std::optional<IndexType> stored_index_type;
    std::array<gl::GLuint, MAX_SHADERSTAGE_IMAGES> textures{};
    gl::GLuint stored_texture = 0;
    CullFace cull_face = CullFace::Nothing;
    ColorMask color_write;
    std::optional<BlendState> color_blend;
    std::optional<BlendState> alpha_blend;
    std::optional<StencilState> stencil;
    std::array<std::optional<CachedAttribute>, MAX_VERTEX_ATTRIBUTES> attributes{};
  };
  struct ShaderUniform {
    std::optional<gl::GLint> location;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::int32_t array_count = 1;
    UniformType uniform_type = UniformType::Float1;
  };
  struct ShaderRecord {
    std::vector<std::optional<gl::GLint>> images;
    std::vector<ShaderUniform> uniforms;
    gl::GLuint program = 0;
  };
  struct PipelineRecord {
    std::vector<std::optional<AttributeSlot>> attributes;
    PipelineParams params;
    Shader shader;
  };
  struct RenderPassRecord {
    std::optional<Texture> depth_texture;
    gl::GLuint gl_fb = 0;
    Texture texture;
  };

  void bind_buffer(gl::GLenum target, gl::GLuint buffer, std::optional<IndexType> index_type);
  void store_buffer_binding(gl::GLenum target);
  void restore_buffer_binding(gl::GLenum target);
  void bind_texture(std::size_t slot, gl::GLuint texture);
  void store_texture_binding(std::size_t slot);
  void restore_texture_binding(std::size_t slot);
  void forget_buffer(gl::GLuint buffer);
  void forget_texture(gl::GLuint texture);
  void begin_pass_on(gl::GLuint framebuffer, std::int32_t w, std::int32_t h, const PassAction& action);
  const PipelineRecord& current_pipeline(std::string_view what) const;

  GlCache cache_;
  std::vector<ShaderRecord> shaders_;
  std::vector<PipelineRecord> pipelines_;
  std::vector<RenderPassRecord> passes_;
  NativeDisplay* display_ = nullptr;
  gl::GLuint default_framebuffer_ = 0;
  bool instancing_ = true;
  bool gl2_class_ = false;
};

// ---- Template definitions --------------------------------------------------------------

template <class T>
Buffer Buffer::immutable(GraphicsContext& ctx, BufferType type, std::span<const T> elements) {
  std::optional<IndexType> index_type;
  if (type == BufferType::IndexBuffer) index_type = index_type_for<T>();
  return create(ctx, type, index_type, elements.size_bytes(), elements.data(), gl::GL_STATIC_DRAW);
}

template <class T>
void Buffer::update(GraphicsContext& ctx, std::span<const T> elements) const {
  constexpr bool is_index =
      std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t>;
  std::optional<IndexType> element_type;
  if constexpr (is_index) element_type = index_type_for<T>();
  update_bytes(ctx, element_type, is_index, elements.size_bytes(), elements.data());
}

}  // namespace window
