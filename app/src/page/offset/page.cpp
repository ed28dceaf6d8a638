// The offset calibration page: construction, the clock, touches and drawing.

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "service/data/data.h"
#include "app/page/offset.h"
#include "app/page/respack.h"
#include "engine/audio.h"
#include "framework/context.h"
#include "framework/file.h"
#include "l10n/local.h"
#include "ui/text.h"

// Loops a track while a note falls towards a line, so that the user can shift the stored offset
// until sight and sound agree. create loads the sounds and the chosen pack, and enter starts track
// and clock together. update then keeps the clock near the track's position, and render turns
// clock and offset into the note's place and triggers the hit. touch moves the offset or leaves a
// tap for render to mark. The offset changes in the data record at once but is written out on
// pause and exit.
QUIL_L10N_MODULE(tarvo::page::offset, app_page_offset)

namespace tarvo::page::offset {

namespace {

using framework::Color;
using framework::Rect;
using support::Result;
using ui::Ui;

// The note falls 0.6 Ui units in the first second of each cycle.
constexpr double kCycle = 2.0;
constexpr float kFallHeight = 0.6f;
constexpr float kMarkerFade = 0.8f;

// The name is taken by value because the coroutine can outlive the caller's argument.
support::FrameTask<Result<audio::AudioClip>> read_clip(std::string name) {
  auto future = framework::load_file(name);
  auto bytes = co_await future;
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  co_return audio::AudioClip::create(std::move(*bytes));
}

// The pack the resource-pack page chose: the built-in one for row 0 (or a row that is
// gone), else the named folder, checked as that page checks it.
Result<std::optional<std::string>> chosen_pack(const DataRoot& root) {
  std::optional<std::string> name;
  {
    auto data = data::get_data();
    // Row numbers start at 1 for named packs: row 1 is respacks[0], and with two packs row 3 falls
    // back to the built-in one.
    if (data->respack_id != 0 && data->respack_id <= data->respacks.size())
      name = data->respacks[data->respack_id - 1];
  }
  if (!name) return std::optional<std::string>();
  auto dir = root.respack_dir();
  if (!dir) return std::unexpected(std::move(dir).error());
  auto folder = respack::pack_folder(*dir, *name);
  if (!folder) return std::unexpected(std::move(folder).error());
  return std::optional<std::string>(folder->string());
}

float stored_offset() { return data::get_data()->config.offset; }

}  // namespace

// Wraps by one cycle at most, so now - offset must lie between -2 and 4. A clock of 0.1 with an
// offset of 0.25 gives -0.15 and so 1.85. The second test also runs after the first: a tiny
// negative value can round up to exactly 2 and has to become 0.
double offset_phase(double now, double offset) {
  double phase = now - offset;
  if (phase < 0) phase += kCycle;
  if (phase >= kCycle) phase -= kCycle;
  return phase;
}

// c is the share of the fade time that has passed. The marker is solid up to 0.5, then falls
// evenly: 0.75 gives 0.5 and 1 gives 0. Past 1 the empty result tells render to retire it.
std::optional<float> marker_fade(float c) {
  if (c > 1) return std::nullopt;
  c = std::max(c, 0.0f);
  return c <= 0.5f ? 1.0f : (1 - c) * 2;
}

// to_chars writes the shortest exact form and no terminator, so the string is cut at end: 35 gives
// "35ms", 12.5 gives "12.5ms".
std::string offset_text(float ms) {
  std::array<char, 32> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), ms);
  if (ec != std::errc()) return "ms";
  return std::string(buffer.data(), end) + "ms";
}

// Keeps the clock within one cycle: 2.01 becomes 0.01.
void step_clock(engine::TimeManager& tm, double music_position) {
  if (tm.now() > kCycle) {
    tm.seek_to(tm.now() - kCycle);
    // Correction resumes at once: the music has looped as well.
    tm.restore({tm.marks().start, -std::numeric_limits<double>::infinity()});
  }
  // Just after the clock wraps, the track may still report the end of its loop. With 0.01 against
  // 1.99 the difference is -1.98, and correcting would pull the clock back towards the end, so it
  // runs free until the track has wrapped too.
  if (tm.now() - music_position >= -1.0) tm.update(music_position);
}

support::FrameTask<Result<std::unique_ptr<OffsetPage>>> OffsetPage::create(OffsetEnv env) {
  engine::config::Config config;
  {
    auto data = data::get_data();
    // Copied, so that no data handle is held while the coroutine waits for files.
    config = data->config;
  }
  auto made = env.audio ? env.audio(config) : engine::create_audio_manager(config);
  if (!made) co_return std::unexpected(std::move(made).error());
  audio::AudioManager audio = std::move(*made);

  auto track_job = read_clip("cali.ogg");
  auto track = co_await std::move(track_job);
  if (!track) co_return std::unexpected(std::move(track).error());
  auto music = audio.create_music(std::move(*track), engine::music_params(config, engine::MusicRepeat::Loop));
  if (!music) co_return std::unexpected(std::move(music).error());

  auto hit_job = read_clip("cali_hit.ogg");
  auto hit_clip = co_await std::move(hit_job);
  if (!hit_clip) co_return std::unexpected(std::move(hit_clip).error());
  auto hit = audio.create_sfx(std::move(*hit_clip));
  if (!hit) co_return std::unexpected(std::move(hit).error());

  engine::TimeManager tm =
      env.clock ? engine::TimeManager::manual(env.clock) : engine::TimeManager(1.0, true);
  tm.speed = 1.0;
  tm.adjust = true;
  tm.adjust_gain = 0.03;

  auto folder = chosen_pack(*env.root);
  if (!folder) co_return std::unexpected(std::move(folder.error().context("Failed to load resource pack")));
  auto pack_job = chart::core::ResourcePack::from_path(std::move(*folder));
  auto pack = co_await std::move(pack_job);
  if (!pack) co_return std::unexpected(std::move(pack.error().context("Failed to load resource pack")));

  auto emitter = chart::core::ParticleEmitter::create(*pack, config.note_scale, pack->info.hide_particles);
  if (!emitter) co_return std::unexpected(std::move(emitter).error());

  std::unique_ptr<OffsetPage> page(new OffsetPage(std::move(audio), std::move(*music), std::move(*hit),
                                                  std::move(tm), std::move(*emitter), pack->note_skin.click,
                                                  pack->info.fx_perfect_color()));
  page->save_ = env.save ? std::move(env.save) : std::function<Result<void>()>(data::save_data);
  co_return std::move(page);
}

Label OffsetPage::label() { return Label(module_l10n().format("label").str()); }

// Track and clock both begin at 0; step_clock compares their positions directly.
Result<void> OffsetPage::enter(SharedState&) {
  TRY(music.seek_to(0));
  TRY(music.play());
  tm.reset();
  return {};
}

Result<void> OffsetPage::update(SharedState&) {
  // A stopped track's position stands still and would hold the clock back.
  if (music.paused()) return {};
  step_clock(tm, music.position());
  return {};
}

Result<bool> OffsetPage::touch(const framework::Touch& touch, SharedState& state) {
  // The slider works in milliseconds, the record in seconds: 0.035 is shown as 35.
  float value = stored_offset() * 1000;
  if (slider.touch(touch, state.t, value)) {
    data::get_data_mut()->config.offset = value / 1000;
    return true;
  }
  // A tap on the left half is only noted, since the note's height is worked out in render. It
  // returns false, leaving the touch free for others.
  if (touch.phase == framework::TouchPhase::Started && touch.position.x < 0) tap_pending = true;
  return false;
}

Result<void> OffsetPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float offset = stored_offset();
  float volume = 1;
  float scale = 1;
  {
    auto data = data::get_data();
    volume = data->config.volume_sfx;
    scale = data->config.note_scale;
  }
  state.fader.apply(ui, t, [&](Ui& u) {
    const float top = u.aspect;
    const float y_line = top - 0.15f;
    u.fill_path(ui::rounded_rect_path({-0.92f, 0.15f - top, 1.89f, 2 * top - 0.18f}, 0.02f),
                Color{0, 0, 0, 0.4f});
    u.fill_rect({-0.8f, y_line - 0.005f, 0.8f, 0.01f}, framework::WHITE);

    const double phase = offset_phase(tm.now(), offset);
    // Phase 0 is 0.6 above the line, 0.5 is 0.3 above and 1 is on it. The value runs on past 1, so
    // a tap at phase 1.1 is marked 0.06 below the line.
    const float y = static_cast<float>(phase - 1) * kFallHeight + y_line;
    if (tap_pending) {
      marker = {1, t, y};
      tap_pending = false;
    }
    if (phase <= 1) {
      const float w = scale * 0.13175017f * 2;
      const float h = w * note_texture.height() / note_texture.width();
      const Rect note{-0.4f - w / 2, y, w, h};
      u.fill_rect(note, ui::Shading(note_texture.texture(), note, engine::ScaleType::Fit));
      note_shown = true;
    } else {
      // note_shown makes the hit fire in the first frame after the note reaches the line and not
      // again in that cycle. A page opened in the second half of a cycle stays silent.
      if (note_shown) {
        emitter.emit_at(-0.4f, y_line, 0, fx_color);
        // A full request ring skips the sound.
        (void)hit_sfx.play({volume});
      }
      note_shown = false;
    }
    if (marker.active) {
      if (auto fade = marker_fade((t - marker.time) / kMarkerFade)) {
        Color c = fx_color;
        c.a *= *fade;
        u.fill_rect({-0.8f, marker.y - 0.005f, 0.8f, 0.01f}, c);
      } else {
        marker.active = 0;
      }
    }
    const float value = offset * 1000;
    slider.render(u, {0.46f, -0.1f, 0.45f, 0.2f}, t, value, offset_text(value));
  });
  emitter.draw(framework::get_frame_time());
  return {};
}

Result<void> OffsetPage::pause() {
  auto saved = save_();
  // The clock and the track stop together whatever the save did, so that the resume
  // that follows finds a paused clock.
  if (!tm.paused()) tm.pause();
  auto paused = music.pause();
  // The save's error goes first; a failure to pause the track is returned only when the save
  // succeeded.
  if (!saved) return saved;
  return paused;
}

Result<void> OffsetPage::resume() {
  if (tm.paused()) tm.resume();
  return music.play();
}

Result<void> OffsetPage::exit() { return save_(); }

support::FrameTask<Result<std::unique_ptr<Page>>> make_offset_page() {
  auto job = OffsetPage::create();
  auto page = co_await std::move(job);
  if (!page) co_return std::unexpected(std::move(page).error());
  co_return std::unique_ptr<Page>(std::move(*page));
}

}  // namespace tarvo::page::offset
