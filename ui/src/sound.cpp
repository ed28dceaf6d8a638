/*
 * Plays interface sounds through an audio manager that each thread creates on first use. ui_audio
 * builds it from the installed factory or the default device, and a dummy back end steps in when
 * that fails. Sounds live in fixed slots for the clicks and in a growing list addressed by handle.
 * Managers and sounds are thread-local, so a slot filled on one thread stays empty on another,
 * while the factory and the volume are shared.
 */
#include "ui/sound.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "audio/backend/device.h"
#include "audio/backend/dummy.h"
#include "log/log.h"
#include "ui/l10n.h"

namespace ui {

namespace {

std::mutex factory_lock;
BackendFactory slot_factory;

// Returns a copy, so the factory runs after the lock is released and may itself take it.
BackendFactory current_factory() {
  std::lock_guard guard(factory_lock);
  return slot_factory;
}

thread_local std::optional<SafeAudio<audio::AudioManager>> audio_slot;
thread_local std::array<std::optional<audio::Sfx>, 3> sound_slots;
std::atomic<float> sound_volume{1.0f};

void play(UiSound which) {
  // Called for its effect: the first play on a thread creates the manager even if the slot is
  // empty.
  ui_audio();
  auto& slot = sound_slots[static_cast<std::size_t>(which)];
  if (!slot) return;
  // A refused play (the ring is full) only loses this click.
  static_cast<void>(slot->play(audio::PlaySfxParams{ui_sound_volume()}));
}

}  // namespace

std::unique_ptr<audio::Backend> default_device_backend() {
  return std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{});
}

audio::AudioManager create_ui_audio_manager(const BackendFactory& device) {
  auto backend = device ? device() : default_device_backend();
  auto manager = backend ? audio::AudioManager::create(std::move(backend))
                         : support::Result<audio::AudioManager>(support::fail("no audio back end"));
  if (manager) return std::move(*manager);
  // No dialog: without a sound device the menus run silent, and a play, which needs one,
  // says so itself.
  support::Error error = std::move(manager.error());
  error.context(module_l10n().format("audio-backend-init-failed").str());
  QUIL_WARN("quil::ui", "{}", error.display());
  auto silent = audio::AudioManager::create(std::make_unique<audio::DummyBackend>());
  if (!silent) support::panic("Failed to create dummy audio backend, this should not happen");
  return std::move(*silent);
}

// Threads that already have a manager keep it; only later creations use the new factory.
void set_ui_audio_backend_factory(BackendFactory factory) {
  std::lock_guard guard(factory_lock);
  slot_factory = std::move(factory);
}

SafeAudio<audio::AudioManager>& ui_audio() {
  if (!audio_slot) audio_slot.emplace(create_ui_audio_manager(current_factory()));
  return *audio_slot;
}

std::optional<float> ui_audio_latency() {
  if (!audio_slot || !audio_slot->has_value()) return std::nullopt;
  return audio_slot->get().estimate_latency();
}

// The slot itself stays engaged, so ui_audio does not build a new manager afterwards;
// reset_ui_audio_for_tests empties the slot and allows one.
void release_ui_audio() {
  // Dropped in the open: the output stops here rather than at thread exit.
  if (audio_slot) audio_slot->take().reset();
}

void reset_ui_audio_for_tests() { audio_slot.reset(); }

void set_ui_sound(UiSound slot, std::optional<audio::Sfx> sound) {
  sound_slots[static_cast<std::size_t>(slot)] = std::move(sound);
}

void set_ui_sound_volume(float volume) { sound_volume.store(volume, std::memory_order_relaxed); }
float ui_sound_volume() { return sound_volume.load(std::memory_order_relaxed); }

void play_button_sound() { play(UiSound::Button); }
void play_switch_sound() { play(UiSound::Switch); }
void play_button_large_sound() { play(UiSound::ButtonLarge); }

namespace {

struct LoadedSound {
  audio::Sfx sfx;
  float volume = 1.0f;
};
// Handle h is entry h - 1; 0 is no sound.
thread_local std::vector<LoadedSound> loaded_sounds;

// The pointer is good only until the next load, which may move the entries.
LoadedSound* find(const framework::Sound& sound) {
  if (sound.handle == 0 || sound.handle > loaded_sounds.size()) return nullptr;
  return &loaded_sounds[sound.handle - 1];
}

}  // namespace

support::Result<framework::Sound> UiSoundBackend::load(audio::AudioClip clip) {
  auto sfx = ui_audio().get_mut().create_sfx(std::move(clip));
  if (!sfx) return std::unexpected(std::move(sfx).error());
  loaded_sounds.push_back(LoadedSound{std::move(*sfx), 1.0f});
  return framework::Sound{loaded_sounds.size()};
}

void UiSoundBackend::forget_sounds_for_tests() { loaded_sounds.clear(); }

void UiSoundBackend::play(const framework::Sound& sound, framework::PlaySoundParams params) {
  LoadedSound* entry = find(sound);
  if (!entry) return;
  // As a click: a full ring only loses this play.
  static_cast<void>(entry->sfx.play(audio::PlaySfxParams{ui_sound_volume() * entry->volume * params.volume}));
}

void UiSoundBackend::stop(const framework::Sound&) {}

// Heard from the next play on, as play multiplies the volumes when it starts: 0.5 for the
// interface, 0.5 here and 0.8 in params give 0.2.
void UiSoundBackend::set_volume(const framework::Sound& sound, float volume) {
  if (LoadedSound* entry = find(sound)) entry->volume = volume;
}

}  // namespace ui
