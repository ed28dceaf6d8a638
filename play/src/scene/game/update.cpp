// The game scene's frame: the play states, the clock kept with the music, judging, the mod
// rules, keys, the exercise range and the hand-over to the results scene; and its answers
// to the scene stack.

#include <chrono>
#include <cmath>
#include <utility>

#include "engine/ext/time_text.h"
#include "log/log.h"
#include "engine/desktop/keep_awake.h"
#include "engine/desktop/presence.h"
#include "play/scene/game.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/buttons.h"
#include "ui/frame_input.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "l10n/local.h"
#include "scene/game/pause.h"

QUIL_L10N_MODULE(play::scene::game_texts, play_scene_game)

namespace play::scene {

namespace {

std::string text_of(std::string_view key) {
  return std::string(game_texts::module_l10n().format(key).view());
}

engine::PresenceActivity presence_activity(const chart::ChartInfo& info, std::string_view word,
                                           std::int64_t start) {
  return engine::PresenceActivity{info.name, fmt::format("{} \u00b7 {}", word, info.level), start};
}

// Seconds since the Unix epoch; a system clock set before 1970 gives 0 instead of a negative
// start.
std::int64_t unix_now() {
  const auto s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return s < 0 ? 0 : s;
}

// Splits 0xAARRGGBB into floats. A zero alpha byte counts as opaque, so 0xFF8000 gives alpha 1
// while 0x80FF8000 gives about 0.5; a fully transparent colour cannot be expressed this way.
framework::Color pack_color(std::uint32_t argb) {
  const float a = argb < 0x1000000u ? 1.0f : static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
  return framework::Color{static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(argb & 0xFF) / 255.0f, a};
}

// Undoes what the scene set outside itself. The clock belongs to the caller, so it must not be
// handed on paused.
void leave_common(engine::TimeManager& clock) {
  engine::keep_awake(false);
  engine::set_presence(std::nullopt);
  if (clock.paused()) clock.resume();
}

}  // namespace

// Puts the play back to its start without reloading the chart or the music, and leaves the
// exercise range and best_result as they are. A failing music command returns before the clock and
// the state are touched. Callers that want to skip the fade-in must restore `state` afterwards.
support::Result<void> GameScene::reset(engine::TimeManager& clock) {
  bad_notes.clear();
  judge.reset();
  chart.reset();
  res.judge_line_color = pack_color(res.res_pack.info.color_perfect);
  TRY(music.pause());
  TRY(music.seek_to(0.0));
  clock.speed = res.config.speed;
  clock.reset();
  last_update_time = clock.now();
  state = GameState::Starting;
  frame_count = 0;
  frame_time_sum = 0.0;
  last_frame_time = clock.real_time();
  game_over = false;
  // Lets the next play be recorded; hand_over() sets the flag once per play.
  recorded = false;
  return {};
}

// Prepares a fresh play each time the scene is entered. The music must exist before reset(), which
// pauses and rewinds it, and a failure to create it returns with the old one still in place.
support::Result<void> GameScene::enter(engine::TimeManager& clock,
                                       std::optional<framework::RenderTarget> target) {
  auto fresh = res.create_music();
  if (!fresh) return std::unexpected(std::move(fresh).error());
  music = std::move(*fresh);
  res.camera.render_target = target;
  clock.speed = res.config.speed;
  clock.adjust = res.config.adjust_time_new;
  TRY(reset(clock));
  framework::set_camera(res.camera);
  // Makes state_machine() pause an exercise once, at the end of its first fade-in.
  pause_first_time = true;
  return {};
}

support::Result<void> GameScene::pause(engine::TimeManager& clock) {
  // On an already paused clock the music and the countdown are left alone, but keep-awake and
  // presence are still set.
  if (!clock.paused()) {
    resume_countdown.reset();
    TRY(music.pause());
    clock.pause();
  }
  engine::keep_awake(false);
  engine::set_presence(presence_activity(res.info, "Paused", 0));
  return {};
}

support::Result<void> GameScene::resume(engine::TimeManager& clock) {
  // A play in progress stays paused when the scene comes back, and the player continues it from
  // the pause menu or with Space. In the other states a paused clock simply runs on.
  if (state == GameState::Playing) {
    engine::set_presence(presence_activity(res.info, "Playing", 0));
  } else if (clock.paused()) {
    clock.resume();
  }
  return {};
}

support::Result<void> GameScene::on_result(engine::TimeManager&, std::any) { return {}; }

support::Result<bool> GameScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  // The offset plot is dragged sideways; the touch goes on unconsumed.
  if (mode == GameMode::TweakOffset)
    (void)tweak_offset.scroll.touch(touch, static_cast<float>(clock.real_time()));
  if (mode != GameMode::Exercise || !clock.paused()) return false;
  // Rescales the touch from the window's aspect ratio to the chart's. With a window of 2.0 and a
  // chart of 1.6, k is 1.25 and x = 0.4 becomes 0.5. The caller's touch is not changed.
  const float k = (framework::screen_width() / framework::screen_height()) / res.aspect_ratio;
  framework::Touch scaled = touch;
  scaled.position.x *= k;
  scaled.position.y *= k;
  // Only the range buttons' touches are kept from the rest of the frame: the speed slider
  // is drawn with the touches the scene leaves.
  auto on = [&](const ui::RectButton& b) { return b.pressing == touch.id || b.contains(scaled.position); };
  const bool taken = on(exercise_start_button) || on(exercise_end_button);
  if (exercise_start_button.touch(scaled)) {
    // The answer arrives in a later take_input() call; exercise_input() recognises it by this
    // name, so the two must match.
    ui::request_input("exercise_start", ui::InputRequest{.text = exercise_time_text(exercise_start)});
  } else if (exercise_end_button.touch(scaled)) {
    ui::request_input("exercise_end", ui::InputRequest{.text = exercise_time_text(exercise_end)});
  }
  return taken;
}

// Moves at most one state ahead per frame. `t` goes in as the clock's time and may come out
// replaced; update() derives the chart time from what is left in it.
support::Result<void> GameScene::state_machine(engine::TimeManager& clock, double& t, float offset) {
  switch (state) {
    case GameState::Starting:
      if (t < 0.7) {
        // Cubic fade-in over 0.7 s: at t = 0.35, f is 0.5 and alpha is already 0.875.
        const double f = 1.0 - t / 0.7;
        res.alpha = static_cast<float>(1.0 - f * f * f);
        // Warm the hit-effect emitters up with invisible particles, so the first real hit
        // does not pay for their first use.
        for (auto* e : {&res.emitter.fx_emitter, &res.emitter.square_emitter}) {
          // The saved config is put back after the emission, so the zero size does not reach real
          // hits.
          const auto saved = e->config();
          e->config().size = 0.0f;
          e->emit_one(0.0f, 0.0f);
          e->config() = saved;
        }
        // Holds the chart still during the fade: update() subtracts the offset again, which gives
        // chart time 0 outside exercise mode.
        t = mode == GameMode::Exercise ? exercise_start : offset;
      } else {
        res.alpha = 1.0f;
        state = GameState::BeforeMusic;
        clock.reset();
        // A negative offset starts the clock before zero: at -0.2 the chart runs for 0.2 s before
        // BeforeMusic starts the music. A positive offset starts at 0.
        const double lead = mode == GameMode::Exercise ? exercise_start : std::min<double>(offset, 0.0);
        clock.seek_to(lead);
        last_update_time = clock.real_time();
        // The first exercise run waits paused; later restarts run on directly.
        if (mode == GameMode::Exercise && pause_first_time) {
          clock.pause();
          pause_first_time = false;
        }
        // The clock was just moved, so the value passed in is stale.
        t = clock.now();
      }
      break;
    case GameState::BeforeMusic:
      if (t >= 0.0) {
        // A frame seldom falls exactly on zero, and an exercise starts further in, so the music is
        // placed at the clock's time. If the clock is paused the music stays silent, and whatever
        // resumes the clock has to start it.
        TRY(music.seek_to(t));
        if (!clock.paused()) TRY(music.play());
        state = GameState::Playing;
        engine::set_presence(presence_activity(res.info, "Playing", unix_now()));
      }
      break;
    case GameState::Playing:
      if (t > res.track_length + 0.5) {
        state = GameState::Ending;
        engine::set_presence(presence_activity(res.info, "Finished", 0));
      }
      break;
    case GameState::Ending: {
      // Counts from the moment Ending began. For a 120 s track that is 120.5; alpha reaches 0 at
      // 121.2 and the hand-over comes at 121.5.
      const double d = t - res.track_length - 0.5;
      if (d >= 1.0) TRY(hand_over());
      const double f = std::min(d / 0.7, 1.0);
      res.alpha = static_cast<float>(1.0 - f * f);
      // Keeps the chart at its last moment while the clock runs on.
      t = res.track_length;
      break;
    }
  }
  return {};
}

// Turns the finished play into the scene change that next_scene() picks up. It can run in more
// than one frame, so `recorded` and `ending_failed` keep its side effects from repeating.
support::Result<void> GameScene::hand_over() {
  if (ending_failed) return {};
  judge::PlayResult result = judge.result();
  const PlayRecord record = play_record(result);
  if (mode == GameMode::TweakOffset) {
    pending_next = NextScene{next::PopWithResult{std::optional<float>{}}};
    return {};
  }
  if (mode == GameMode::Exercise) {
    // An exercise has no results scene, so the play stays where it is.
    pending_next.reset();
    return {};
  }
  // Read before the record below raises best_score, so the results scene gets the best from before
  // this play.
  const std::uint32_t previous_best = player ? player->best_score : 0;
  // Watch runs the chart unjudged: nothing was played, so nothing is recorded.
  const bool counted = counted_play(mode, res.config);
  if (counted && !recorded) {
    // Once per play, even when the callback fails: its error is reported, and a retry at
    // every frame would report it again and again.
    recorded = true;
    // If the callback fails, the best values below stay unchanged; a later call skips this block
    // and goes on to the results.
    if (record_fn) TRY(record_fn(record));
    if (!best_result) {
      best_result = record;
    } else {
      // Each field keeps its own best, so they may come from different plays: 950000 at 0.97
      // followed by 940000 at 0.98 gives 950000 and 0.98.
      best_result->score = std::max(best_result->score, record.score);
      best_result->accuracy = std::max(best_result->accuracy, record.accuracy);
      best_result->full_combo = best_result->full_combo || record.full_combo;
    }
    if (player) player->best_score = std::max(player->best_score, best_result->score);
  }
  result.ghost_count = judge.ghost_count;
  std::optional<float> fps;
  // Both checks keep the division meaningful when no frame was timed; 3600 frames in 60 s give 60.
  if (res.config.show_avg_fps && frame_count > 0 && frame_time_sum > 0)
    fps = static_cast<float>(frame_count / frame_time_sum);
  EndingInputs inputs{res.background,
                      res.illustration,
                      res.player,
                      res.rank_icons,
                      res.icon_retry,
                      res.icon_proceed,
                      res.mod_icons,
                      res.info,
                      result,
                      res.config,
                      res.res_pack.ending,
                      upload_fn,
                      player ? std::optional<float>(player->rks) : std::nullopt,
                      previous_best,
                      upload_payload(mode, res.config, res.info, result, chart_bytes),
                      best_result ? std::any(*best_result) : std::any(),
                      fps,
                      audio_host};
  support::Result<std::unique_ptr<Scene>> ending = std::unique_ptr<Scene>();
  // A set make_ending takes the place of EndingScene. The inputs are moved into whichever branch
  // runs, so they cannot be used afterwards.
  if (make_ending) {
    ending = make_ending(std::move(inputs));
  } else {
    auto made = EndingScene::create(std::move(inputs));
    if (made)
      ending = std::unique_ptr<Scene>(std::move(*made));
    else
      ending = std::unexpected(std::move(made).error());
  }
  if (!ending) {
    // Reported once; the scene then leaves as Q would instead of retrying every frame.
    ending_failed = true;
    should_exit = true;
    return std::unexpected(std::move(ending).error());
  }
  next::Push push;
  push.scene = std::move(*ending);
  pending_next = NextScene{std::move(push)};
  return {};
}

// Space is handled in BeforeMusic as well; the keys after it need a play in progress.
support::Result<void> GameScene::keys(engine::TimeManager& clock) {
  if (framework::is_key_pressed(framework::KeyCode::Space)) {
    if (clock.paused()) {
      if (state == GameState::Playing) {
        // The music starts first, so if it fails the clock stays paused.
        TRY(music.play());
        clock.resume();
        engine::set_presence(presence_activity(res.info, "Playing", 0));
      }
    } else if (state == GameState::BeforeMusic || state == GameState::Playing) {
      // In BeforeMusic the music has not started yet, so it may already be paused.
      if (!music.paused()) TRY(music.pause());
      clock.pause();
      engine::set_presence(presence_activity(res.info, "Paused", 0));
    }
  }
  if (state != GameState::Playing) return {};
  if (res.config.use_keyboard && framework::is_key_pressed(framework::KeyCode::Left)) {
    res.time -= 1.0;
    // Music and clock go to the same position, since update() feeds the music's position to the
    // clock. At 0.4 s the step back stops at 0.
    const double p = std::max(0.0, music.position() - 1.0);
    TRY(music.seek_to(p));
    clock.seek_to(p);
  }
  if (res.config.use_keyboard && framework::is_key_pressed(framework::KeyCode::Right)) {
    res.time += 5.0;
    double p = std::min(music.position() + 5.0, res.track_length);
    // std::min returns its first argument when a comparison with NaN fails, so an unusable music
    // position would get through; the track's end is used instead.
    if (std::isnan(p)) p = res.track_length;
    TRY(music.seek_to(p));
    clock.seek_to(p);
  }
  if (framework::is_key_pressed(framework::KeyCode::Q)) should_exit = true;
  return {};
}

// Applies a typed range time. Bad text and values out of range post a message and leave the range
// as it was.
void GameScene::exercise_input(float offset) {
  auto answer = ui::take_input();
  if (!answer) return;
  if (answer->first != "exercise_start" && answer->first != "exercise_end") {
    // The input slot is shared, so an answer meant for someone else is put back.
    ui::return_input(std::move(answer->first), std::move(answer->second));
    return;
  }
  const auto value = engine::parse_time(answer->second);
  if (!value) {
    ui::post_message(text_of("ex-invalid-format"), 2.0f, ui::MessageKind::Error);
    return;
  }
  const double v = *value;
  // A negative offset allows a start before zero, where the chart begins.
  const double lo = std::min<double>(offset, 0.0);
  const double len = res.track_length;
  // Each min and max ignores a side that is not a number.
  auto fmin = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
  auto fmax = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
  bool ok = false;
  if (answer->first == "exercise_start") {
    // Keeps the start more than 3 s before the end: with an end of 60 in a 120 s track and lo = 0,
    // 56.9 passes and 57 is refused. A NaN value fails the comparisons.
    ok = lo <= v && v < fmax(lo, fmin(exercise_end - 3.0, len));
    if (ok) exercise_start = v;
  } else {
    // The end may be exactly 3 s after the start but must lie before the track's end: with a start
    // of 30, 33 passes.
    ok = v < len && v >= fmin(len, fmax(exercise_start + 3.0, lo));
    if (ok) exercise_end = v;
  }
  if (ok)
    ui::post_message(text_of("ex-time-set"), 2.0f, ui::MessageKind::Ok);
  else
    ui::post_message(text_of("ex-time-out-of-range"), 2.0f, ui::MessageKind::Error);
}

// Runs one frame in a fixed order: clock, state, chart time, judging, mod rules, chart, then keys
// and typed input. Each step reads what the earlier ones left in `res` and the judge, so moving
// one changes which frame its effects show in.
support::Result<void> GameScene::update(engine::TimeManager& clock) {
  engine::keep_awake(res.config.keep_awake &&
                     (state == GameState::BeforeMusic || state == GameState::Playing) && !clock.paused());
  tweak_offset.update(chart, res, info_offset, static_cast<float>(clock.real_time()));
  TRY(res.audio.recover_if_needed());
  // The music leads the clock during play; in the other states the clock runs by itself.
  if (state == GameState::Playing) clock.update(music.position());
  if (mode == GameMode::Exercise && !clock.paused() && clock.now() > exercise_end) {
    const GameState before = state;
    TRY(reset(clock));
    // reset() sets Starting, which would play the fade-in again; the old state is put back so the
    // exercise waits, paused, at its start.
    state = before;
    clock.seek_to(exercise_start);
    clock.pause();
    TRY(music.pause());
  }
  const float off = offset();
  // Read after the range check, which may have moved the clock.
  double t = clock.now();
  TRY(state_machine(clock, t, off));
  // Chart time never goes below zero: with an offset of 0.05, t = 0.02 gives 0 and t = 10 gives
  // 9.95.
  res.time = std::max(0.0, t - off);

  // No judging while paused or during the countdown, so the rewound seconds are not judged while
  // it shows; Watch is not judged at all.
  if (!clock.paused() && !resume_countdown && mode != GameMode::Watch) {
    // Touches are mapped through the current viewport: the chart's, for the judge.
    auto& gl = framework::get_context().quad_gl;
    gl.viewport(res.camera.viewport_rect);
    judge::FrameRecord frame{ui::frame_touches(), {}};
    ui::append_frame_keys(frame.keys);
    judge.update(res, chart, bad_notes, std::move(frame));
    gl.viewport(std::nullopt);
  }
  // Called after judging, so the callback sees this frame's judgements, and before the chart is
  // updated.
  if (update_fn) update_fn(res.time, res, judge);

  const auto& c = judge.counts;
  // With the indicator on, the line has the perfect colour while c[1], c[2] and c[3] are zero and
  // the good colour once c[1] alone has risen; otherwise it is white.
  if (c[2] + c[3] == 0 && res.config.ap_fc_indicator) {
    res.judge_line_color =
        pack_color(c[1] == 0 ? res.res_pack.info.color_perfect : res.res_pack.info.color_good);
  } else {
    res.judge_line_color = framework::Color{1.0f, 1.0f, 1.0f, 1.0f};
  }
  if (!game_over && state == GameState::Playing) {
    const auto& mods = res.config.mods;
    // The first mod ends the play on a count in c[1], c[2] or c[3], the second tolerates c[1].
    // With counts 10, 1, 0, 0 the first stops the play and the second lets it go on.
    if ((mods.contains(engine::config::Mods::INSTANT_DEATH_AP) && c[1] + c[2] + c[3] > 0) ||
        (mods.contains(engine::config::Mods::INSTANT_DEATH_FC) && c[2] + c[3] > 0)) {
      if (!music.paused()) TRY(music.pause());
      clock.pause();
      // Keeps the message from being posted again each frame; reset() clears it.
      game_over = true;
      ui::post_message(text_of("game-over"), 2.0f, ui::MessageKind::Error);
    }
  }
  // The colour was set afresh above, so the fade does not build up from frame to frame.
  res.judge_line_color.a *= res.alpha;
  chart.update(res);
  // A seek here comes after chart.update(): the effects below get the shifted time now, the chart
  // in the next frame.
  if (res.config.interactive) TRY(keys(clock));
  for (auto& effect : effects) effect.update(res.time);
  exercise_input(off);
  return {};
}

NextScene GameScene::next_scene(engine::TimeManager& clock) {
  // An exit request wins over a pending hand-over, and the flag is cleared so it acts once.
  if (should_exit) {
    should_exit = false;
    leave_common(clock);
    // Speed and adjust were set for this play in enter(); the clock goes back with neutral values.
    clock.speed = 1.0;
    clock.adjust = false;
    switch (mode) {
      case GameMode::TweakOffset:
        return next::PopWithResult{std::optional<float>{}};
      case GameMode::Normal:
        // Hands the best result to the scene below; without one it is a plain pop.
        if (best_result) return next::PopWithResult{*best_result};
        return next::Pop{};
      default:
        return next::Pop{};
    }
  }
  // The usual answer during play; it leaves the clock as it is.
  if (!pending_next) return next::None{};
  NextScene taken = std::move(*pending_next);
  pending_next.reset();
  if (!std::holds_alternative<next::None>(taken)) leave_common(clock);
  clock.speed = 1.0;
  clock.adjust = false;
  return taken;
}

}  // namespace play::scene
