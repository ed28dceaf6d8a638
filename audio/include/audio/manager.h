#pragma once
// One audio output: the mixer queue into its back end and the latency estimate.

#include <atomic>
#include <memory>
#include <optional>

#include "audio/clip.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "audio/sfx.h"
#include "support/error.h"

namespace audio {

class AudioManager {
 public:
  // Sets the back end up with the mixer's inputs and starts it; either error is returned.
  static support::Result<AudioManager> create(std::unique_ptr<Backend> backend);

  AudioManager(AudioManager&&) noexcept = default;
  AudioManager& operator=(AudioManager&&) noexcept = default;

  // Refuses non-finite loop_mix_time and amplifier, and a playback_rate that is not finite
  // and positive.
  support::Result<Music> create_music(AudioClip clip, MusicParams params);
  // capacity: play requests the ring holds, 64 when absent.
  support::Result<Sfx> create_sfx(AudioClip clip, std::optional<std::size_t> capacity = std::nullopt);

  // Seconds; the mean of the last callbacks' distance between callback and playback.
  float estimate_latency() const noexcept { return latency_->load(std::memory_order_relaxed); }
  // Restarts the output when the back end reports it broken.
  support::Result<void> recover_if_needed();

 private:
  AudioManager(QueueSender<RendererBox> queue, std::unique_ptr<Backend> backend,
               std::shared_ptr<std::atomic<float>> latency)
      : backend_(std::move(backend)), queue_(std::move(queue)), latency_(std::move(latency)) {}

  // Declared first, dropped last: the queue closes, then the stream stops.
  std::unique_ptr<Backend> backend_;
  QueueSender<RendererBox> queue_;
  std::shared_ptr<std::atomic<float>> latency_;
};

}  // namespace audio
