/*
 * Drives OpenGL through a cache of the state it last set, so that repeated buffer, blend, stencil,
 * cull and attribute settings are skipped. Shaders, pipelines and render passes are kept as
 * records in the context, and their handles hold positions in those lists. To draw, begin a pass,
 * call apply_pipeline, then apply_bindings and apply_uniforms, which both read the current
 * pipeline, and last draw, which takes its index width from the bound index buffer. Buffer and
 * texture bindings must change through the context, because a cache that disagrees with GL would
 * skip a bind that is needed.
 */
#include "window/graphics/context.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>
#include "support/panic.h"

#include "window/native/gl/gl_functions.h"
#include "support/saturate.h"
#include "window/text.h"

namespace window {

using namespace gl;

namespace {

using support::panic_text::unwrap_none;

GLenum comparison_gl(Comparison c) {
  switch (c) {
    case Comparison::Never:
      return GL_NEVER;
    case Comparison::Less:
      return GL_LESS;
    case Comparison::LessOrEqual:
      return GL_LEQUAL;
    case Comparison::Greater:
      return GL_GREATER;
    case Comparison::GreaterOrEqual:
      return GL_GEQUAL;
    case Comparison::Equal:
      return GL_EQUAL;
    case Comparison::NotEqual:
      return GL_NOTEQUAL;
    case Comparison::Always:
      return GL_ALWAYS;
  }
  // Reached only by a value outside the enum, since the cases above cover the named ones; the
  // depth test then passes everything.
  return GL_ALWAYS;
}

GLenum compare_func_gl(CompareFunc c) {
  switch (c) {
    case CompareFunc::Always:
      return GL_ALWAYS;
    case CompareFunc::Never:
      return GL_NEVER;
    case CompareFunc::Less:
      return GL_LESS;
    case CompareFunc::Equal:
      return GL_EQUAL;
    case CompareFunc::LessOrEqual:
      return GL_LEQUAL;
    case CompareFunc::Greater:
      return GL_GREATER;
    case CompareFunc::NotEqual:
      return GL_NOTEQUAL;
    case CompareFunc::GreaterOrEqual:
      return GL_GEQUAL;
  }
  return GL_ALWAYS;
}

GLenum stencil_op_gl(StencilOp op) {
  switch (op) {
    case StencilOp::Keep:
      return GL_KEEP;
    case StencilOp::Zero:
      return GL_ZERO;
    case StencilOp::Replace:
      return GL_REPLACE;
    case StencilOp::IncrementClamp:
      return GL_INCR;
    case StencilOp::DecrementClamp:
      return GL_DECR;
    case StencilOp::Invert:
      return GL_INVERT;
    case StencilOp::IncrementWrap:
      return GL_INCR_WRAP;
    case StencilOp::DecrementWrap:
      return GL_DECR_WRAP;
  }
  return GL_KEEP;
}

GLenum equation_gl(Equation e) {
  switch (e) {
    case Equation::Add:
      return GL_FUNC_ADD;
    case Equation::Subtract:
      return GL_FUNC_SUBTRACT;
    case Equation::ReverseSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
  }
  return GL_FUNC_ADD;
}

}  // namespace

// Bytes per index. draw multiplies by this to find its start offset, so it must agree with
// index_type_gl for each type, including the fallback: 2 bytes here and GL_UNSIGNED_SHORT there.
std::size_t index_type_size(IndexType type) {
  switch (type) {
    case IndexType::Byte:
      return 1;
    case IndexType::Short:
      return 2;
    case IndexType::Int:
      return 4;
  }
  return 2;
}

GLenum index_type_gl(IndexType type) {
  switch (type) {
    case IndexType::Byte:
      return GL_UNSIGNED_BYTE;
    case IndexType::Short:
      return GL_UNSIGNED_SHORT;
    case IndexType::Int:
      return GL_UNSIGNED_INT;
  }
  return GL_UNSIGNED_SHORT;
}

// Counts 4-byte scalars in one array element of the uniform. A Mat4 counts as 16, so
// uniform_type_size gives 64 bytes for it.
std::size_t uniform_type_components(UniformType type) {
  switch (type) {
    case UniformType::Float1:
    case UniformType::Int1:
      return 1;
    case UniformType::Float2:
    case UniformType::Int2:
      return 2;
    case UniformType::Float3:
    case UniformType::Int3:
      return 3;
    case UniformType::Float4:
    case UniformType::Int4:
      return 4;
    case UniformType::Mat4:
      return 16;
  }
  return 1;
}

std::size_t uniform_type_size(UniformType type) { return 4 * uniform_type_components(type); }

// Bytes the attribute takes up in a vertex. Pipeline::with_params adds these up for strides and
// offsets, so a wrong size here would shift the attributes that follow in the same buffer.
std::size_t vertex_format_size(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float1:
      return 4;
    case VertexFormat::Float2:
      return 8;
    case VertexFormat::Float3:
      return 12;
    case VertexFormat::Float4:
      return 16;
    case VertexFormat::Byte1:
      return 1;
    case VertexFormat::Byte2:
      return 2;
    case VertexFormat::Byte3:
      return 3;
    case VertexFormat::Byte4:
      return 4;
    case VertexFormat::Short1:
      return 2;
    case VertexFormat::Short2:
      return 4;
    case VertexFormat::Short3:
      return 6;
    case VertexFormat::Short4:
      return 8;
    case VertexFormat::Int1:
      return 4;
    case VertexFormat::Int2:
      return 8;
    case VertexFormat::Int3:
      return 12;
    case VertexFormat::Int4:
      return 16;
    case VertexFormat::Mat4:
      return 64;
  }
  return 4;
}

std::int32_t vertex_format_components(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float1:
    case VertexFormat::Byte1:
    case VertexFormat::Short1:
    case VertexFormat::Int1:
      return 1;
    case VertexFormat::Float2:
    case VertexFormat::Byte2:
    case VertexFormat::Short2:
    case VertexFormat::Int2:
      return 2;
    case VertexFormat::Float3:
    case VertexFormat::Byte3:
    case VertexFormat::Short3:
    case VertexFormat::Int3:
      return 3;
    case VertexFormat::Float4:
    case VertexFormat::Byte4:
    case VertexFormat::Short4:
    case VertexFormat::Int4:
    // A Mat4 answers 4, the height of one column, because a GL attribute location holds at most
    // four components. Pipeline::with_params spreads the matrix over four locations.
    case VertexFormat::Mat4:
      return 4;
  }
  return 1;
}

GLenum vertex_format_gl_type(VertexFormat format) {
  switch (format) {
    case VertexFormat::Byte1:
    case VertexFormat::Byte2:
    case VertexFormat::Byte3:
    case VertexFormat::Byte4:
      return GL_UNSIGNED_BYTE;
    case VertexFormat::Short1:
    case VertexFormat::Short2:
    case VertexFormat::Short3:
    case VertexFormat::Short4:
      return GL_UNSIGNED_SHORT;
    case VertexFormat::Int1:
    case VertexFormat::Int2:
    case VertexFormat::Int3:
    case VertexFormat::Int4:
      return GL_UNSIGNED_INT;
    // The Float formats and Mat4 end up here, as both are made of 32-bit floats.
    default:
      return GL_FLOAT;
  }
}

GLenum blend_factor_gl(BlendFactor factor) {
  // Picks the GL factor for a source or destination term; one_minus selects the inverted form, so
  // SourceAlpha gives GL_SRC_ALPHA or GL_ONE_MINUS_SRC_ALPHA.
  auto value = [](BlendValue v, bool one_minus) -> GLenum {
    switch (v) {
      case BlendValue::SourceColor:
        return one_minus ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
      case BlendValue::SourceAlpha:
        return one_minus ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
      case BlendValue::DestinationColor:
        return one_minus ? GL_ONE_MINUS_DST_COLOR : GL_DST_COLOR;
      case BlendValue::DestinationAlpha:
        return one_minus ? GL_ONE_MINUS_DST_ALPHA : GL_DST_ALPHA;
    }
    return GL_ONE;
  };
  switch (factor.kind) {
    case BlendFactor::Kind::Zero:
      return GL_ZERO;
    case BlendFactor::Kind::One:
      return GL_ONE;
    case BlendFactor::Kind::Value:
      return value(factor.value, false);
    case BlendFactor::Kind::OneMinusValue:
      return value(factor.value, true);
    case BlendFactor::Kind::SourceAlphaSaturate:
      return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

std::string ShaderError::display() const {
  switch (kind) {
    case Kind::CompilationError:
      // Doubled braces are the fmt escape for single ones, so the text reads CompilationError {
      // shader_type: Vertex, ... }.
      return fmt::format("CompilationError {{ shader_type: {}, error_message: {} }}",
                         shader_type == ShaderType::Vertex ? "Vertex" : "Fragment",
                         debug_quoted(error_message));
    case Kind::LinkError:
      return fmt::format("LinkError({})", debug_quoted(error_message));
    case Kind::FFINulError:
      return "FFINulError";
  }
  return "FFINulError";
}

// Attaches a copy of the whole ShaderError, so a caller can still get at the kind and the compiler
// log after the conversion. A zero character in a string counts as bad input, a compile or link
// failure as bad data.
support::Error ShaderError::to_error() const {
  const auto error_kind =
      kind == Kind::FFINulError ? support::ErrorKind::InvalidInput : support::ErrorKind::InvalidData;
  return support::Error(display(), error_kind).attach(*this);
}

// ---- Context ---------------------------------------------------------------------------

GraphicsContext::GraphicsContext(bool gl2_class) : instancing_(!gl2_class), gl2_class_(gl2_class) {
  GLint framebuffer = 0;
  // Whatever framebuffer is bound at this moment becomes the default one that later passes return
  // to, since a platform may draw to a framebuffer other than 0. A GL context must therefore be
  // current before construction.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  default_framebuffer_ = static_cast<GLuint>(framebuffer);
  // One vertex-array object holds all attribute state for the life of the context.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  // The index buffer binding and the attribute pointers belong to the bound vertex array in GL.
  // Binding another array elsewhere would make the cached values wrong.
  glBindVertexArray(vao);
}

// Needs display_ to be set first; while it is null the check fails instead of handing out a null
// reference.
NativeDisplay& GraphicsContext::display() const {
  support::check(display_ != nullptr, unwrap_none);
  return *display_;
}

// Binds through the cache. A target other than GL_ARRAY_BUFFER is treated as the index buffer, and
// index_type matters only for that one.
void GraphicsContext::bind_buffer(GLenum target, GLuint buffer, std::optional<IndexType> index_type) {
  if (target == GL_ARRAY_BUFFER) {
    if (cache_.vertex_buffer != buffer) {
      cache_.vertex_buffer = buffer;
      glBindBuffer(target, buffer);
    }
  } else {
    if (cache_.index_buffer != buffer) {
      cache_.index_buffer = buffer;
      glBindBuffer(target, buffer);
    }
    // Set even when the name is unchanged, because draw reads the index width from here and the
    // caller may pass a different type for the same buffer.
    cache_.index_type = index_type;
  }
}

// Remembers the current binding of one target so that a buffer can be created or updated in
// between. There is one saved place per target, so a second store before the restore overwrites
// the first.
void GraphicsContext::store_buffer_binding(GLenum target) {
  if (target == GL_ARRAY_BUFFER) {
    cache_.stored_vertex_buffer = cache_.vertex_buffer;
  } else {
    cache_.stored_index_buffer = cache_.index_buffer;
    cache_.stored_index_type = cache_.index_type;
  }
}

void GraphicsContext::restore_buffer_binding(GLenum target) {
  if (target == GL_ARRAY_BUFFER) {
    // Zero means that nothing was saved. The buffer in use then stays bound, and the cache still
    // names it correctly.
    if (cache_.stored_vertex_buffer != 0) {
      bind_buffer(target, cache_.stored_vertex_buffer, std::nullopt);
      cache_.stored_vertex_buffer = 0;
    }
  } else if (cache_.stored_index_buffer != 0) {
    bind_buffer(target, cache_.stored_index_buffer, cache_.stored_index_type);
    cache_.stored_index_buffer = 0;
    // The saved width is cleared along with the saved name, so a later restore cannot pick up an
    // old one.
    cache_.stored_index_type.reset();
  }
}

void GraphicsContext::bind_texture(std::size_t slot, GLuint texture) {
  // The unit is selected even when the texture is already bound there, because later GL texture
  // calls act on the active unit. Skipping it on a cache hit could send them to another slot.
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
  if (cache_.textures[slot] != texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    cache_.textures[slot] = texture;
  }
}

// Saves one texture for the whole context, not one per slot, so restore_texture_binding must
// follow with the same slot and before another store.
void GraphicsContext::store_texture_binding(std::size_t slot) {
  cache_.stored_texture = cache_.textures[slot];
}

void GraphicsContext::restore_texture_binding(std::size_t slot) {
  // Selects the unit even if no texture was saved, so the given slot is active afterwards in both
  // cases.
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
  if (cache_.stored_texture != 0) {
    bind_texture(slot, cache_.stored_texture);
    cache_.stored_texture = 0;
  }
}

// GL drops a deleted name from its bindings and reuses it for the next object, so a cache
// entry still holding it would skip binding that new object.
void GraphicsContext::forget_buffer(GLuint buffer) {
  // Name 0 stands for no buffer and is what the cache uses for an empty entry, so there is nothing
  // to forget.
  if (buffer == 0) return;
  if (cache_.vertex_buffer == buffer) cache_.vertex_buffer = 0;
  if (cache_.index_buffer == buffer) {
    cache_.index_buffer = 0;
    cache_.index_type.reset();
  }
  // Saved names are cleared too; otherwise a later restore would bind a deleted buffer or a new
  // one that got the same name.
  if (cache_.stored_vertex_buffer == buffer) cache_.stored_vertex_buffer = 0;
  if (cache_.stored_index_buffer == buffer) {
    cache_.stored_index_buffer = 0;
    cache_.stored_index_type.reset();
  }
  for (auto& attribute : cache_.attributes) {
    // An attribute pointer remembers the buffer it was set from. Dropping the entry makes
    // apply_bindings set the pointer again for a new buffer with the same name.
    if (attribute && attribute->gl_vbuf == buffer) attribute.reset();
  }
}

void GraphicsContext::forget_texture(GLuint texture) {
  if (texture == 0) return;
  // One texture can be bound to several units, so the search goes on after a match.
  for (auto& unit : cache_.textures) {
    if (unit == texture) unit = 0;
  }
  if (cache_.stored_texture == texture) cache_.stored_texture = 0;
}

// Shared entry for the calls that need an applied pipeline; what is the message for the case that
// apply_pipeline has not run yet.
const GraphicsContext::PipelineRecord& GraphicsContext::current_pipeline(std::string_view what) const {
  support::check(cache_.cur_pipeline.has_value(), what);
  return pipelines_[cache_.cur_pipeline->id];
}

// ---- Buffers ---------------------------------------------------------------------------

Buffer Buffer::create(GraphicsContext& ctx, BufferType type, std::optional<IndexType> index_type,
                      std::size_t size, const void* data, GLenum usage) {
  GLenum target = type == BufferType::VertexBuffer ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
  GLuint name = 0;
  glGenBuffers(1, &name);
  // Saving must come before bind_buffer, which overwrites the cached name that
  // restore_buffer_binding needs.
  ctx.store_buffer_binding(target);
  ctx.bind_buffer(target, name, index_type);
  // Allocates the storage without contents. Only a GL_STATIC_DRAW buffer is filled here, so data
  // must then point to at least size bytes; stream buffers pass null and get their contents from
  // update_bytes.
  glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, usage);
  if (usage == GL_STATIC_DRAW) glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), data);
  ctx.restore_buffer_binding(target);
  return Buffer{size, name, type, index_type};
}

Buffer Buffer::stream(GraphicsContext& ctx, BufferType type, std::size_t size) {
  std::optional<IndexType> index_type;
  // Index streams made this way hold 16-bit indices. Use index_stream for another width, since
  // update_bytes checks the element type against the one recorded here.
  if (type == BufferType::IndexBuffer) index_type = IndexType::Short;
  return create(ctx, type, index_type, size, nullptr, GL_STREAM_DRAW);
}

Buffer Buffer::index_stream(GraphicsContext& ctx, IndexType index_type, std::size_t size) {
  return create(ctx, BufferType::IndexBuffer, index_type, size, nullptr, GL_STREAM_DRAW);
}

// Overwrites the start of the buffer and leaves bytes past size as they were. For an index buffer
// the element type must be an index type of the recorded width, because draw reads the buffer with
// that width.
void Buffer::update_bytes(GraphicsContext& ctx, std::optional<IndexType> element_index_type,
                          bool element_is_index, std::size_t size, const void* data) const {
  if (buffer_type == BufferType::IndexBuffer) {
    support::check(index_type.has_value(), "assertion failed: self.index_type.is_some()");
    // Comes before the comparison below, which reads element_index_type and so relies on the
    // elements being indices.
    if (!element_is_index) support::panic("Unsupported index buffer index type");
    support::check(*index_type == *element_index_type,
                   "assertion failed: self.index_type.unwrap() == IndexType::for_type::<T>()");
  }
  // GL storage is not resized here, so the new data must fit the size given at creation. Filling
  // it exactly is allowed.
  support::check(size <= this->size, "assertion failed: size <= self.size");
  GLenum target = buffer_type == BufferType::VertexBuffer ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
  ctx.store_buffer_binding(target);
  ctx.bind_buffer(target, gl_buf, index_type);
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), data);
  ctx.restore_buffer_binding(target);
}

void Buffer::destroy(GraphicsContext& ctx) const {
  glDeleteBuffers(1, &gl_buf);
  // The cache is cleaned after the delete so that a new buffer which receives the same name is
  // bound properly.
  ctx.forget_buffer(gl_buf);
}

// ---- Shaders ---------------------------------------------------------------------------

namespace {

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// The info log as text: up to its terminating zero, invalid UTF-8 replaced.
std::string info_log_text(std::vector<char>& buffer) {
  std::string_view view(buffer.data(), buffer.size());
  // The log is cut at the first zero. If there is none, find returns npos and substr keeps the
  // whole buffer.
  view = view.substr(0, view.find('\0'));
  return utf8_lossy(view);
}

// Compiles one stage and returns its GL name, or an error with the compiler log. The source must
// hold no zero character, as it is passed to GL as a C string and would end early there.
std::expected<GLuint, ShaderError> load_shader(GLenum type, ShaderType kind, std::string_view source) {
  GLuint shader = glCreateShader(type);
  support::check(shader != 0, "assertion failed: shader != 0");
  if (has_nul(source)) return std::unexpected(ShaderError::ffi_nul());
  std::string text(source);
  const GLchar* strings[] = {text.c_str()};
  glShaderSource(shader, 1, strings, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log;
    // The reported length includes the terminating zero, and 0 means that there is no log. The
    // error then carries an empty message.
    if (length > 0) {
      std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
      glGetShaderInfoLog(shader, length, nullptr, buffer.data());
      log = info_log_text(buffer);
    }
    return std::unexpected(ShaderError::compilation(kind, std::move(log)));
  }
  return shader;
}

}  // namespace

// Checks the names, compiles both stages, links them, then looks up where each image and uniform
// lives. The record built here is what apply_bindings and apply_uniforms follow, so the order in
// meta fixes the texture units and the layout of the uniform block.
support::Result<Shader> Shader::create(GraphicsContext& ctx, std::string_view vertex_source,
                                       std::string_view fragment_source, const ShaderMeta& meta) {
  // Uniform names can come from chart files; a zero character in one is an error, not a stop.
  for (const auto& image : meta.images) {
    if (has_nul(image)) return std::unexpected(ShaderError::ffi_nul().to_error());
  }
  for (const auto& uniform : meta.uniforms) {
    if (has_nul(uniform.name)) return std::unexpected(ShaderError::ffi_nul().to_error());
  }
  auto vertex = load_shader(GL_VERTEX_SHADER, ShaderType::Vertex, vertex_source);
  if (!vertex) return std::unexpected(vertex.error().to_error());
  auto fragment = load_shader(GL_FRAGMENT_SHADER, ShaderType::Fragment, fragment_source);
  if (!fragment) return std::unexpected(fragment.error().to_error());

  GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log;
    if (length > 0) {
      std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
      glGetProgramInfoLog(program, length, nullptr, buffer.data());
      log = info_log_text(buffer);
    }
    return std::unexpected(ShaderError::link(std::move(log)).to_error());
  }
  glUseProgram(program);

  GraphicsContext::ShaderRecord record;
  record.program = program;
  for (const auto& image : meta.images) {
    GLint location = glGetUniformLocation(program, image.c_str());
    // An image the linked program does not use gets an empty entry instead of being dropped. The
    // position in this list is also the texture unit and the index into the bindings, so it must
    // not shift.
    record.images.push_back(location == -1 ? std::nullopt : std::optional<GLint>(location));
  }
  // Uniforms are packed back to back in declaration order, without padding. For a Float2, a Mat4
  // and a Float1, each with array_count 1, the offsets are 0, 8 and 72, and the block takes 76
  // bytes.
  std::size_t offset = 0;
  for (const auto& desc : meta.uniforms) {
    GLint location = glGetUniformLocation(program, desc.name.c_str());
    GraphicsContext::ShaderUniform uniform;
    // A uniform that is not active in the program keeps an empty location but still takes its
    // space in the block, so the ones after it stay at the right offset.
    if (location != -1) uniform.location = location;
    uniform.offset = offset;
    uniform.size = uniform_type_size(desc.uniform_type);
    uniform.array_count = desc.array_count;
    uniform.uniform_type = desc.uniform_type;
    offset += uniform.size * static_cast<std::size_t>(desc.array_count);
    record.uniforms.push_back(uniform);
  }
  ctx.shaders_.push_back(std::move(record));
  // The handle is the index of the record just added, so records must keep their place in the
  // list.
  return Shader{ctx.shaders_.size() - 1};
}

// ---- Pipelines -------------------------------------------------------------------------

Pipeline Pipeline::create(GraphicsContext& ctx, std::span<const BufferLayout> buffer_layout,
                          std::span<const VertexAttribute> attributes, Shader shader) {
  return with_params(ctx, buffer_layout, attributes, shader, PipelineParams{});
}

// Turns the declared attributes into slots indexed by GL attribute location. The first loop
// settles the strides and the later one the offsets; they cannot be merged, since a slot stores
// the full stride of its buffer, known only after the last attribute has been counted.
Pipeline Pipeline::with_params(GraphicsContext& ctx, std::span<const BufferLayout> buffer_layout,
                               std::span<const VertexAttribute> attributes, Shader shader,
                               const PipelineParams& params) {
  // Running totals for one vertex buffer: stride is its bytes per vertex, offset is where its next
  // attribute starts.
  struct BufferCache {
    std::int32_t stride = 0;
    std::uint64_t offset = 0;
  };
  std::vector<BufferCache> buffers(buffer_layout.size());
  for (const auto& attribute : attributes) {
    if (attribute.buffer_index >= buffer_layout.size()) support::panic("explicit panic");
    const BufferLayout& layout = buffer_layout[attribute.buffer_index];
    BufferCache& cache = buffers[attribute.buffer_index];
    // A layout stride of 0 means tightly packed, so the sizes are summed: Float3, Float2 and Byte4
    // give 12 + 8 + 4 = 24. A stride set by the caller is used as it is.
    if (layout.stride == 0) {
      cache.stride += static_cast<std::int32_t>(vertex_format_size(attribute.format));
    } else {
      cache.stride = layout.stride;
    }
    // Both computed and given strides must stay within 255 bytes; three Mat4 attributes in one
    // buffer make 192 and pass, four make 256 and fail.
    support::check(cache.stride <= 255, "assertion failed: cache.stride <= 255");
  }

  std::size_t location_count = 0;
  for (const auto& attribute : attributes) {
    // A matrix takes one location per column, so a Mat4 and a Float2 together need 5 slots.
    location_count += attribute.format == VertexFormat::Mat4 ? 4 : 1;
  }
  std::vector<std::optional<GraphicsContext::AttributeSlot>> slots(location_count);
  GLuint program = ctx.shaders_.at(shader.id).program;

  for (const auto& attribute : attributes) {
    const BufferLayout& layout = buffer_layout[attribute.buffer_index];
    BufferCache& cache = buffers[attribute.buffer_index];
    support::check(!has_nul(attribute.name), support::panic_text::unwrap_err);
    GLint location = glGetAttribLocation(program, attribute.name.c_str());
    // A divisor of 0 advances the attribute per vertex. For a PerInstance buffer, step_rate is the
    // number of instances that share one value.
    GLuint divisor = layout.step_func == VertexStep::PerInstance ? static_cast<GLuint>(layout.step_rate) : 0;
    const std::uint64_t size = vertex_format_size(attribute.format);
    if (location == -1) {
      // The shader does not use this attribute, but its bytes are still in the vertex data, so the
      // offset has to move past them.
      cache.offset += size;
      continue;
    }
    const bool mat4 = attribute.format == VertexFormat::Mat4;
    const int columns = mat4 ? 4 : 1;
    for (int column = 0; column < columns; ++column) {
      const auto loc = static_cast<std::size_t>(location) + static_cast<std::size_t>(column);
      // Locations are chosen by the linked program and may lie past the declared count. With two
      // Float attributes there are 2 slots, so location 2 stops here instead of writing beyond the
      // list.
      if (loc >= slots.size()) {
        support::panic(
            fmt::format("attribute: {}, outside of allocated attributes array len: {}", loc, slots.size()));
      }
      slots[loc] = GraphicsContext::AttributeSlot{
          .buffer_offset = cache.offset + 16u * static_cast<std::uint64_t>(column),
          .buffer_index = attribute.buffer_index,
          .attr_loc = static_cast<GLuint>(loc),
          .size = mat4 ? 4 : vertex_format_components(attribute.format),
          .type = mat4 ? GL_FLOAT : vertex_format_gl_type(attribute.format),
          .stride = cache.stride,
          .divisor = divisor,
      };
    }
    cache.offset += size;
  }
  ctx.pipelines_.push_back({std::move(slots), params, shader});
  return Pipeline{ctx.pipelines_.size() - 1};
}

// ---- Drawing ---------------------------------------------------------------------------

void GraphicsContext::apply_pipeline(Pipeline pipeline) {
  cache_.cur_pipeline = pipeline;
  const PipelineRecord& record = pipelines_.at(pipeline.id);
  // Set without asking a cache, because Shader::create also changes the current program.
  glUseProgram(shaders_[record.shader.id].program);
  glEnable(GL_SCISSOR_TEST);
  // depth_write switches the whole depth test. While the test is disabled, GL writes no depth
  // either, so depth_test has no effect then.
  if (record.params.depth_write) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(comparison_gl(record.params.depth_test));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glFrontFace(record.params.front_face_order == FrontFaceOrder::Clockwise ? GL_CW : GL_CCW);
  // Culling is enabled again for both Front and Back, because the previous state may have been
  // Nothing, which disables it.
  if (cache_.cull_face != record.params.cull_face) {
    switch (record.params.cull_face) {
      case CullFace::Front:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
      case CullFace::Back:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
      case CullFace::Nothing:
        glDisable(GL_CULL_FACE);
        break;
    }
    cache_.cull_face = record.params.cull_face;
  }
  set_blend(record.params.color_blend, record.params.alpha_blend);
  set_stencil(record.params.stencil_test);
  if (cache_.color_write != record.params.color_write) {
    const ColorMask& m = record.params.color_write;
    glColorMask(m.r, m.g, m.b, m.a);
    cache_.color_write = m;
  }
}

// Sets blending for colour and alpha; without a colour state blending is off. An alpha state needs
// a colour state, so alpha alone fails the check.
void GraphicsContext::set_blend(const std::optional<BlendState>& color,
                                const std::optional<BlendState>& alpha) {
  support::check(!(alpha.has_value() && !color.has_value()), "AlphaBlend without ColorBlend");
  if (cache_.color_blend == color && cache_.alpha_blend == alpha) return;
  if (!color) {
    glDisable(GL_BLEND);
    cache_.color_blend = color;
    cache_.alpha_blend = alpha;
    return;
  }
  // Blending is already enabled if the cache holds a colour state, so only the step from off to on
  // needs the call.
  if (!cache_.color_blend) glEnable(GL_BLEND);
  // Without a separate alpha state, the colour factors and equation apply to the alpha channel as
  // well.
  if (!alpha) {
    glBlendFunc(blend_factor_gl(color->sfactor), blend_factor_gl(color->dfactor));
    glBlendEquationSeparate(equation_gl(color->equation), equation_gl(color->equation));
  } else {
    glBlendFuncSeparate(blend_factor_gl(color->sfactor), blend_factor_gl(color->dfactor),
                        blend_factor_gl(alpha->sfactor), blend_factor_gl(alpha->dfactor));
    glBlendEquationSeparate(equation_gl(color->equation), equation_gl(alpha->equation));
  }
  // Stored after the GL calls and compared as a whole next time, so a change in either state sets
  // both again.
  cache_.color_blend = color;
  cache_.alpha_blend = alpha;
}

// An empty state turns the stencil test off. Otherwise front and back faces are set separately,
// each with its own operations, test and write mask.
void GraphicsContext::set_stencil(const std::optional<StencilState>& state) {
  if (cache_.stencil == state) return;
  if (!state) {
    glDisable(GL_STENCIL_TEST);
    cache_.stencil.reset();
    return;
  }
  if (!cache_.stencil) glEnable(GL_STENCIL_TEST);
  auto face = [](GLenum which, const StencilFaceState& s) {
    glStencilOpSeparate(which, stencil_op_gl(s.fail_op), stencil_op_gl(s.depth_fail_op),
                        stencil_op_gl(s.pass_op));
    glStencilFuncSeparate(which, compare_func_gl(s.test_func), s.test_ref, s.test_mask);
    glStencilMaskSeparate(which, s.write_mask);
  };
  face(GL_FRONT, state->front);
  face(GL_BACK, state->back);
  cache_.stencil = state;
}

void GraphicsContext::apply_viewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  glViewport(x, y, w, h);
}

void GraphicsContext::apply_scissor_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  glScissor(x, y, w, h);
}

// Binds the textures, index buffer and vertex attributes for the next draw. Needs the current
// pipeline's program to be in use, because glUniform1i writes to the program that is current.
void GraphicsContext::apply_bindings(const Bindings& bindings) {
  const PipelineRecord& pipeline = current_pipeline(unwrap_none);
  const ShaderRecord& shader = shaders_[pipeline.shader.id];
  for (std::size_t i = 0; i < shader.images.size(); ++i) {
    // Checked before unused images are skipped, so the bindings need an entry even for an image
    // whose location is empty. Extra entries at the end are ignored.
    support::check(bindings.images.size() > i, "Image count in bindings and shader did not match!");
    if (!shader.images[i]) continue;
    support::check(i < MAX_SHADERSTAGE_IMAGES, "more samplers than texture units");
    bind_texture(i, bindings.images[i].texture);
    // Image i goes to texture unit i, and the sampler is told that same number.
    glUniform1i(*shader.images[i], static_cast<GLint>(i));
  }

  // Also records the index width that draw needs, so draw must come after this call.
  bind_buffer(GL_ELEMENT_ARRAY_BUFFER, bindings.index_buffer.gl_buf, bindings.index_buffer.index_type);

  // Goes through the full range of locations, not just those of this pipeline, so that arrays left
  // enabled by an earlier pipeline get switched off.
  for (std::size_t loc = 0; loc < MAX_VERTEX_ATTRIBUTES; ++loc) {
    auto& cached = cache_.attributes[loc];
    // Null when this pipeline has no such location; it is handled like an empty slot.
    const std::optional<AttributeSlot>* slot =
        loc < pipeline.attributes.size() ? &pipeline.attributes[loc] : nullptr;
    if (slot != nullptr && slot->has_value()) {
      const AttributeSlot& attribute = **slot;
      if (attribute.buffer_index >= bindings.vertex_buffers.size()) {
        support::panic(fmt::format("vertex buffer {} of an attribute is missing from the bindings",
                                   attribute.buffer_index));
      }
      const Buffer& vb = bindings.vertex_buffers[attribute.buffer_index];
      // Both the layout and the buffer must match to skip the GL calls. The same layout with
      // another buffer still needs a new pointer.
      if (cached && cached->slot == attribute && cached->gl_vbuf == vb.gl_buf) continue;
      // Must come right before glVertexAttribPointer, which takes its buffer from the current
      // GL_ARRAY_BUFFER binding.
      bind_buffer(GL_ARRAY_BUFFER, vb.gl_buf, vb.index_type);
      // With a buffer bound, the pointer argument is a byte offset into it. GL_FALSE turns
      // normalising off, so a byte of 255 reaches the shader as 255.0, not 1.0.
      glVertexAttribPointer(
          attribute.attr_loc, attribute.size, attribute.type, GL_FALSE, attribute.stride,
          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute.buffer_offset)));
      if (instancing_) glVertexAttribDivisor(attribute.attr_loc, attribute.divisor);
      glEnableVertexAttribArray(attribute.attr_loc);
      cached = CachedAttribute{attribute, vb.gl_buf};
    } else if (cached) {
      glDisableVertexAttribArray(static_cast<GLuint>(loc));
      cached.reset();
    }
  }
}

// Uploads the uniforms from one packed block, using the order and sizes recorded by
// Shader::create. The block must have that same layout without padding, and apply_pipeline must
// have made the program current.
void GraphicsContext::apply_uniforms(std::span<const std::uint8_t> block) {
  const PipelineRecord& pipeline = current_pipeline(unwrap_none);
  const ShaderRecord& shader = shaders_[pipeline.shader.id];
  std::size_t offset = 0;
  for (const ShaderUniform& uniform : shader.uniforms) {
    const std::size_t bytes = uniform.size * static_cast<std::size_t>(uniform.array_count);
    // Tested for inactive uniforms too, since they take up space. A block that is longer than
    // needed passes, and its extra bytes are not read.
    support::check(offset + bytes <= block.size(), "Uniforms struct does not match shader uniforms layout");
    if (uniform.location) {
      const GLint loc = *uniform.location;
      const GLsizei n = uniform.array_count;
      // The same bytes are viewed as floats or ints, and the uniform's type decides below which
      // view is used.
      const auto* f = reinterpret_cast<const GLfloat*>(block.data() + offset);
      const auto* i = reinterpret_cast<const GLint*>(block.data() + offset);
      switch (uniform.uniform_type) {
        case UniformType::Float1:
          glUniform1fv(loc, n, f);
          break;
        case UniformType::Float2:
          glUniform2fv(loc, n, f);
          break;
        case UniformType::Float3:
          glUniform3fv(loc, n, f);
          break;
        case UniformType::Float4:
          glUniform4fv(loc, n, f);
          break;
        case UniformType::Int1:
          glUniform1iv(loc, n, i);
          break;
        case UniformType::Int2:
          glUniform2iv(loc, n, i);
          break;
        case UniformType::Int3:
          glUniform3iv(loc, n, i);
          break;
        case UniformType::Int4:
          glUniform4iv(loc, n, i);
          break;
        case UniformType::Mat4:
          // GL_FALSE means the matrix is not transposed, so its 16 floats must be stored column by
          // column.
          glUniformMatrix4fv(loc, n, GL_FALSE, f);
          break;
      }
    }
    // Moves on by the whole array, whether it was uploaded or not: a Float4 array of 3 takes 16 *
    // 3 = 48 bytes.
    offset += bytes;
  }
}

// Draws num_elements indices, not triangles or lines, starting at index base_element of the bound
// index buffer.
void GraphicsContext::draw(std::int32_t base_element, std::int32_t num_elements, std::int32_t num_instances) {
  const PipelineRecord& pipeline = current_pipeline("Drawing without any binded pipeline");
  // Without instancing, a single instance can still be drawn the plain way. Other counts, 0
  // included, print a notice and draw nothing.
  if (!instancing_ && num_instances != 1) {
    std::printf("Instanced rendering is not supported by the GPU\nIgnoring this draw call\n");
    std::fflush(stdout);
    return;
  }
  // Empty until apply_bindings sets it, and again after end_render_pass or commit_frame, which
  // unbind the index buffer.
  support::check(cache_.index_type.has_value(), "Unset index buffer type");
  const GLenum primitive =
      pipeline.params.primitive_type == PrimitiveType::Triangles ? GL_TRIANGLES : GL_LINES;
  const GLenum type = index_type_gl(*cache_.index_type);
  // GL wants the start in bytes, so base_element 6 with Short indices gives 6 * 2 = 12. The
  // product is formed in 64 bits so that a large base does not overflow 32.
  const auto offset = reinterpret_cast<const void*>(
      static_cast<std::uintptr_t>(static_cast<std::int64_t>(base_element) *
                                  static_cast<std::int64_t>(index_type_size(*cache_.index_type))));
  if (instancing_) {
    glDrawElementsInstanced(primitive, num_elements, type, offset, num_instances);
  } else {
    glDrawElements(primitive, num_elements, type, offset);
  }
}

void GraphicsContext::begin_pass_on(GLuint framebuffer, std::int32_t w, std::int32_t h,
                                    const PassAction& action) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, w, h);
  // The scissor rectangle also limits glClear, so it is opened to the full target before clearing.
  // A smaller one from earlier drawing would leave part of the target uncleared.
  glScissor(0, 0, w, h);
  if (action.kind == PassAction::Kind::Clear) clear(action.color, action.depth, action.stencil);
}

void GraphicsContext::begin_default_pass(const PassAction& action) {
  auto [w, h] = screen_size();
  begin_pass_on(default_framebuffer_, support::saturating_cast<std::int32_t>(w),
                support::saturating_cast<std::int32_t>(h), action);
}

// Sizes the viewport and scissor from the colour texture of the pass. The id must belong to a pass
// made with this context.
void GraphicsContext::begin_pass(RenderPass pass, const PassAction& action) {
  const RenderPassRecord& record = passes_.at(pass.id);
  begin_pass_on(record.gl_fb, static_cast<std::int32_t>(record.texture.width),
                static_cast<std::int32_t>(record.texture.height), action);
}

void GraphicsContext::begin_pass_or_default(std::optional<RenderPass> pass, const PassAction& action) {
  if (pass) {
    begin_pass(*pass, action);
  } else {
    begin_default_pass(action);
  }
}

// Clears just the parts that are given a value, and makes no glClear call if there are none. The
// clear values have to be set before glClear, which reads them.
void GraphicsContext::clear(std::optional<std::array<float, 4>> color, std::optional<float> depth,
                            std::optional<std::int32_t> stencil) {
  GLbitfield bits = 0;
  if (color) {
    glClearColor((*color)[0], (*color)[1], (*color)[2], (*color)[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    // Desktop contexts without ES2 compatibility have only the double form.
    if (gl::detail::current_table->glClearDepthf != nullptr) {
      glClearDepthf(*depth);
    } else {
      glClearDepth(*depth);
    }
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (stencil) {
    glClearStencil(*stencil);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (bits != 0) glClear(bits);
}

// Returns to the default framebuffer and unbinds both buffers, which also empties the recorded
// index type. The pipeline and textures stay, but the next draw needs apply_bindings again.
void GraphicsContext::end_render_pass() {
  glBindFramebuffer(GL_FRAMEBUFFER, default_framebuffer_);
  bind_buffer(GL_ARRAY_BUFFER, 0, std::nullopt);
  bind_buffer(GL_ELEMENT_ARRAY_BUFFER, 0, std::nullopt);
}

void GraphicsContext::commit_frame() {
  bind_buffer(GL_ARRAY_BUFFER, 0, std::nullopt);
  bind_buffer(GL_ELEMENT_ARRAY_BUFFER, 0, std::nullopt);
  for (std::size_t unit = 0; unit < MAX_SHADERSTAGE_IMAGES; ++unit) {
    // The cache tells which units are in use, so empty ones cost no GL call. Clearing the entry
    // keeps it in step with GL, and the next bind_texture will bind again.
    if (cache_.textures[unit] != 0) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, 0);
      cache_.textures[unit] = 0;
    }
  }
}

// ---- Render passes ---------------------------------------------------------------------

RenderPass RenderPass::create(GraphicsContext& ctx, Texture color, std::optional<Texture> depth) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.texture, 0);
  if (depth) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->texture, 0);
  }
  // Goes back to the default framebuffer, not to the one bound before. A pass that was already
  // running has to be begun again after this call.
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.default_framebuffer_);
  ctx.passes_.push_back({depth, framebuffer, color});
  return RenderPass{ctx.passes_.size() - 1};
}

// Wraps a framebuffer that already exists and attaches nothing to it. The texture supplies the
// size for begin_pass, and destroy deletes both the framebuffer and the texture.
RenderPass RenderPass::from_framebuffer(GraphicsContext& ctx, GLuint framebuffer, Texture color) {
  ctx.passes_.push_back({std::nullopt, framebuffer, color});
  return RenderPass{ctx.passes_.size() - 1};
}

// Deletes the framebuffer together with its textures, so they must not be destroyed separately.
// The record stays in the list, which keeps the ids of later passes valid, but this id must not be
// used for drawing again.
void RenderPass::destroy(GraphicsContext& ctx) const {
  const auto& record = ctx.passes_.at(id);
  glDeleteFramebuffers(1, &record.gl_fb);
  record.texture.destroy(ctx);
  if (record.depth_texture) record.depth_texture->destroy(ctx);
}

Texture RenderPass::texture(const GraphicsContext& ctx) const { return ctx.passes_.at(id).texture; }

GLuint RenderPass::framebuffer(const GraphicsContext& ctx) const { return ctx.passes_.at(id).gl_fb; }

// ---- Timer queries ---------------------------------------------------------------------

void TimerQuery::begin() {
  // The query object is made on first use and then reused, so a timer that is never begun needs no
  // GL object.
  if (gl_query == 0) glGenQueries(1, &gl_query);
  // GL allows one active GL_TIME_ELAPSED query at a time, so timers cannot be nested and end must
  // come before the next begin.
  glBeginQuery(GL_TIME_ELAPSED, gl_query);
}

void TimerQuery::end() { glEndQuery(GL_TIME_ELAPSED); }

void TimerQuery::destroy() {
  glDeleteQueries(1, &gl_query);
  // Zero makes the next begin create a new query. Destroying twice is harmless as well, since GL
  // ignores the name 0.
  gl_query = 0;
}

}  // namespace window
