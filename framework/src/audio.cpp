/*
 * Routes playback requests for stored sounds to a replaceable backend, both held in the global
 * context. Sounds are registered under increasing ids, and play, stop and volume calls resolve the
 * id first, so an unknown id panics before the backend is touched.
 */
#include "framework/audio.h"

#include "framework/context.h"
#include "support/panic.h"

namespace framework {

namespace {

const Sound& find_sound(SoundId id) {
  const auto& sounds = get_context().sounds;
  auto it = sounds.find(id);
  if (it == sounds.end()) support::panic("no entry found for key");
  return it->second;
}

}  // namespace

void set_sound_backend(std::unique_ptr<SoundBackend> backend) {
  // A null argument installs the null backend, so the pointer stays non-null and the playback
  // functions can dereference it unchecked.
  get_context().sound_backend = backend ? std::move(backend) : std::make_unique<NullSoundBackend>();
}

SoundId add_sound(Sound sound) {
  GlobalContext& g = get_context();
  const SoundId id = g.next_sound_id++;
  g.sounds.emplace(id, sound);
  return id;
}

void play_sound(SoundId id, PlaySoundParams params) {
  const Sound& sound = find_sound(id);
  get_context().sound_backend->play(sound, params);
}

void play_sound_once(SoundId id) { play_sound(id, PlaySoundParams{}); }

void stop_sound(SoundId id) {
  const Sound& sound = find_sound(id);
  get_context().sound_backend->stop(sound);
}

void set_sound_volume(SoundId id, float volume) {
  const Sound& sound = find_sound(id);
  get_context().sound_backend->set_volume(sound, volume);
}

}  // namespace framework
