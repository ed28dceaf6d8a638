#pragma once
// The state of one output's audio callback: the renderers it mixes and its latency
// estimate, and the Backend interface that owns it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/queue.h"
#include "audio/renderer.h"
#include "support/error.h"

namespace audio {

inline constexpr std::size_t kMixerQueueCapacity = 16;

// The mean distance between callback and playback of the last 64 callbacks, published to
// the manager's latency cell.
class LatencyRecorder {
 public:
  explicit LatencyRecorder(std::shared_ptr<std::atomic<float>> latency) : latency_(std::move(latency)) {}
  void push(float seconds);

 private:
  std::shared_ptr<std::atomic<float>> latency_;
  std::array<float, 64> ring_{};
  std::size_t position_ = 0;
  float total_ = 0.0f;
  bool filled_ = false;
};

struct MixerSetup {
  QueueReceiver<RendererBox> queue;
  LatencyRecorder recorder;
};

class Mixer {
 public:
  explicit Mixer(MixerSetup setup);

  // Mixes every renderer into `block` of `channels`-wide frames. Renderers waiting on the
  // queue join first; those whose `alive` answers false after rendering leave. Devices
  // wider than stereo get the stereo mix on channels 0 and 1, rendered into `spare`.
  void render(std::span<float> block, unsigned channels, std::vector<float>& spare);

  std::size_t renderer_count() const noexcept { return renderers_.size(); }

  // 0 until a stream has been started, then the running stream's rate.
  std::uint32_t sample_rate = 0;
  LatencyRecorder recorder;

 private:
  void run(std::span<float> block, bool stereo);

  QueueReceiver<RendererBox> queue_;
  std::vector<RendererBox> renderers_;
};

// A mixer and the lock that the output thread holds for a whole block. std::mutex is not
// poisoned by a failing holder.
struct SharedMixer {
  explicit SharedMixer(MixerSetup setup) : mixer(std::move(setup)) {}
  std::mutex lock;
  Mixer mixer;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Takes over the mixer's inputs.
  virtual support::Result<void> setup(MixerSetup setup) = 0;
  // Opens (or reopens) the output stream and begins playback.
  virtual support::Result<void> start() = 0;
  // Whether the stream failed since the last call; clears the mark.
  virtual bool consume_broken() = 0;
};

}  // namespace audio
