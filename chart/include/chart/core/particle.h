#pragma once
// The hit effect of a note: an animated sprite of the pack's atlas and four small squares
// that fly out and fade.

#include "chart/core/respack.h"
#include "chart/particle/emitter.h"

namespace chart::core {

class ParticleEmitter {
 public:
  // scale: the note scale of the settings. The GL layer's refusal of the particle shaders
  // is the error.
  static support::Result<ParticleEmitter> create(const ResourcePack& pack, float scale, bool hide);
  // The simulations alone, without GPU objects.
  static ParticleEmitter headless(const ResourcePack& pack, float scale, bool hide);

  // One hit effect at (x, y) of the current camera, turned by `rotation` radians.
  void emit_at(float x, float y, float rotation, framework::Color color);
  // Both emitters at (0, 0): squares over sprites.
  void draw(float dt);

  particle::Emitter fx_emitter;
  particle::Emitter square_emitter;
  float fx_scale = 1.0f;
  bool hide_particles = false;

  // The two configurations the pack and scale give.
  static particle::EmitterConfig fx_config(const ResourcePack& pack, float scale);
  static particle::EmitterConfig square_config(const ResourcePack& pack, float scale);

 private:
  ParticleEmitter(particle::Emitter fx, particle::Emitter square, float fx_scale, bool hide)
      : fx_emitter(std::move(fx)),
        square_emitter(std::move(square)),
        fx_scale(fx_scale),
        hide_particles(hide) {}
};

}  // namespace chart::core
