/*
 * Emits and draws a hit as one textured fx particle plus four small squares, each kind with its
 * own emitter. Both configs are derived from the resource pack and a scale when the object is
 * made, while rotation and tint are written into them at each hit, just before emitting.
 */
#include "chart/core/particle.h"

namespace chart::core {

namespace {
constexpr std::array<framework::Color, 3> FADE{framework::Color{1, 1, 1, 1}, framework::Color{1, 1, 1, 0.7f},
                                               framework::Color{1, 1, 1, 0}};
}  // namespace

particle::EmitterConfig ParticleEmitter::fx_config(const ResourcePack& pack, float scale) {
  particle::EmitterConfig c;
  c.lifetime = pack.info.hit_fx_duration;
  c.direction = {0, -1};
  c.size = scale * pack.info.hit_fx_scale / 5.0f;
  c.colors = FADE;
  c.texture = pack.hit_fx;
  // The grid is at most 10240 frames (the pack's check), so 16 bits hold both sides.
  const auto n = static_cast<std::uint16_t>(pack.info.hit_fx[0]);
  const auto m = static_cast<std::uint16_t>(pack.info.hit_fx[1]);
  // The frame count is the product of both sides, so a 5 by 6 grid gives 30.
  c.atlas = particle::AtlasConfig{n, m, 0, static_cast<std::uint16_t>(n * m)};
  return c;
}

particle::EmitterConfig ParticleEmitter::square_config(const ResourcePack& pack, float scale) {
  particle::EmitterConfig c;
  c.lifetime = pack.info.hit_fx_duration;
  c.direction = {0, -1};
  c.spread = 6.2831855f;
  c.speed = 2.5f * scale;
  c.speed_jitter = 0.1f;
  c.acceleration = -6.0f;
  // For the same pack and scale this base size is 5/44 of the fx particle's, about a ninth.
  c.size = scale * pack.info.hit_fx_scale / 44.0f;
  c.size_jitter = 0.3f;
  c.colors = FADE;
  return c;
}

// TRY returns the first error to the caller, so a ParticleEmitter exists only once both emitters
// do.
support::Result<ParticleEmitter> ParticleEmitter::create(const ResourcePack& pack, float scale, bool hide) {
  auto fx = TRY(particle::Emitter::create(fx_config(pack, scale)));
  auto square = TRY(particle::Emitter::create(square_config(pack, scale)));
  return ParticleEmitter(std::move(fx), std::move(square), pack.info.hit_fx_scale, hide);
}

// Uses the same two configs as create, but has no error to report.
ParticleEmitter ParticleEmitter::headless(const ResourcePack& pack, float scale, bool hide) {
  return ParticleEmitter(particle::Emitter::headless(fx_config(pack, scale)),
                         particle::Emitter::headless(square_config(pack, scale)), pack.info.hit_fx_scale,
                         hide);
}

void ParticleEmitter::emit_at(float x, float y, float rotation, framework::Color color) {
  fx_emitter.config().rotation = rotation;
  fx_emitter.config().tint = color;
  fx_emitter.emit_one(x, y);
  ++fx_emitter.particles().spawn_counter;
  // The flag drops the squares alone; the fx particle is already out by now.
  if (hide_particles) return;
  square_emitter.config().tint = color;
  for (int i = 0; i < 4; ++i) {
    square_emitter.emit_one(x, y);
    ++square_emitter.particles().spawn_counter;
  }
}

// The squares come second, so they are drawn after the fx.
void ParticleEmitter::draw(float dt) {
  fx_emitter.draw(0, 0, dt);
  square_emitter.draw(0, 0, dt);
}

}  // namespace chart::core
