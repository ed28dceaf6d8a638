/*
 * Turns the user's config into device settings, an audio manager running on a device backend, and
 * parameters for a music track.
 */
#include "engine/audio.h"

namespace engine {

audio::DeviceSettings device_settings(const config::Config& config) {
  audio::DeviceSettings settings;
  // In Default mode without a preferred rate the field stays untouched; otherwise it gets the
  // preferred rate, or 48000.
  if (config.preferred_sample_rate || config.audio_mode != config::AudioMode::Default)
    settings.sample_rate = config.effective_sample_rate();
  settings.buffer_size = config.effective_buffer_size();
  return settings;
}

support::Result<audio::AudioManager> create_audio_manager(const config::Config& config,
                                                          std::shared_ptr<audio::Host> host) {
  return audio::AudioManager::create(
      std::make_unique<audio::DeviceBackend>(device_settings(config), std::move(host)));
}

audio::MusicParams music_params(const config::Config& config, MusicRepeat repeat, double rate, float share) {
  audio::MusicParams params;
  // Loop mixes at 0.0; the other repeat values pass -1.0.
  params.loop_mix_time = repeat == MusicRepeat::Loop ? 0.0 : -1.0;
  params.playback_rate = rate;
  params.command_buffer_size = 16;
  params.amplifier = config.volume_music * share;
  return params;
}

}  // namespace engine
