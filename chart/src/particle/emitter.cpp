/*
 * Simulates particles on the CPU and draws them as instances of one textured quad. Particles keeps
 * two parallel arrays, one laid out for upload and one with the motion state, and index i means
 * the same particle in both. Emitter wraps this simulation with the GL objects, which a headless
 * emitter lacks. Its draw sets the position, advances the simulation, uploads the instances and
 * issues a single call, so particles emitted beforehand are stepped once before they appear.
 */
#include "chart/particle/emitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/camera.h"
#include "framework/context.h"
#include "framework/rand.h"
#include "framework/shader_preprocess.h"
#include "support/saturate.h"

namespace chart::particle {

namespace {

using framework::Color;
using framework::gen_range;

// The instance transform shared by the particle vertex shaders.
constexpr std::string_view PARTICLES_GLSL = R"(
vec3 particle_corner(vec3 corner, vec4 inst_pos) {
    float r = inst_pos.z;
    vec2 turned = vec2(corner.x * cos(r) + corner.y * sin(r), -corner.x * sin(r) + corner.y * cos(r));
    return vec3(turned, corner.z) * inst_pos.w + vec3(inst_pos.xy, 0.0);
}
)";

// The instance's uv holds an offset in xy and a scale in zw, which picks one atlas cell out of the
// quad's 0 to 1 range. With local coordinates the emitter position is added here, so living
// particles follow the emitter.
constexpr std::string_view VERTEX = R"(#version 100
#include "particles.glsl"
precision mediump float;
attribute vec3 in_attr_pos;
attribute vec2 in_attr_uv;
attribute vec4 in_attr_color;
attribute vec4 in_attr_inst_pos;
attribute vec4 in_attr_inst_uv;
attribute vec4 in_attr_inst_data;
attribute vec4 in_attr_inst_color;
varying lowp vec2 texcoord;
varying lowp vec4 color;
uniform mat4 _mvp;
uniform float _local_coords;
uniform vec3 _emitter_position;
void main() {
    vec3 pos = particle_corner(in_attr_pos, in_attr_inst_pos);
    if (_local_coords != 0.0) {
        pos += _emitter_position;
    }
    gl_Position = _mvp * vec4(pos, 1.0);
    texcoord = in_attr_uv * in_attr_inst_uv.zw + in_attr_inst_uv.xy;
    color = in_attr_inst_color;
}
)";

constexpr std::string_view FRAGMENT = R"(#version 100
precision mediump float;
varying lowp vec2 texcoord;
varying lowp vec4 color;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2D(texture, texcoord) * color;
}
)";

// Passed to the shader as raw memory, so the fields must keep the order and sizes of the uniform
// list in Emitter::create: 64 + 4 + 12 = 80 bytes.
struct Uniforms {
  framework::Mat4 mvp;
  float local_coords;
  float emitter_position[3];
};
static_assert(sizeof(Uniforms) == 80);

struct QuadVertex36 {
  float pos[3];
  float uv[2];
  float color[4];
};
static_assert(sizeof(QuadVertex36) == 36);

Color mix(Color a, Color b, float u) {
  return {a.r * (1 - u) + b.r * u, a.g * (1 - u) + b.g * u, a.b * (1 - u) + b.b * u, a.a * (1 - u) + b.a * u};
}

// 1 + rate × dt, held at 0: a step longer than 1 / |rate| would otherwise turn the motion
// round instead of stopping it.
float growth(float rate, float dt) { return std::max(0.0f, 1.0f + rate * dt); }

}  // namespace

Particles::Particles(EmitterConfig c) : config(std::move(c)) {
  // Both arrays are capped at MAX_PARTICLES, as is the instance buffer, so a full set fits the
  // upload and adding a particle does not reallocate.
  gpu_.reserve(MAX_PARTICLES);
  cpu_.reserve(MAX_PARTICLES);
}

void Particles::emit_one(float x, float y) {
  // At the cap a new particle is dropped silently and the living ones stay.
  if (gpu_.size() >= MAX_PARTICLES) return;
  // World-space particles take the emitter's position once, at birth, and don't follow it later.
  // It is the position of the last draw unless it was set in between.
  if (!config.local_coords) {
    x += position.x;
    y += position.y;
  }
  // Jitter only takes away from the configured value: size 10 with jitter 0.3 gives 7 to 10. The
  // same form serves rotation, speed, spin and lifetime.
  const float size = config.size * (1 - gen_range(0, config.size_jitter));
  const float rotation = config.rotation * (1 - gen_range(0, config.rotation_jitter));
  const float speed = config.speed * (1 - gen_range(0, config.speed_jitter));
  const float angle = gen_range(-config.spread / 2, config.spread / 2);
  const float spin = config.spin * (1 - gen_range(0, config.spin_jitter));
  const float lifetime = config.lifetime * (1 - gen_range(0, config.lifetime_jitter));

  GpuParticle g;
  g.pos = {x, y, rotation, size};
  // A placeholder with zero scale; step replaces it before the particle is drawn.
  g.uv = {1, 1, 0, 0};
  g.data = {static_cast<float>(spawn_counter), 0, 0, 0};
  g.color = config.colors[0];
  ++spawn_counter;

  const float c = std::cos(angle), s = std::sin(angle);
  const framework::Vec2 d = config.direction;
  CpuParticle p;
  p.tint = config.tint;
  // Turns the direction by the random angle and scales it by the speed. Direction (0, -1) at speed
  // 2 gives (0, -2) for angle 0 and (2, 0) for a quarter turn.
  p.velocity = {speed * (d.x * c - d.y * s), speed * (d.y * c + d.x * s)};
  p.angular_velocity = spin;
  p.lived = 0;
  p.lifetime = lifetime;
  p.initial_size = size;
  p.frame = 0;
  gpu_.push_back(g);
  cpu_.push_back(p);
}

void Particles::step(float dt) {
  const EmitterConfig& cf = config;
  const float velocity_factor = growth(cf.acceleration, dt);
  // The damping is taken off once per step, whatever dt is, unlike the acceleration.
  const float spin_factor = growth(cf.spin_acceleration, dt) * (1 - cf.spin_damping);
  const std::size_t n = gpu_.size();
  for (std::size_t i = 0; i < n; ++i) {
    GpuParticle& g = gpu_[i];
    CpuParticle& p = cpu_[i];
    // Age before this step, so a new particle starts at exactly colors[0]. At 0.25 the colour is
    // halfway from the first to the second, at 0.75 halfway from the second to the third.
    const float t = p.lived / p.lifetime;
    p.velocity.x *= velocity_factor;
    p.velocity.y *= velocity_factor;
    p.angular_velocity *= spin_factor;

    Color col =
        t < 0.5f ? mix(cf.colors[0], cf.colors[1], t * 2) : mix(cf.colors[1], cf.colors[2], (t - 0.5f) * 2);
    g.color = {col.r * p.tint.r, col.g * p.tint.g, col.b * p.tint.b, col.a * p.tint.a};

    g.pos.x += p.velocity.x * dt;
    g.pos.y += p.velocity.y * dt;
    g.pos.z += p.angular_velocity * dt;
    g.pos.w = p.initial_size;
    if (p.lifetime != 0) g.data.y = p.lived / p.lifetime;
    p.lived += dt;
    // Gravity comes after the move, so it first shows in the position on the next step.
    p.velocity.x += cf.gravity.x * dt;
    p.velocity.y += cf.gravity.y * dt;

    if (cf.atlas) {
      const AtlasConfig& a = *cf.atlas;
      if (p.lifetime != 0) {
        const float span = static_cast<float>(a.end) - static_cast<float>(a.start);
        // Frames run from start towards end, with end itself reached only at full age. For start 0
        // and end 16, half the lifetime gives frame 8; in a 4 x 4 atlas that is column 0, row 2,
        // so the uv offset is (0, 0.5).
        const float f = static_cast<float>(a.start) + std::trunc(span * p.lived / p.lifetime);
        p.frame = support::saturating_cast<std::uint16_t>(f);
      }
      const float cols = a.n, rows = a.m;
      g.uv = {static_cast<float>(p.frame % a.n) / cols, static_cast<float>(p.frame / a.n) / rows, 1 / cols,
              1 / rows};
    } else {
      g.uv = {0, 0, 1, 1};
    }
  }
  // Going backwards lets the last particle fill the gap: it was already checked or is the one
  // being removed. Both arrays must be changed alike, and the order of particles is not kept.
  for (std::size_t i = n; i-- > 0;) {
    const float lived = cpu_[i].lived, lifetime = cpu_[i].lifetime;
    if (lived >= lifetime || lived > cf.lifetime) {
      gpu_[i] = gpu_.back();
      cpu_[i] = cpu_.back();
      gpu_.pop_back();
      cpu_.pop_back();
      if (lived != lifetime) --spawn_counter;
    }
  }
}

struct Emitter::Gpu {
  window::Buffer instances;
  window::Buffer vertices;
  window::Buffer indices;
  framework::Texture2D white;  // the texture of a configuration without one
  window::Pipeline pipeline;

  ~Gpu() {
    // Destroying the buffers needs the context, so an emitter that outlives it skips the calls.
    if (!framework::has_global_context()) return;
    auto& ctx = framework::get_quad_context();
    instances.destroy(ctx);
    vertices.destroy(ctx);
    indices.destroy(ctx);
    if (white.raw.texture != 0) white.destroy();
  }
};

Emitter::Emitter(Particles particles, std::unique_ptr<Gpu> gpu)
    : particles_(std::move(particles)), gpu_(std::move(gpu)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Gpu to
// delete it.
Emitter::Emitter(Emitter&&) noexcept = default;
Emitter& Emitter::operator=(Emitter&&) noexcept = default;
Emitter::~Emitter() = default;

Emitter Emitter::headless(EmitterConfig config) { return Emitter(Particles(std::move(config)), nullptr); }

support::Result<Emitter> Emitter::create(EmitterConfig config) {
  using namespace window;
  auto& ctx = framework::get_quad_context();
  auto gpu = std::make_unique<Gpu>();
  gpu->instances = Buffer::stream(ctx, BufferType::VertexBuffer, MAX_PARTICLES * sizeof(GpuParticle));
  // The corners lie at -1 and 1, so a particle's size is half its side: size 5 draws a square 10
  // wide.
  const QuadVertex36 quad[4] = {{{-1, -1, 0}, {0, 0}, {1, 1, 1, 1}},
                                {{1, -1, 0}, {1, 0}, {1, 1, 1, 1}},
                                {{1, 1, 0}, {1, 1}, {1, 1, 1, 1}},
                                {{-1, 1, 0}, {0, 1}, {1, 1, 1, 1}}};
  const std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  gpu->vertices = Buffer::immutable<QuadVertex36>(ctx, BufferType::VertexBuffer, quad);
  gpu->indices = Buffer::immutable<std::uint16_t>(ctx, BufferType::IndexBuffer, idx);
  if (!config.texture) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    gpu->white = framework::Texture2D::from_rgba8(1, 1, white);
  }

  const std::string vertex =
      framework::preprocess_shader(VERTEX, {{"particles.glsl", std::string(PARTICLES_GLSL)}});
  ShaderMeta meta;
  meta.images = {"texture"};
  meta.uniforms = {UniformDesc("_mvp", UniformType::Mat4), UniformDesc("_local_coords", UniformType::Float1),
                   UniformDesc("_emitter_position", UniformType::Float3)};
  auto shader = Shader::create(ctx, vertex, FRAGMENT, meta);
  // Returning early drops gpu, whose destructor releases the buffers made above.
  if (!shader) return std::unexpected(std::move(shader.error()).context("particle shader"));

  // The strides must match QuadVertex36 and GpuParticle; the second is four vec4 values, 64 bytes,
  // advanced once per instance.
  const BufferLayout layouts[2] = {{36, VertexStep::PerVertex, 1}, {64, VertexStep::PerInstance, 1}};
  const VertexAttribute attributes[7] = {
      {"in_attr_pos", VertexFormat::Float3, 0},       {"in_attr_uv", VertexFormat::Float2, 0},
      {"in_attr_color", VertexFormat::Float4, 0},     {"in_attr_inst_pos", VertexFormat::Float4, 1},
      {"in_attr_inst_uv", VertexFormat::Float4, 1},   {"in_attr_inst_data", VertexFormat::Float4, 1},
      {"in_attr_inst_color", VertexFormat::Float4, 1}};
  PipelineParams params;
  params.depth_test = Comparison::Always;
  params.color_write = ColorMask{true, true, true, true};
  // Both modes weight the source by its alpha. Alpha blending also fades what lies beneath by one
  // minus that alpha, while the other mode adds to it in full.
  params.color_blend =
      config.blend == BlendMode::Alpha
          ? BlendState{Equation::Add, BlendFactor::of(BlendValue::SourceAlpha),
                       BlendFactor::one_minus(BlendValue::SourceAlpha)}
          : BlendState{Equation::Add, BlendFactor::of(BlendValue::SourceAlpha), BlendFactor::one()};
  gpu->pipeline = Pipeline::with_params(ctx, layouts, attributes, *shader, params);
  return Emitter(Particles(std::move(config)), std::move(gpu));
}

void Emitter::draw(float x, float y, float dt) {
  // Sends the framework's batched drawing first, so that what was queued earlier ends up beneath
  // the particles.
  if (gpu_) framework::get_internal_gl().flush();
  particles_.position = {x, y};
  particles_.step(dt);
  if (!gpu_) return;

  auto& ctx = framework::get_quad_context();
  auto& g = framework::get_context();
  const auto& parts = particles_.gpu();
  gpu_->instances.update<GpuParticle>(ctx, std::span<const GpuParticle>(parts.data(), parts.size()));

  const auto pass = g.quad_gl.get_render_pass();
  // Draws into the render pass in use and clears nothing, keeping the picture made so far.
  ctx.begin_pass_or_default(pass, window::PassAction::nothing());
  if (auto vp = g.quad_gl.get_viewport())
    ctx.apply_viewport(vp->x, vp->y, vp->w, vp->h);
  else
    ctx.apply_viewport(0, 0, static_cast<std::int32_t>(g.screen_width),
                       static_cast<std::int32_t>(g.screen_height));
  ctx.apply_pipeline(gpu_->pipeline);
  window::Bindings bindings;
  bindings.vertex_buffers = {gpu_->vertices, gpu_->instances};
  bindings.index_buffer = gpu_->indices;
  // Without a texture the white pixel leaves the particle's colour unchanged when the shader
  // multiplies the two.
  bindings.images = {particles_.config.texture ? particles_.config.texture->texture().raw : gpu_->white.raw};
  ctx.apply_bindings(bindings);
  Uniforms u{framework::projection_matrix(), particles_.config.local_coords ? 1.0f : 0.0f, {x, y, 0}};
  ctx.apply_uniforms_from(u);
  ctx.draw(0, 6, static_cast<std::int32_t>(parts.size()));
  ctx.end_render_pass();
}

}  // namespace chart::particle
