#pragma once
// PortAudio as the device-output layer.

#include <memory>
#include <string>
#include <vector>

#include "audio/backend/host.h"

namespace audio {

// The process-wide PortAudio host: its default output device is ALSA's "default" PCM when
// there is one, so that several outputs mix. PortAudio is initialised once and never
// re-initialised while streams run.
std::shared_ptr<Host> portaudio_host();

// The output devices of PortAudio's default host API, in its order; built once per
// process, empty when PortAudio cannot enumerate them.
const std::vector<std::string>& output_device_names();

}  // namespace audio
