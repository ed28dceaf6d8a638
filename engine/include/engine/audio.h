#pragma once
// Opening an audio output and playing music by the player's settings. It lives here
// rather than in audio/ because the audio engine cannot see the settings record.

#include <cstdint>
#include <memory>

#include "audio/backend/device.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "engine/config.h"

namespace engine {

// The device settings the output is opened with: the preferred rate when set, else 48 kHz
// unless the mode is `default` (then the device's best); the buffer from the settings.
audio::DeviceSettings device_settings(const config::Config& config);

// An AudioManager on the default output device of `host` (PortAudio when null).
support::Result<audio::AudioManager> create_audio_manager(const config::Config& config,
                                                          std::shared_ptr<audio::Host> host = nullptr);

// Whether a piece of music starts over at its end (with no overlap) or plays once.
enum class MusicRepeat : std::uint8_t { Loop, Once };

// Music at the settings' music volume times `share`, at `rate` clip seconds per output
// second, with the usual command buffer of 16.
audio::MusicParams music_params(const config::Config& config, MusicRepeat repeat, double rate = 1.0,
                                float share = 1.0f);

}  // namespace engine
