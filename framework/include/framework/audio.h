#pragma once
// The framework's sound table and its four operations. Playing is left to a back end: the
// null back end plays nothing, and the game's audio engine plugs in as another one. Every
// operation names a sound by its id in the table; an id that is not there is a programming
// error and stops the program.

#include <cstdint>
#include <memory>

namespace framework {

using SoundId = std::uint64_t;

// One entry of the sound table: the back end's own handle of a sound it has loaded.
struct Sound {
  std::uint64_t handle = 0;
};

struct PlaySoundParams {
  bool looped = false;
  float volume = 1.0f;
};

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  virtual void play(const Sound& sound, PlaySoundParams params) = 0;
  virtual void stop(const Sound& sound) = 0;
  virtual void set_volume(const Sound& sound, float volume) = 0;
};

// Plays nothing; the back end of the global context until another one is set.
class NullSoundBackend final : public SoundBackend {
 public:
  void play(const Sound&, PlaySoundParams) override {}
  void stop(const Sound&) override {}
  void set_volume(const Sound&, float) override {}
};

// Replaces the global context's back end; the table keeps its entries.
void set_sound_backend(std::unique_ptr<SoundBackend> backend);
// Puts a sound the back end has loaded into the table, under a new id.
SoundId add_sound(Sound sound);

void play_sound(SoundId id, PlaySoundParams params);
// Plays the sound once at full volume.
void play_sound_once(SoundId id);
void stop_sound(SoundId id);
void set_sound_volume(SoundId id, float volume);

}  // namespace framework
