#pragma once
// Interface sounds. Each thread keeps one audio manager for clicks and three sound slots
// (button, switch, large button) that the application fills at start-up, so any widget
// can play a click without holding audio objects of its own. Window thread in practice.
//
// When the output device cannot be opened, the manager runs on the null back end after
// one warning in the log (no dialog: the menus simply run silent), and its users carry on
// as usual. A play opens its own output and says there that no device is found.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "audio/manager.h"
#include "audio/mixer.h"
#include "audio/sfx.h"
#include "framework/audio.h"
#include "support/panic.h"

namespace ui {

// Holds a value until it is released; the value's destruction is silenced: whatever it
// raises is caught and discarded, and the panic hook is swapped for one that does nothing
// while it runs, so a failing audio teardown at thread exit leaves no crash report.
template <class T>
class SafeAudio {
 public:
  explicit SafeAudio(T value) : value_(std::make_unique<T>(std::move(value))) {}
  ~SafeAudio() { drop(); }
  SafeAudio(const SafeAudio&) = delete;
  SafeAudio& operator=(const SafeAudio&) = delete;
  SafeAudio(SafeAudio&& other) noexcept = default;
  SafeAudio& operator=(SafeAudio&& other) noexcept {
    if (this != &other) {
      drop();
      value_ = std::move(other.value_);
    }
    return *this;
  }

  bool has_value() const noexcept { return value_ != nullptr; }
  const T& get() const {
    support::check(value_ != nullptr, "SafeAudio is already dropped");
    return *value_;
  }
  T& get_mut() {
    support::check(value_ != nullptr, "SafeAudio is already dropped");
    return *value_;
  }
  // The value taken out, for a caller that drops it in the open; empty afterwards.
  std::unique_ptr<T> take() noexcept { return std::move(value_); }

 private:
  void drop() noexcept {
    std::unique_ptr<T> value = std::move(value_);
    if (!value) return;
    support::PanicHook saved = support::take_panic_hook();
    support::set_panic_hook([](const support::PanicInfo&) {});
    try {
      // A plain delete, not unique_ptr::reset: reset is noexcept, so a destructor that
      // throws would end the process instead of being caught here.
      delete value.release();
    } catch (...) {
    }
    support::set_panic_hook(std::move(saved));
  }

  std::unique_ptr<T> value_;
};

// Makes the back end the UI audio manager tries first.
using BackendFactory = std::function<std::unique_ptr<audio::Backend>()>;

// The default device with no rate or buffer size asked for.
std::unique_ptr<audio::Backend> default_device_backend();

// An audio manager on `device` (the default device when empty). Never fails: when the
// device does not open, one WARN line (target "ui") gives the catalog text
// "audio-backend-init-failed" with the device's error, and the manager runs on the null
// back end, which plays nothing. A null back end that does not start either is a fatal
// internal state.
audio::AudioManager create_ui_audio_manager(const BackendFactory& device = {});

// The back end the UI audio slot of a thread is made with on its first use. The default
// device unless another is installed; tests install one that never opens a device.
void set_ui_audio_backend_factory(BackendFactory factory);

// The calling thread's UI audio, made on first use. Empty after `release_ui_audio`.
SafeAudio<audio::AudioManager>& ui_audio();

// The latency estimate of the calling thread's UI audio manager in seconds; none when the
// thread has made none (or released it). Makes none.
std::optional<float> ui_audio_latency();

// Drops the calling thread's UI audio manager now, stopping its output; a second call
// does nothing. The program calls it once its window loop has ended.
void release_ui_audio();

// Forgets the calling thread's UI audio altogether, so its next use makes a new manager
// (after `release_ui_audio` the slot stays empty for good). For tests.
void reset_ui_audio_for_tests();

enum class UiSound : std::uint8_t { Button, Switch, ButtonLarge };

// Stores a sound in its slot of the calling thread, replacing what was there.
void set_ui_sound(UiSound slot, std::optional<audio::Sfx> sound);

// The interface's sound volume, process-wide (the settings' volumeSfx): every UI sound is
// played with it as its amplifier. 1 until set.
void set_ui_sound_volume(float volume);
float ui_sound_volume();

// Each queues one play of its slot's sound at the interface's volume. An empty slot plays
// nothing; a refused play (a full ring) is dropped, the click simply not heard. The
// thread's UI audio is made first if it is not yet, so the first click of a thread without
// a device is the one that notes it in the log.
void play_button_sound();
void play_switch_sound();
void play_button_large_sound();

// The framework's sound operations over the calling thread's UI audio manager: a sound is
// loaded into the thread's table here (its handle goes into the framework's table with
// `framework::add_sound`) and played as a sound effect at the interface's volume times its
// own. Window thread only. A sound effect cannot loop or be cut short: a looped play is
// played once, and `stop` leaves plays already started to end by themselves.
class UiSoundBackend final : public framework::SoundBackend {
 public:
  static support::Result<framework::Sound> load(audio::AudioClip clip);
  // Empties the calling thread's table (tests).
  static void forget_sounds_for_tests();

  void play(const framework::Sound& sound, framework::PlaySoundParams params) override;
  void stop(const framework::Sound& sound) override;
  void set_volume(const framework::Sound& sound, float volume) override;
};

}  // namespace ui
