#pragma once
// Opening an audio output from the player's settings. It lives here rather than in audio/
// because the audio engine cannot see the settings record.

#include <memory>

#include "audio/backend/device.h"
#include "audio/manager.h"
#include "engine/config.h"

namespace quil {

// The device settings the output is opened with: the preferred rate when set, else 48 kHz
// unless the mode is `default` (then the device's best); the buffer from the settings.
audio::DeviceSettings device_settings(const config::Config& config);

// An AudioManager on the default output device of `host` (PortAudio when null).
support::Result<audio::AudioManager> create_audio_manager(const config::Config& config,
                                                          std::shared_ptr<audio::Host> host = nullptr);

}  // namespace quil
