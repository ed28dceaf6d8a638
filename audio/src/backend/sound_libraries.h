#pragma once
// What the sound libraries beneath PortAudio need around it: their own messages, which they
// would print straight to standard error, routed into the log; and a look at ALSA's
// configuration before PortAudio walks it, since some set-ups make it abort the process.

#include <cstdint>
#include <string>

namespace audio {

// ALSA's error messages and JACK's error and info messages become DEBUG lines of the log
// (targets "audio::alsa" and "audio::jack"). Before the first call into PortAudio.
void route_sound_library_messages();

struct AlsaSetup {
  enum class Kind : std::uint8_t {
    Usable,      // PortAudio may enumerate it
    NoOutput,    // no sound card and no default PCM: nothing could play
    Unreadable,  // the configuration does not load
  };
  Kind kind = Kind::Usable;
  // Why, for the two refusals.
  std::string detail;
};

// With no sound card and no default PCM in ALSA's configuration (an ALSA_CONFIG_PATH that
// names a missing or empty file, or one without "pcm.default"), PortAudio's device list
// comes out empty and it stops the process on an assertion. Such a set-up, and one whose
// configuration does not load, is refused here so that PortAudio is never started on it.
AlsaSetup inspect_alsa();

}  // namespace audio
