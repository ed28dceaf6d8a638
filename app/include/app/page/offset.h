#pragma once
// The offset calibration page: a looping calibration track, a note of the chosen resource
// pack falling onto a line every two seconds with a hit effect and a hit sound as it lands,
// a marker where the note was at each tap, and a slider from −500 to 500 ms that changes the
// audio offset while everything keeps running. The offset is saved when the page is paused
// or left. Window thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/kit/page.h"
#include "service/paths.h"
#include "audio/manager.h"
#include "chart/core/particle.h"
#include "engine/config.h"
#include "engine/ext/shared_texture.h"
#include "engine/time.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/slider.h"

namespace tarvo::page::offset {

// The note's two-second cycle at clock time `now` with the offset (seconds): in [0, 2);
// the note falls while it is at most 1 and lands at 1.
double offset_phase(double now, double offset);
// The tap marker's opacity c = (t − tap time) / 0.8 into the fade: 1 to 0.5, then down to
// 0 at 1; none past 1 (the marker is gone).
std::optional<float> marker_fade(float c);
// The slider's text: the value in its shortest decimal form, then "ms".
std::string offset_text(float ms);
// One frame of the page clock against the music position: back by two seconds past 2.0
// (correcting again at once), then pulled toward the music unless it is more than one
// second behind it.
void step_clock(engine::TimeManager& tm, double music_position);

// What the page reaches of the machine; tests replace each.
struct OffsetEnv {
  // The page's own audio output (`engine::create_audio_manager` by default).
  std::function<support::Result<audio::AudioManager>(const engine::config::Config&)> audio;
  // The clock's time source (the monotonic clock by default).
  engine::TimeManager::TimeSource clock;
  // Writes data.json (`data::save_data` by default).
  std::function<support::Result<void>()> save;
  const DataRoot* root = &data_root();
};

class OffsetPage final : public Page {
 public:
  // Builds the page with the current settings: the audio output, the calibration track
  // and its hit sound from the assets, and the resource pack chosen on the resource-pack
  // page. Makes progress when polled once per frame.
  static support::FrameTask<support::Result<std::unique_ptr<OffsetPage>>> create(OffsetEnv env = {});

  Label label() override;
  bool can_play_bgm() override { return false; }
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  // Saves; the clock and the track are paused whether or not the save worked, and the
  // save's error is returned first.
  support::Result<void> pause() override;
  // Resumes a paused clock, then plays the track.
  support::Result<void> resume() override;
  support::Result<void> exit() override;

  struct Marker {
    std::int32_t active = 0;
    float time = 0;
    float y = 0;
  };

  audio::AudioManager audio;
  audio::Music music;
  audio::Sfx hit_sfx;
  engine::TimeManager tm;
  ui::Slider slider{-500, 500, 5};
  chart::core::ParticleEmitter emitter;
  engine::SharedTexture note_texture;
  framework::Color fx_color;
  bool tap_pending = false;
  bool note_shown = false;
  Marker marker;

 private:
  OffsetPage(audio::AudioManager audio, audio::Music music, audio::Sfx hit, engine::TimeManager tm,
             chart::core::ParticleEmitter emitter, engine::SharedTexture note, framework::Color fx)
      : audio(std::move(audio)),
        music(std::move(music)),
        hit_sfx(std::move(hit)),
        tm(std::move(tm)),
        emitter(std::move(emitter)),
        note_texture(std::move(note)),
        fx_color(fx) {}
  std::function<support::Result<void>()> save_;
};

// The calibration page as the settings page opens it: the game's real settings and output.
support::FrameTask<support::Result<std::unique_ptr<Page>>> make_offset_page();

}  // namespace tarvo::page::offset
