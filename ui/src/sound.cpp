#include "ui/sound.h"

#include <array>
#include <mutex>

#include "audio/backend/device.h"
#include "audio/backend/dummy.h"
#include "ui/message.h"
#include "ui/l10n.h"

namespace quil::ui {

namespace {

std::mutex factory_lock;
BackendFactory slot_factory;

BackendFactory current_factory() {
  std::lock_guard guard(factory_lock);
  return slot_factory;
}

thread_local std::optional<SafeAudio<audio::AudioManager>> audio_slot;
thread_local std::array<std::optional<audio::Sfx>, 3> sound_slots;

void play(UiSound which) {
  ui_audio();
  auto& slot = sound_slots[static_cast<std::size_t>(which)];
  if (!slot) return;
  // A refused play (the ring is full) only loses this click.
  static_cast<void>(slot->play(audio::PlaySfxParams{}));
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
  support::Error error = std::move(manager.error());
  error.context(module_l10n().format("audio-backend-init-failed").str());
  scene::show_error(error);
  auto silent = audio::AudioManager::create(std::make_unique<audio::DummyBackend>());
  if (!silent) support::panic("Failed to create dummy audio backend, this should not happen");
  return std::move(*silent);
}

void set_ui_audio_backend_factory(BackendFactory factory) {
  std::lock_guard guard(factory_lock);
  slot_factory = std::move(factory);
}

SafeAudio<audio::AudioManager>& ui_audio() {
  if (!audio_slot) audio_slot.emplace(create_ui_audio_manager(current_factory()));
  return *audio_slot;
}

void release_ui_audio() {
  // Dropped in the open: the output stops here rather than at thread exit.
  if (audio_slot) audio_slot->take().reset();
}

void reset_ui_audio_for_tests() { audio_slot.reset(); }

void set_ui_sound(UiSound slot, std::optional<audio::Sfx> sound) {
  sound_slots[static_cast<std::size_t>(slot)] = std::move(sound);
}

void play_button_sound() { play(UiSound::Button); }
void play_switch_sound() { play(UiSound::Switch); }
void play_button_large_sound() { play(UiSound::ButtonLarge); }

}  // namespace quil::ui
