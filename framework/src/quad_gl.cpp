/*
 * Batches geometry into draw calls on the CPU and sends them to the GPU once draw is called.
 * Setters only change state_; append compares that state with the last draw call and either
 * extends the call or opens a new one that copies the state. Call records are reused between
 * draws, draw_calls_count_ telling how many are pending, and bindings_ holds the GPU buffers for
 * the record of the same index. Custom pipelines keep a byte block of uniforms, which is copied
 * when a call opens so that later changes touch only later calls.
 */
#include "framework/quad_gl.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "window/clock.h"
#include "window/diagnostics.h"
#include "support/saturate.h"
#include "support/panic.h"
#include "window/native/gl/gl_functions.h"

namespace framework {

using window::GraphicsContext;
namespace gl = window::gl;

namespace {

// Fills image slots that have no texture of their own.
const window::Texture kEmptyTexture{};

window::PipelineParams builtin_params(window::PrimitiveType primitive, bool depth) {
  window::PipelineParams p;
  p.color_blend = ALPHA_BLEND;
  p.primitive_type = primitive;
  if (depth) {
    p.depth_test = window::Comparison::LessOrEqual;
    p.depth_write = true;
  }
  return p;
}

// The names and order here are a contract: draw binds the batch's texture as image 0 and the
// screen texture as image 1, and create_pipeline lays out its uniform bytes in this same order.
window::ShaderMeta default_meta() {
  window::ShaderMeta meta;
  meta.images = {"Texture", "_ScreenTexture"};
  meta.uniforms = {window::UniformDesc("Projection", window::UniformType::Mat4),
                   window::UniformDesc("Model", window::UniformType::Mat4),
                   window::UniformDesc("_Time", window::UniformType::Float4)};
  return meta;
}

// A view of the value's own bytes, so the value must outlive the span.
std::span<const std::uint8_t> bytes_of(const auto& v) {
  return {reinterpret_cast<const std::uint8_t*>(&v), sizeof(v)};
}

// The index walks of an append run over every index drawn (a frame of dense play draws tens
// of thousands), so they go in blocks of a fixed length, which the compiler turns into
// vector code, apart from the few left over.
constexpr std::size_t INDEX_BLOCK = 16;

// Whether every index is below n.
bool indices_below(const std::uint16_t* indices, std::size_t count, std::size_t n) {
  // A 16-bit index is at most 65535, so with more vertices than that each one is valid; returning
  // here also keeps the cast below from cutting n short.
  if (n > 0xFFFF) return true;
  const auto limit = static_cast<std::uint16_t>(n);
  std::size_t i = 0;
  for (; i + INDEX_BLOCK <= count; i += INDEX_BLOCK) {
    unsigned beyond = 0;
    // Gathers the whole block's verdict without leaving early, since a branch inside the loop
    // would stand in the way of vector code.
    for (std::size_t j = 0; j < INDEX_BLOCK; ++j) beyond |= indices[i + j] >= limit ? 1u : 0u;
    if (beyond != 0) return false;
  }
  for (; i < count; ++i)
    if (indices[i] >= limit) return false;
  return true;
}

// out[i] = in[i] + base; the two never overlap (the batcher's own storage and the caller's).
void offset_indices(std::uint16_t* __restrict out, const std::uint16_t* __restrict in, std::size_t count,
                    std::uint16_t base) {
  // Moves indices that count from 0 within one append to where its vertices start in the batch:
  // index 2 with a base of 100 becomes 102.
  std::size_t i = 0;
  for (; i + INDEX_BLOCK <= count; i += INDEX_BLOCK)
    for (std::size_t j = 0; j < INDEX_BLOCK; ++j) out[i + j] = static_cast<std::uint16_t>(in[i + j] + base);
  for (; i < count; ++i) out[i] = static_cast<std::uint16_t>(in[i] + base);
}

}  // namespace

// Colours are packed to a byte per channel, matching the Byte4 attribute color0 in
// create_pipeline.
QuadVertex to_quad_vertex(const ColorVertex& v) {
  ColorBytes c = to_bytes(v.color);
  return QuadVertex{{v.position.x, v.position.y, v.position.z}, {v.uv.x, v.uv.y}, {c.r, c.g, c.b, c.a}};
}

// Sets up what the other methods take for granted: the white texture, the built-in pipelines in
// slots 0 to 3, a model stack that is never empty, and the quad used to copy render targets.
QuadGl::QuadGl(GraphicsContext& ctx) {
  std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  white_texture_ = window::Texture::from_rgba8(ctx, 1, 1, white);
  // Geometry without a texture draws with this single white texel, so there is always something to
  // bind.
  state_.texture = white_texture_;

  const window::Shader shader = support::must(
      window::Shader::create(ctx, DEFAULT_VERTEX_SHADER, DEFAULT_FRAGMENT_SHADER, default_meta()),
      "Failed to load shader");
  using window::PrimitiveType;
  // The order is fixed by effective_pipeline, which computes the slot as 2 for depth plus 1 for
  // lines. A change here must be matched there.
  const std::pair<PrimitiveType, bool> builtins[] = {{PrimitiveType::Triangles, false},
                                                     {PrimitiveType::Lines, false},
                                                     {PrimitiveType::Triangles, true},
                                                     {PrimitiveType::Lines, true}};
  for (std::size_t i = 0; i < 4; ++i) {
    GlPipeline p =
        create_pipeline(ctx, shader, builtin_params(builtins[i].first, builtins[i].second), false, {}, {});
    support::check(p.index == i, "assertion failed: the built-in pipelines take slots 0 to 3");
  }
  state_.models = {Mat4::identity()};

  window::ShaderMeta snap_meta;
  snap_meta.images = {"Texture"};
  const window::Shader snap =
      support::must(window::Shader::create(ctx, SNAPSHOT_VERTEX_SHADER, SNAPSHOT_FRAGMENT_SHADER, snap_meta),
                    "Failed to load shader");
  window::BufferLayout layout;
  window::VertexAttribute attrs[] = {{"position", window::VertexFormat::Float2},
                                     {"texcoord", window::VertexFormat::Float2}};
  snapshot_pipeline_ = window::Pipeline::with_params(ctx, std::span(&layout, 1), attrs, snap, {});
  // Four corners, each with x, y and then u, v: the quad covers the whole target and maps the
  // whole texture on it once.
  static constexpr float quad[16] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
  static constexpr std::uint16_t quad_indices[6] = {0, 1, 2, 0, 2, 3};
  snapshot_bindings_.vertex_buffers = {
      window::Buffer::immutable<float>(ctx, window::BufferType::VertexBuffer, std::span<const float>(quad))};
  snapshot_bindings_.index_buffer = window::Buffer::immutable<std::uint16_t>(
      ctx, window::BufferType::IndexBuffer, std::span<const std::uint16_t>(quad_indices));
  snapshot_bindings_.images = {kEmptyTexture};

  draw_calls_.reserve(200);
  bindings_.reserve(200);
  start_time_ = window::performance_counter_seconds();
}

// Stores a new record in the lowest free slot and returns that slot as the handle. The shader's
// meta must list the three built-in uniforms first and then the custom ones in the given order, as
// the offsets below do.
GlPipeline QuadGl::create_pipeline(GraphicsContext& ctx, window::Shader shader,
                                   const window::PipelineParams& params, bool wants_screen_texture,
                                   const std::vector<std::pair<std::string, window::UniformType>>& uniforms,
                                   const std::vector<std::string>& textures) {
  window::BufferLayout layout;
  window::VertexAttribute attrs[] = {{"position", window::VertexFormat::Float3},
                                     {"texcoord", window::VertexFormat::Float2},
                                     {"color0", window::VertexFormat::Byte4}};
  window::Pipeline pipeline =
      window::Pipeline::with_params(ctx, std::span(&layout, 1), attrs, shader, params);

  while (free_cursor_ < pipelines_.size() && pipelines_[free_cursor_]) ++free_cursor_;
  // free_cursor_ never lies above a free slot, so the scan from it finds the lowest; the list
  // grows only when there is none. The cursor stays on the slot just filled and moves on in the
  // next call.
  if (free_cursor_ == pipelines_.size()) pipelines_.emplace_back();

  QuadPipeline rec;
  rec.pipeline = pipeline;
  rec.wants_screen_texture = wants_screen_texture;
  std::size_t offset = 0;
  auto add = [&](std::string name, window::UniformType type) {
    // Uniforms lie one after another without padding. With 64-byte matrices and a 16-byte vector,
    // Model starts at 64, _Time at 128 and the first custom uniform at 144.
    rec.uniforms.push_back({std::move(name), type, offset});
    offset += window::uniform_type_size(type);
  };
  add("Projection", window::UniformType::Mat4);
  add("Model", window::UniformType::Mat4);
  add("_Time", window::UniformType::Float4);
  for (const auto& [name, type] : uniforms) add(name, type);
  rec.uniforms_data.assign(offset, 0);
  rec.textures = textures;
  pipelines_[free_cursor_] = std::move(rec);
  return GlPipeline{free_cursor_};
}

support::Result<GlPipeline> QuadGl::make_pipeline(
    GraphicsContext& ctx, std::string_view vertex_source, std::string_view fragment_source,
    const window::PipelineParams& params,
    const std::vector<std::pair<std::string, window::UniformType>>& uniforms,
    const std::vector<std::string>& textures) {
  // Custom names go after the built-in ones, the order create_pipeline and draw also use.
  window::ShaderMeta meta = default_meta();
  for (const auto& [name, type] : uniforms) meta.uniforms.emplace_back(name, type);
  for (const std::string& name : textures) {
    if (name == "Texture")
      support::panic(
          "you can't use name `Texture` for your texture. This name is reserved for the texture "
          "that will be drawn with that material");
    if (name == "_ScreenTexture")
      support::panic(
          "you can't use name `_ScreenTexture` for your texture in shaders. This name is "
          "reserved for screen texture");
    meta.images.push_back(name);
  }
  // A shader that fails to build returns here, before any slot is taken.
  const window::Shader shader = TRY(window::Shader::create(ctx, vertex_source, fragment_source, meta));
  // A plain text search of the fragment source: any mention, even in a comment, makes draw refresh
  // the screen texture before each call that uses this pipeline.
  bool wants = fragment_source.find("_ScreenTexture") != std::string_view::npos;
  return create_pipeline(ctx, shader, params, wants, uniforms, textures);
}

// Unknown handles and the built-in slots are ignored. Delete a pipeline only when no pending draw
// call names it, because draw looks the record up again by its index.
void QuadGl::delete_pipeline(GlPipeline p) {
  if (p.index < 4 || p.index >= pipelines_.size()) return;  // built-ins are never deleted
  pipelines_[p.index].reset();
  // Keeps the cursor at or below the lowest free slot.
  free_cursor_ = std::min(free_cursor_, p.index);
}

// Deleted and unknown handles panic here, so callers get a live record.
QuadGl::QuadPipeline& QuadGl::pipeline_record(GlPipeline p) {
  if (p.index >= pipelines_.size() || !pipelines_[p.index])
    PANIC("{} refers to a deleted or unknown pipeline", p.debug());
  return *pipelines_[p.index];
}

void QuadGl::texture(std::optional<window::Texture> texture) {
  // No break is needed for a texture change: append compares textures itself.
  state_.texture = texture.value_or(white_texture_);
}

void QuadGl::pipeline(std::optional<GlPipeline> pipeline) {
  state_.pipeline = pipeline;
  // Set even when the same pipeline is chosen again, so the next geometry opens a call with a
  // fresh copy of the uniforms.
  state_.break_batching = true;
}

// The new matrix acts inside the current one: a vertex goes through m first, then through the
// matrices pushed before it.
void QuadGl::push_model_matrix(const Mat4& m) { state_.models.push_back(state_.models.back() * m); }

void QuadGl::pop_model_matrix() {
  // The bottom matrix stays, since append and push_model_matrix read the last entry without a
  // check.
  if (state_.models.size() > 1) state_.models.pop_back();
}

// A custom pipeline wins over the built-in ones. Otherwise depth testing with lines gives 2 + 1 =
// 3, the slot the constructor filled for that pair.
GlPipeline QuadGl::effective_pipeline() const {
  if (state_.pipeline) return *state_.pipeline;
  return GlPipeline{(state_.depth_test ? 2u : 0u) + (state_.draw_mode == DrawMode::Lines ? 1u : 0u)};
}

void QuadGl::geometry(std::span<const ColorVertex> vertices, std::span<const std::uint16_t> indices) {
  // The buffer is a member so that its storage is reused from call to call.
  scratch_vertices_.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) scratch_vertices_[i] = to_quad_vertex(vertices[i]);
  geometry(std::span<const QuadVertex>(scratch_vertices_), indices);
}

// Geometry that fits one draw call and has only valid indices goes straight to append; anything
// else takes the slower path that filters and splits.
void QuadGl::geometry(std::span<const QuadVertex> vertices, std::span<const std::uint16_t> indices) {
  bool fits = vertices.size() <= max_vertices_ && indices.size() <= max_indices_;
  bool valid = indices_below(indices.data(), indices.size(), vertices.size());
  if (fits && valid) {
    append(vertices, indices);
  } else {
    append_checked(vertices, indices);
  }
}

// Splits geometry into chunks that each fit a draw call, keeping primitives whole and in order.
// Vertices shared within a chunk are stored once; those shared between chunks are stored again in
// each. Indices left over after the last whole primitive are dropped.
void QuadGl::append_checked(std::span<const QuadVertex> vertices, std::span<const std::uint16_t> indices) {
  const std::size_t prim = state_.draw_mode == DrawMode::Lines ? 2 : 3;
  bool warned = false;
  // Maps a caller's vertex to its place in the current chunk, or -1 if it is not there yet.
  std::vector<std::int32_t> remap(vertices.size(), -1);
  std::vector<QuadVertex> chunk_vertices;
  std::vector<std::uint16_t> chunk_indices;
  std::vector<std::size_t> touched;
  auto flush = [&] {
    if (!chunk_indices.empty()) append(chunk_vertices, chunk_indices);
    // Resets only the entries this chunk used, so a small chunk cut from a large vertex list stays
    // cheap.
    for (std::size_t v : touched) remap[v] = -1;
    touched.clear();
    chunk_vertices.clear();
    chunk_indices.clear();
  };
  for (std::size_t p = 0; p + prim <= indices.size(); p += prim) {
    auto tri = indices.subspan(p, prim);
    // One bad index drops its whole primitive, and the message is logged once per append.
    if (std::any_of(tri.begin(), tri.end(), [&](std::uint16_t i) { return i >= vertices.size(); })) {
      if (!warned)
        window::log_to_stderr(
            fmt::format("geometry(): dropped primitives whose indices lie beyond the {} "
                        "vertices of the append",
                        vertices.size()));
      warned = true;
      continue;
    }
    // Counts the distinct vertices this primitive would add: the triangle 5, 5, 7 with neither in
    // the chunk counts 2.
    std::size_t fresh = 0;
    for (std::size_t k = 0; k < prim; ++k)
      if (remap[tri[k]] < 0 && std::find(tri.begin(), tri.begin() + static_cast<std::ptrdiff_t>(k), tri[k]) ==
                                   tri.begin() + static_cast<std::ptrdiff_t>(k))
        ++fresh;
    // Flushing before the primitive is added keeps it from being split over two draw calls. All of
    // its vertices then count as new, because the flush has emptied remap.
    if (chunk_vertices.size() + fresh > max_vertices_ || chunk_indices.size() + prim > max_indices_) flush();
    for (std::uint16_t i : tri) {
      if (remap[i] < 0) {
        remap[i] = static_cast<std::int32_t>(chunk_vertices.size());
        chunk_vertices.push_back(vertices[i]);
        touched.push_back(i);
      }
      chunk_indices.push_back(static_cast<std::uint16_t>(remap[i]));
    }
  }
  flush();
}

// Expects geometry already known to fit max_vertices_ and max_indices_, with indices below the
// vertex count; both callers see to that.
void QuadGl::append(std::span<const QuadVertex> vertices, std::span<const std::uint16_t> indices) {
  const auto n = static_cast<std::uint32_t>(vertices.size());
  const auto m = static_cast<std::uint32_t>(indices.size());
  GlPipeline pipe = effective_pipeline();
  DrawCall* dc = draw_calls_count_ > 0 ? &draw_calls_[draw_calls_count_ - 1] : nullptr;
  // Continues the last call only if all the state it copied still matches. Uniforms are not
  // compared, since set_uniform forces a break instead. The limits are strict, so an append that
  // would exactly fill a call opens a new one. The record's real size is tested as well, because
  // the limits may have been raised since it was opened.
  bool cont = dc && !state_.break_batching && dc->texture == state_.texture && dc->clip == state_.clip &&
              dc->viewport == state_.viewport && dc->model == state_.models.back() && dc->pipeline == pipe &&
              dc->render_pass == state_.render_pass && dc->draw_mode == state_.draw_mode &&
              std::uint64_t{dc->vertices_count} + n < max_vertices_ &&
              std::uint64_t{dc->indices_count} + m < max_indices_ &&
              dc->vertices_count + n <= dc->vertices.size() && dc->indices_count + m <= dc->indices.size() &&
              dc->capture == state_.capture;
  if (!cont) {
    std::optional<std::vector<std::uint8_t>> uniforms;
    // Copied at opening, so a later set_uniform leaves this call alone. Built-in pipelines carry
    // no copy, as draw fills in their uniforms.
    if (state_.pipeline) uniforms = pipeline_record(*state_.pipeline).uniforms_data;
    // Records past the pending count are spares from earlier draws; a new one is made only when
    // they run out. The pointer is taken after this, as growing may move the records.
    if (draw_calls_count_ == draw_calls_.size()) draw_calls_.emplace_back();
    dc = &draw_calls_[draw_calls_count_];
    // A capacity change reaches a record when it is opened, so pending calls stay intact.
    if (dc->vertices.size() != max_vertices_) dc->vertices.assign(max_vertices_, QuadVertex{});
    // Gives back full size to a record whose storage was released, and follows a changed limit.
    if (dc->indices.size() != max_indices_) dc->indices.assign(max_indices_, 0);
    dc->texture = state_.texture;
    dc->uniforms = std::move(uniforms);
    dc->clip = state_.clip;
    dc->viewport = state_.viewport;
    dc->model = state_.models.back();
    dc->pipeline = pipe;
    dc->render_pass = state_.render_pass;
    dc->draw_mode = state_.draw_mode;
    dc->capture = state_.capture;
    dc->vertices_count = 0;
    dc->indices_count = 0;
    ++draw_calls_count_;
    state_.break_batching = false;
  }
  std::copy(vertices.begin(), vertices.end(), dc->vertices.begin() + dc->vertices_count);
  // The base is the count before this append, so the counts below must be raised only afterwards.
  offset_indices(dc->indices.data() + dc->indices_count, indices.data(), m,
                 static_cast<std::uint16_t>(dc->vertices_count));
  dc->vertices_count += n;
  dc->indices_count += m;
  dc->texture = state_.texture;
}

// An unknown name or a value of the wrong size is logged and leaves the block as it was; nothing
// is converted.
void QuadGl::write_uniform(QuadPipeline& p, std::string_view name, std::span<const std::uint8_t> value) {
  auto it = std::find_if(p.uniforms.begin(), p.uniforms.end(),
                         [&](const PipelineUniform& u) { return u.name == name; });
  if (it == p.uniforms.end()) {
    window::log_to_stderr(fmt::format("Trying to set non-existing uniform: {}", name));
    return;
  }
  std::size_t size = window::uniform_type_size(it->type);
  if (size != value.size()) {
    window::log_to_stderr(
        fmt::format("Trying to set uniform {} sized {} bytes value of {} bytes", name, size, value.size()));
    return;
  }
  std::memcpy(p.uniforms_data.data() + it->offset, value.data(), size);
}

void QuadGl::set_uniform(GlPipeline pipeline, std::string_view name, std::span<const std::uint8_t> value) {
  // Values already given to the open draw call must stay, so the next geometry has to open another
  // with a new copy.
  state_.break_batching = true;
  write_uniform(pipeline_record(pipeline), name, value);
}

// Textures are not copied into draw calls: draw reads them from the record, so the last one set
// before draw applies to all pending calls of the pipeline. The name must be among those given to
// make_pipeline.
void QuadGl::set_texture(GlPipeline pipeline, std::string_view name, window::Texture texture) {
  QuadPipeline& p = pipeline_record(pipeline);
  if (std::find(p.textures.begin(), p.textures.end(), name) == p.textures.end()) {
    std::vector<std::string> quoted;
    for (const auto& t : p.textures) quoted.push_back(fmt::format("\"{}\"", t));
    PANIC("can't find texture with name '{}', there is only this names: [{}]", name, fmt::join(quoted, ", "));
  }
  p.textures_data.insert_or_assign(std::string(name), texture);
}

void QuadGl::release_screen_resources(GraphicsContext& ctx) {
  if (screen_pass_) {
    screen_pass_->destroy(ctx);  // frees its colour texture, the screen texture
  } else if (screen_texture_) {
    screen_texture_->destroy(ctx);
  }
  // Both are dropped together, so neither can point to a texture that has been destroyed.
  screen_pass_.reset();
  screen_texture_.reset();
}

// Copies what the call's target holds so far into the screen texture, so the shader can read it
// while drawing to that same target. The default framebuffer is copied directly; a render pass has
// its colour texture drawn into a separate pass.
void QuadGl::update_screen_texture(GraphicsContext& ctx, const DrawCall& dc, std::uint32_t w,
                                   std::uint32_t h) {
  window::TextureParams params;
  params.wrap = window::TextureWrap::Clamp;
  params.filter = window::FilterMode::Linear;
  if (!dc.render_pass) {
    params.format = window::TextureFormat::RGBA8;
    // Reallocated only when size or format changes, so repeated calls on one target reuse the
    // texture.
    if (!screen_texture_ || screen_texture_->width != w || screen_texture_->height != h ||
        screen_texture_->format != params.format) {
      release_screen_resources(ctx);
      params.width = w;
      params.height = h;
      screen_texture_ = window::Texture::new_render_texture(ctx, params);
    }
    // Copy the bound framebuffer on unit 0 and put back what unit 0 held, so the texture
    // cache of the context stays true and a later draw binds its own texture again.
    gl::glActiveTexture(gl::GL_TEXTURE0);
    gl::GLint previous = 0;
    gl::glGetIntegerv(gl::GL_TEXTURE_BINDING_2D, &previous);
    gl::glBindTexture(gl::GL_TEXTURE_2D, screen_texture_->texture);
    gl::glCopyTexImage2D(gl::GL_TEXTURE_2D, 0, gl::GL_RGBA, 0, 0,
                         static_cast<gl::GLsizei>(screen_texture_->width),
                         static_cast<gl::GLsizei>(screen_texture_->height), 0);
    gl::glBindTexture(gl::GL_TEXTURE_2D, static_cast<gl::GLuint>(previous));
    return;
  }
  window::Texture target = dc.render_pass->texture(ctx);
  // A screen texture made for the default framebuffer has no pass around it, so the pass is tested
  // too.
  if (!screen_pass_ || !screen_texture_ || screen_texture_->width != target.width ||
      screen_texture_->height != target.height || screen_texture_->format != target.format) {
    release_screen_resources(ctx);
    params.format = target.format;
    params.width = target.width;
    params.height = target.height;
    screen_texture_ = window::Texture::new_render_texture(ctx, params);
    screen_pass_ = window::RenderPass::create(ctx, *screen_texture_, std::nullopt);
  }
  // The target is only sampled here, and the drawing goes to screen_pass_; reading and writing one
  // texture at once would be undefined in GL.
  snapshot_bindings_.images[0] = target;
  ctx.begin_pass(*screen_pass_,
                 window::PassAction::clear(std::array{1.0f, 0.0f, 1.0f, 1.0f}, 1.0f, std::nullopt));
  ctx.apply_pipeline(snapshot_pipeline_);
  ctx.apply_bindings(snapshot_bindings_);
  ctx.draw(0, 6, 1);
  ctx.end_render_pass();
}

// Draws the pending calls in the order they were opened, each in a pass of its own, then empties
// the list. Clip and viewport default to the whole target, whose size is the render pass texture's
// or the screen's.
void QuadGl::draw(GraphicsContext& ctx, const Mat4& projection) {
  while (bindings_.size() < draw_calls_.size()) bindings_.emplace_back();
  support::check(bindings_.size() == draw_calls_.size(),
                 "assertion failed: self.draw_calls_bindings.len() == self.draw_calls.len()");
  auto [sw, sh] = ctx.screen_size();
  const std::uint32_t W = support::saturating_cast<std::uint32_t>(sw),
                      H = support::saturating_cast<std::uint32_t>(sh);
  // The start is subtracted before narrowing to float, so precision goes to the elapsed time.
  const float t = static_cast<float>(window::performance_counter_seconds() - start_time_);
  const std::array<float, 4> time{t, std::sin(t), std::cos(t), 0.0f};

  for (std::size_t i = 0; i < draw_calls_count_; ++i) {
    DrawCall& dc = draw_calls_[i];
    BindingSlot& slot = bindings_[i];
    QuadPipeline& P = pipeline_record(dc.pipeline);
    // A slot's buffers match its record's full capacity, not the counts, so they are rebuilt only
    // when the capacity changes. A new slot has capacity 0 and always gets them.
    if (slot.vertex_capacity != dc.vertices.size() || slot.index_capacity != dc.indices.size()) {
      for (auto& b : slot.bindings.vertex_buffers) b.destroy(ctx);
      // A slot that never held buffers has no index buffer to destroy.
      if (slot.index_capacity) slot.bindings.index_buffer.destroy(ctx);
      slot.bindings.vertex_buffers = {window::Buffer::stream(ctx, window::BufferType::VertexBuffer,
                                                             dc.vertices.size() * sizeof(QuadVertex))};
      slot.bindings.index_buffer = window::Buffer::stream(ctx, window::BufferType::IndexBuffer,
                                                          dc.indices.size() * sizeof(std::uint16_t));
      slot.bindings.images = {kEmptyTexture, kEmptyTexture};
      slot.vertex_capacity = dc.vertices.size();
      slot.index_capacity = dc.indices.size();
    }
    std::uint32_t w = W, h = H;
    if (dc.render_pass) {
      window::Texture tex = dc.render_pass->texture(ctx);
      w = tex.width;
      h = tex.height;
    }
    // Has to come before the pass begins, because it may run a pass of its own, and after the
    // earlier calls, whose output it copies.
    if (P.wants_screen_texture) update_screen_texture(ctx, dc, w, h);
    if (dc.render_pass)
      ctx.begin_pass(*dc.render_pass, window::PassAction::nothing());
    else
      ctx.begin_default_pass(window::PassAction::nothing());

    // Uploads only the part in use, not the whole capacity.
    slot.bindings.vertex_buffers[0].update<QuadVertex>(
        ctx, std::span<const QuadVertex>(dc.vertices.data(), dc.vertices_count));
    slot.bindings.index_buffer.update<std::uint16_t>(
        ctx, std::span<const std::uint16_t>(dc.indices.data(), dc.indices_count));

    auto& images = slot.bindings.images;
    // Drops custom textures left by the pipeline that used this slot last. Images 0 and 1 are
    // fixed, and the rest follow in the order of the shader's meta.
    images.resize(2);
    images[0] = dc.texture;
    images[1] = screen_texture_.value_or(kEmptyTexture);
    for (const std::string& name : P.textures) {
      auto it = P.textures_data.find(name);
      // A texture that was never set still takes its place, or those after it would shift to the
      // wrong sampler.
      images.push_back(it == P.textures_data.end() ? kEmptyTexture : it->second);
    }

    ctx.apply_pipeline(P.pipeline);
    IRect vp = dc.viewport.value_or(IRect{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
    ctx.apply_viewport(vp.x, vp.y, vp.w, vp.h);
    if (dc.clip) {
      const IRect& c = *dc.clip;
      // Clips count from the top left and the scissor from the bottom left: on a target 600 high,
      // a clip at y 10 and 100 high starts at 600 - 110 = 490.
      ctx.apply_scissor_rect(c.x, static_cast<std::int32_t>(h) - (c.y + c.h), c.w, c.h);
    } else {
      ctx.apply_scissor_rect(0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    }
    ctx.apply_bindings(slot.bindings);

    if (dc.uniforms) {
      // The sizes can differ if the slot was deleted and given to another pipeline after the call
      // was opened.
      if (dc.uniforms->size() != P.uniforms_data.size())
        PANIC("{}: the uniform block of a draw call has {} bytes, the pipeline's {}", dc.pipeline.debug(),
              dc.uniforms->size(), P.uniforms_data.size());
      std::copy(dc.uniforms->begin(), dc.uniforms->end(), P.uniforms_data.begin());
    }
    // Written after the call's own block is restored, since that copy holds whatever these three
    // were when the call opened.
    write_uniform(P, "Projection", bytes_of(projection.m));
    write_uniform(P, "Model", bytes_of(dc.model.m));
    write_uniform(P, "_Time", bytes_of(time));
    ctx.apply_uniforms(P.uniforms_data);
    ctx.draw(0, static_cast<std::int32_t>(dc.indices_count), 1);
    ctx.end_render_pass();
    // Hands the same pipeline and bindings to the sink while the index count is still there; it is
    // cleared just below.
    if (dc.capture && capture_sink_)
      capture_sink_->capture(ctx, P.pipeline, slot.bindings, static_cast<std::int32_t>(dc.indices_count));
    dc.vertices_count = 0;
    dc.indices_count = 0;
  }
  // Needs the count of this draw, so it runs before the count is zeroed, and needs a slot for each
  // record, which the loop at the top ensures.
  release_unused_records(ctx, draw_calls_count_);
  draw_calls_count_ = 0;
}

void QuadGl::release_unused_records(GraphicsContext& ctx, std::size_t drawn) {
  // Records stay for later frames to reuse, but a single busy frame must not pin its
  // records (about 250 KB each, and as much again in GPU buffers) for the rest of the
  // program: those beyond the most that any of the last draws needed give their storage
  // back, and get it again, full size, when they are next opened.
  recent_draw_calls_[recent_draw_pos_] = drawn;
  // A ring of the last kDrawHistory counts; the oldest is overwritten.
  recent_draw_pos_ = (recent_draw_pos_ + 1) % kDrawHistory;
  // If the recent draws needed 3, 40 and 5 records, the first 40 keep their storage and the rest
  // give it up.
  const std::size_t keep = *std::max_element(recent_draw_calls_.begin(), recent_draw_calls_.end());
  bool released = false;
  for (std::size_t i = keep; i < draw_calls_.size(); ++i) {
    DrawCall& dc = draw_calls_[i];
    // Released records always form the tail of the list, because calls open from the front; the
    // first empty one therefore ends the work.
    if (dc.vertices.capacity() == 0 && dc.indices.capacity() == 0) break;  // released before
    released = true;
    // Swapping with an empty vector frees the memory, which clear would keep.
    std::vector<QuadVertex>().swap(dc.vertices);
    std::vector<std::uint16_t>().swap(dc.indices);
    dc.uniforms.reset();
    BindingSlot& slot = bindings_[i];
    // A record that was filled but dropped before any draw has storage and no GPU buffers.
    if (slot.vertex_capacity != 0 || slot.index_capacity != 0) {
      for (auto& b : slot.bindings.vertex_buffers) b.destroy(ctx);
      if (slot.index_capacity) slot.bindings.index_buffer.destroy(ctx);
      slot.bindings.vertex_buffers.clear();
      slot.vertex_capacity = 0;
      slot.index_capacity = 0;
    }
  }
  // The allocator keeps freed blocks of this size for reuse rather than handing them back
  // to the system; ask it to, once, after a release.
  if (released) malloc_trim(0);
}

std::size_t QuadGl::draw_call_records_with_storage() const {
  return static_cast<std::size_t>(std::count_if(
      draw_calls_.begin(), draw_calls_.end(),
      [](const DrawCall& dc) { return dc.vertices.capacity() != 0 || dc.indices.capacity() != 0; }));
}

// Drops pending geometry and puts back the clip, the white texture and a single identity matrix.
// Pipeline, viewport, render pass, depth test and draw mode stay as they were set.
void QuadGl::reset() {
  state_.clip.reset();
  state_.texture = white_texture_;
  state_.models.assign(1, Mat4::identity());
  draw_calls_count_ = 0;
}

// Clears the current target at once, depth included, rather than queueing the clear. Pending calls
// are dropped for all targets, not just this one.
void QuadGl::clear(GraphicsContext& ctx, Color c) {
  auto action = window::PassAction::clear(std::array{c.r, c.g, c.b, c.a}, 1.0f, std::nullopt);
  if (state_.render_pass)
    ctx.begin_pass(*state_.render_pass, action);
  else
    ctx.begin_default_pass(action);
  ctx.end_render_pass();
  draw_calls_count_ = 0;
}

void QuadGl::update_drawcall_capacity(GraphicsContext&, std::uint32_t max_vertices,
                                      std::uint32_t max_indices) {
  // Records and their GPU buffers are replaced when next opened and drawn: pending draw
  // calls keep their storage and are drawn intact.
  max_vertices_ = max_vertices;
  max_indices_ = max_indices;
}

// The spans point into the record's own storage, so use the view before the next append, draw or
// capacity change.
QuadGl::DrawCallView QuadGl::draw_call(std::size_t i) const {
  const DrawCall& dc = draw_calls_.at(i);
  return {std::span(dc.vertices.data(), dc.vertices_count),
          std::span(dc.indices.data(), dc.indices_count),
          dc.texture,
          dc.clip,
          dc.viewport,
          dc.pipeline,
          dc.draw_mode,
          dc.render_pass,
          dc.model};
}

}  // namespace framework
