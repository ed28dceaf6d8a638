/*
 * Sums the live renderers into an output block, and separately keeps a running mean of the latest
 * latencies. Each render call takes new renderers from the queue first, so they sound in that same
 * block. Renderers add to what is there, hence the block is cleared before them.
 */
#include "audio/mixer.h"

#include <algorithm>

namespace audio {

void LatencyRecorder::push(float seconds) {
  total_ = total_ + seconds - ring_[position_];
  ring_[position_] = seconds;
  if (++position_ == ring_.size()) {
    filled_ = true;
    position_ = 0;
  }
  // Until the ring has wrapped, only position_ slots count: after three pushes into a longer ring
  // the sum is divided by 3.
  const float mean =
      filled_ ? total_ / static_cast<float>(ring_.size()) : total_ / static_cast<float>(position_);
  latency_->store(mean, std::memory_order_relaxed);
}

Mixer::Mixer(MixerSetup setup) : recorder(std::move(setup.recorder)), queue_(std::move(setup.queue)) {
  renderers_.reserve(64);
}

void Mixer::run(std::span<float> block, bool stereo) {
  std::fill(block.begin(), block.end(), 0.0f);
  for (auto& r : renderers_) {
    if (stereo) {
      r->render_stereo(sample_rate, block);
    } else {
      r->render_mono(sample_rate, block);
    }
    if (!r->alive()) r.reset();
  }
  // Compacted in place, keeping the order of those that stay.
  std::erase_if(renderers_, [](const RendererBox& r) { return r == nullptr; });
}

void Mixer::render(std::span<float> block, unsigned channels, std::vector<float>& spare) {
  while (auto r = queue_.try_recv()) renderers_.push_back(std::move(*r));
  if (channels == 2) {
    run(block, true);
  } else if (channels == 1) {
    run(block, false);
  } else {
    const std::size_t frames = block.size() / channels;
    // Renderers know only mono and stereo. With 6 channels, a block of 12 floats is 2 frames,
    // mixed here as 4 floats.
    spare.assign(2 * frames, 0.0f);
    run(std::span<float>(spare), true);
    for (std::size_t i = 0; i < frames; ++i) {
      float* frame = block.data() + i * channels;
      frame[0] = spare[2 * i];
      frame[1] = spare[2 * i + 1];
      std::fill(frame + 2, frame + channels, 0.0f);
    }
  }
}

}  // namespace audio
