/*
 * Joins an output backend to the sounds made for it. The receiving end of a bounded queue goes to
 * the backend before it starts, and the manager keeps the sending end. Creating a sound builds a
 * renderer and its handle, sends the renderer down that queue and returns the handle. A backend
 * that reports itself broken is started again only when recover_if_needed is called.
 */
#include "audio/manager.h"

#include <cmath>

namespace audio {

support::Result<AudioManager> AudioManager::create(std::unique_ptr<Backend> backend) {
  auto [sender, receiver] = bounded_queue<RendererBox>(kMixerQueueCapacity);
  auto latency = std::make_shared<std::atomic<float>>(0.0f);
  TRY(backend->setup(MixerSetup{std::move(receiver), LatencyRecorder(latency)}));
  TRY(backend->start());
  return AudioManager(std::move(sender), std::move(backend), std::move(latency));
}

support::Result<Music> AudioManager::create_music(AudioClip clip, MusicParams params) {
  if (!std::isfinite(params.loop_mix_time))
    return support::fail("loop mix time is not finite", support::ErrorKind::InvalidInput);
  if (!std::isfinite(params.amplifier))
    return support::fail("amplifier is not finite", support::ErrorKind::InvalidInput);
  // Seeking divides by this rate, and a negative one would step backwards from the clip's start.
  if (!std::isfinite(params.playback_rate) || params.playback_rate <= 0.0)
    return support::fail("playback rate must be a positive number", support::ErrorKind::InvalidInput);
  auto [renderer, music] = new_music_renderer(std::move(clip), params);
  TRY(queue_.send(std::move(renderer), "add renderer"));
  return std::move(music);
}

support::Result<Sfx> AudioManager::create_sfx(AudioClip clip, std::optional<std::size_t> capacity) {
  auto [renderer, sfx] = new_sfx_renderer(std::move(clip), capacity);
  TRY(queue_.send(std::move(renderer), "add renderer"));
  return std::move(sfx);
}

support::Result<void> AudioManager::recover_if_needed() {
  if (backend_->consume_broken()) return backend_->start();
  return {};
}

}  // namespace audio
