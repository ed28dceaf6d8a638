/*
 * Sends the messages of ALSA and JACK to the log and checks whether ALSA offers any output. The
 * handlers are installed once per process, however often routing is requested.
 */
#include "backend/sound_libraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "log/log.h"

namespace audio {

namespace {

// ALSA's handler signature; the message is its printf format and arguments.
void alsa_message(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Cuts a longer message to 1023 characters and always terminates it.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (err != 0) {
    QUIL_DEBUG("audio::alsa", "{}:{}:({}) {}: {}", file ? file : "?", line, function ? function : "?", text,
               snd_strerror(err));
  } else {
    QUIL_DEBUG("audio::alsa", "{}:{}:({}) {}", file ? file : "?", line, function ? function : "?", text);
  }
}

void jack_message(const char* text) { QUIL_DEBUG("audio::jack", "{}", text ? text : ""); }

}  // namespace

void route_sound_library_messages() {
  static std::once_flag once;
  std::call_once(once, [] {
    snd_lib_error_set_handler(&alsa_message);
    jack_set_error_function(&jack_message);
    jack_set_info_function(&jack_message);
  });
}

AlsaSetup inspect_alsa() {
  // Only negative values are failures; a positive one means the configuration was reloaded.
  if (const int loaded = snd_config_update(); loaded < 0)
    return {AlsaSetup::Kind::Unreadable, snd_strerror(loaded)};
  int card = -1;
  // Starting from -1 asks for the first card; card stays -1 when there is none.
  const bool has_card = snd_card_next(&card) == 0 && card >= 0;
  snd_config_t* node = nullptr;
  // A default PCM can lead to a sound server without a local card, so either one is enough.
  const bool has_default = snd_config != nullptr && snd_config_search(snd_config, "pcm.default", &node) >= 0;
  if (!has_card && !has_default) return {AlsaSetup::Kind::NoOutput, "no sound card and no default PCM"};
  return {};
}

}  // namespace audio
