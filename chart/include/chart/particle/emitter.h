#pragma once
// GPU-instanced particle emitters. The simulation (`Particles`) is plain CPU code; the
// `Emitter` adds the GPU half (instance buffer, quad, pipeline) that draws it with one
// instanced call per frame.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ext/shared_texture.h"
#include "framework/color.h"
#include "framework/math.h"
#include "support/error.h"
#include "window/graphics/context.h"

namespace chart::particle {

inline constexpr std::size_t MAX_PARTICLES = 12000;

enum class BlendMode : std::uint8_t { Alpha, Additive };

// A frame grid over the texture: n columns, m rows, frames [start, end).
struct AtlasConfig {
  std::uint16_t n = 1;
  std::uint16_t m = 1;
  std::uint16_t start = 0;
  std::uint16_t end = 1;
};

struct EmitterConfig {
  float lifetime = 1.0f;
  float lifetime_jitter = 0.0f;
  framework::Vec2 direction{0, -1};
  float spread = 0.0f;
  float speed = 0.0f;
  float speed_jitter = 0.0f;
  float acceleration = 0.0f;
  float rotation = 0.0f;
  float rotation_jitter = 0.0f;
  float spin = 0.0f;
  float spin_jitter = 0.0f;
  float spin_acceleration = 0.0f;
  float spin_damping = 0.0f;
  float size = 1.0f;
  float size_jitter = 0.0f;
  framework::Vec2 gravity{0, 0};
  framework::Color tint = framework::WHITE;
  std::array<framework::Color, 3> colors{framework::WHITE, framework::WHITE, framework::WHITE};
  std::optional<engine::SharedTexture> texture;
  std::optional<AtlasConfig> atlas;
  bool local_coords = false;
  BlendMode blend = BlendMode::Alpha;
};

// The per-instance record the vertex shader reads.
struct GpuParticle {
  framework::Vec4 pos;   // x, y, rotation, size
  framework::Vec4 uv;    // x, y, width, height
  framework::Vec4 data;  // spawn index, life fraction, 0, 0
  framework::Color color;
};
static_assert(sizeof(GpuParticle) == 64);

struct CpuParticle {
  framework::Color tint;
  framework::Vec2 velocity;
  float angular_velocity = 0;
  float lived = 0;
  float lifetime = 0;
  float initial_size = 0;
  std::uint16_t frame = 0;
};
static_assert(sizeof(CpuParticle) == 44);

// The simulation: parallel GPU and CPU records, reserved once at MAX_PARTICLES.
class Particles {
 public:
  explicit Particles(EmitterConfig config);

  EmitterConfig config;

  // A new particle at (x, y); dropped when MAX_PARTICLES are alive.
  void emit_one(float x, float y);
  // Ages every particle by dt and removes those whose life has run out (the last one
  // moves into the gap).
  void step(float dt);

  std::vector<GpuParticle>& gpu() { return gpu_; }
  const std::vector<GpuParticle>& gpu() const { return gpu_; }
  const std::vector<CpuParticle>& cpu() const { return cpu_; }
  std::size_t size() const { return gpu_.size(); }
  framework::Vec2 position{0, 0};
  std::uint64_t spawn_counter = 0;

 private:
  std::vector<GpuParticle> gpu_;
  std::vector<CpuParticle> cpu_;
};

class Emitter {
 public:
  // With the GPU half; an error when the GL layer refuses the shaders. Window thread only.
  static support::Result<Emitter> create(EmitterConfig config);
  // The simulation alone: draw steps it and issues no GL call. For tests and headless use.
  static Emitter headless(EmitterConfig config);

  Emitter(Emitter&&) noexcept;
  Emitter& operator=(Emitter&&) noexcept;
  ~Emitter();

  EmitterConfig& config() { return particles_.config; }
  const EmitterConfig& config() const { return particles_.config; }
  Particles& particles() { return particles_; }
  const Particles& particles() const { return particles_; }

  void emit_one(float x, float y) { particles_.emit_one(x, y); }
  // Flushes the batcher, steps the simulation at position (x, y) and draws every particle
  // with one instanced call into the current camera's target.
  void draw(float x, float y, float dt);

 private:
  struct Gpu;
  Emitter(Particles particles, std::unique_ptr<Gpu> gpu);
  Particles particles_;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace chart::particle
