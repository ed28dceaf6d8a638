#pragma once
// The interface of every mixer input.

#include <cstdint>
#include <memory>
#include <span>

namespace audio {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Whether the renderer stays in the mix; asked after each block it rendered.
  virtual bool alive() = 0;
  // Both add into the block, never overwrite it. Mono: one value per frame; stereo:
  // interleaved left/right pairs.
  virtual void render_mono(std::uint32_t sample_rate, std::span<float> block) = 0;
  virtual void render_stereo(std::uint32_t sample_rate, std::span<float> block) = 0;
};

using RendererBox = std::unique_ptr<Renderer>;

}  // namespace audio
