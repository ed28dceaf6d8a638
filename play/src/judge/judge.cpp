/*
 * Turns each frame's touches, mouse, keys and gamepad events into judgements on the chart's notes,
 * and keeps the combo, counts, score and log. Input is gathered into a plain record, brought to
 * chart time and each line's own frame, then matched to notes in numbered steps. Matches change a
 * note's judge state and queue an entry in pending_, and a last pass commits the queue with sounds
 * and effects. Note state lives in the chart while order, cursors and counters live in the Judge,
 * so each call must be given the chart it was built from. Autoplay takes a shorter path without
 * input.
 */
#include "play/judge/judge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "chart/core/resource.h"
#include "log/log.h"
#include "framework/context.h"
#include "window/clock.h"

namespace play::judge {

namespace {

constexpr const char* kTarget = "quil::judge";
constexpr double kInf = std::numeric_limits<double>::infinity();

// Windows in seconds of real time.
constexpr double kPerfect = 0.08;
// Serves twice: as the limit for Good on taps and for reaching the other note types, and as the
// penalty added to flicks and drags when a touch chooses between candidates.
constexpr double kGood = 0.16;
constexpr double kBad = 0.22;
// Taken off the lateness of a touch, not of a key: a touch 0.10 s late counts as 0.03 and is
// Perfect, while one 0.10 s early stays at 0.10 and is Good.
constexpr double kLateAllowance = 0.07;
constexpr double kNearEnd = 0.22;
constexpr double kReleaseGrace = 0.05;  // chart seconds
// Limits how far ahead of the play time step 10 walks a line. A tap spoiled earlier than this
// stays pre-judged until the play time comes within this distance of it.
constexpr double kTapLookAhead = 0.16;  // chart seconds
// Horizontal reach in note widths, and the distance from which the score grows.
constexpr float kReach = 0.23625f;
constexpr float kFullScoreReach = 0.13175016f;
// The score of a tap at the edge of the reach and of the tap window: no candidate may score
// worse.
constexpr double kWorstScore = 0.378633340559131;
// Compared after doubling, because tracked positions run from -1 to 1 and so span two units across
// the screen. The speed needed is about 1.14 such units per second.
constexpr float kFlickSpeed = 0.5699482f;
// A miss has no hit to measure, so it is committed with this fixed positive offset, which also
// puts it in the late counts.
constexpr double kMissOffset = 0.25;

constexpr std::uint8_t kPadKind = engine::kPadButtonKey;

using chart::core::JudgeStatus;
using chart::core::Note;
using chart::core::NoteType;
using framework::TouchPhase;
using Tag = chart::core::JudgeStatus::Tag;

// Tells whether a key byte belongs to the chosen preset. Keys outside it never hit a note and are
// counted as ghost presses in step 3.
bool in_preset(engine::config::KeyPreset preset, std::uint8_t key) {
  using window::KeyCode;
  auto is = [key](std::initializer_list<KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [key](KeyCode k) { return static_cast<std::uint8_t>(k) == key; });
  };
  switch (preset) {
    case engine::config::KeyPreset::Any:
      return true;
    case engine::config::KeyPreset::Four:
      return is({KeyCode::D, KeyCode::F, KeyCode::J, KeyCode::K});
    case engine::config::KeyPreset::Six:
      return is({KeyCode::S, KeyCode::D, KeyCode::F, KeyCode::J, KeyCode::K, KeyCode::L});
    case engine::config::KeyPreset::Eight:
      return is({KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::F, KeyCode::J, KeyCode::K, KeyCode::L,
                 KeyCode::Semicolon});
  }
  return true;
}
// Events carry a key as a bare byte that in_preset compares with these codes. If the enumeration
// were renumbered, presets would silently accept other keys, so the build stops instead.
static_assert(static_cast<int>(window::KeyCode::D) == 21 && static_cast<int>(window::KeyCode::F) == 23 &&
              static_cast<int>(window::KeyCode::J) == 27 && static_cast<int>(window::KeyCode::K) == 28 &&
              static_cast<int>(window::KeyCode::S) == 36 && static_cast<int>(window::KeyCode::L) == 29 &&
              static_cast<int>(window::KeyCode::Semicolon) == 16);

// These two are judged by contact or movement rather than by timing: they complete as Perfect or
// Miss, and their offsets stay out of the error spread.
bool is_flick_or_drag(const Note& n) {
  return n.kind.type == NoteType::Flick || n.kind.type == NoteType::Drag;
}
bool is_tap(const Note& n) { return n.kind.type == NoteType::Click; }

// The note's x along its line at the moment its animation was last set (0 without one).
float note_x(const Note& n) { return n.object.translation_x.now(); }

}  // namespace

// ---- input -------------------------------------------------------------------------------

JudgeInput gather_input(const engine::config::Config& config, FrameRecord frame) {
  JudgeInput in;
  in.touches = framework::touches();
  // The press is asked for before the held state, so a frame in which both are true yields
  // Started. Step 7 hits taps and holds on Started alone.
  if (framework::is_mouse_button_pressed(framework::MouseButton::Left))
    in.left_button = TouchPhase::Started;
  else if (framework::is_mouse_button_down(framework::MouseButton::Left))
    in.left_button = TouchPhase::Moved;
  else if (framework::is_mouse_button_released(framework::MouseButton::Left))
    in.left_button = TouchPhase::Ended;
  in.mouse_position = framework::mouse_position();
  in.frame_touches = std::move(frame.touches);
  if (config.use_keyboard) in.frame_keys = std::move(frame.keys);
  engine::set_input_polling(config.raw_input, config.gamepad_enabled);
  if (config.use_keyboard && (config.raw_input || config.gamepad_enabled))
    in.raw_keys = engine::take_input_events();
  // Read after the events have been taken, since steps 5 and 8 compute an event's age as this
  // value minus its time. Event times must come from the same clock.
  in.now = window::performance_counter_seconds();
  in.viewport = engine::current_viewport();
  in.screen_width = framework::screen_width();
  in.screen_height = framework::screen_height();
  return in;
}

// ---- the play resources ------------------------------------------------------------------

const engine::config::Config& ResourceView::config() const { return res_.config; }
double ResourceView::time() const { return res_.time; }
float ResourceView::aspect_ratio() const { return res_.aspect_ratio; }
bool ResourceView::uniform_note_scale() const { return res_.info.note_uniform_scale; }

void ResourceView::play_hit_sound(const chart::core::HitSound& sound) {
  const float volume = res_.config.volume_sfx;
  if (volume <= 0.01f) return;
  audio::Sfx* sfx = nullptr;
  switch (sound.kind) {
    case chart::core::HitSound::Kind::None:
      return;
    case chart::core::HitSound::Kind::Click:
      sfx = &res_.sfx_click;
      break;
    case chart::core::HitSound::Kind::Flick:
      sfx = &res_.sfx_flick;
      break;
    case chart::core::HitSound::Kind::Drag:
      sfx = &res_.sfx_drag;
      break;
    case chart::core::HitSound::Kind::Custom: {
      // A custom sound whose name is not in the table stays silent; the note is judged all the
      // same.
      auto it = res_.extra_sfx.find(sound.name);
      if (it == res_.extra_sfx.end()) return;
      sfx = &it->second;
      break;
    }
  }
  // A full queue drops the sound: play goes on without it.
  (void)sfx->play(audio::PlaySfxParams{volume});
}

void ResourceView::hit_effect(const chart::core::Matrix& transform, float rotation, framework::Color color) {
  res_.with_model(transform, [&](chart::core::Resource& r) { r.emit_hit_effect(rotation, color); });
}

framework::Color ResourceView::pack_hit_color(Judgement judgement) const {
  return judgement == Judgement::Perfect ? res_.res_pack.info.fx_perfect_color()
                                         : res_.res_pack.info.fx_good_color();
}

// ---- construction, counters ---------------------------------------------------------------

Judge::Judge(const chart::core::ChartModel& chart) : Judge(chart, true) {}

// Builds the same judge but leaves events already queued in the poller where they are.
Judge Judge::without_poller(const chart::core::ChartModel& chart) { return Judge(chart, false); }

// Gives each line a list of note indices in time order, without the fake notes. The sort is
// stable, so notes of equal time keep chart order. The indices and line positions stay valid only
// while the chart's lines and notes are neither reordered nor removed.
Judge::Judge(const chart::core::ChartModel& chart, bool drain_poller) {
  lines.reserve(chart.lines.size());
  for (const chart::core::JudgeLine& line : chart.lines) {
    LineProgress p;
    for (std::uint32_t i = 0; i < line.notes.size(); ++i)
      if (!line.notes[i].fake) p.notes.push_back(i);
    // A time that is not a number sorts last, so the order stays a strict one.
    auto key = [&](std::uint32_t i) {
      const double t = line.notes[i].time;
      return std::isnan(t) ? kInf : t;
    };
    std::stable_sort(p.notes.begin(), p.notes.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    num_of_notes += static_cast<std::uint32_t>(p.notes.size());
    lines.push_back(std::move(p));
  }
  // Presses made before the play began must not hit its first notes.
  if (drain_poller) (void)engine::take_input_events();
}

// Clears progress, input state and statistics but keeps the sorted note lists. The judge state of
// the notes belongs to the chart and is not touched: notes still marked judged would be stepped
// over again by advance_cursors, so they have to be reset along with this.
void Judge::reset() {
  for (LineProgress& l : lines) l.cursor = 0;
  trackers.clear();
  held_keys.clear();
  log.borrow()->clear();
  keys_down = 0;
  ghost_count = 0;
  good_offsets.clear();
  hit_count = 0;
  hit_mean = hit_m2 = 0;
  counts = {};
  early = {};
  late = {};
  combo = 0;
  max_combo = 0;
}

// Records one final judgement. `t` is chart time and goes into the log; `offset` is in real
// seconds, negative when early. `timed` is false for flicks and drags, whose offset says nothing
// about accuracy.
void Judge::commit(double t, Judgement judgement, std::uint32_t line, std::uint32_t note, double offset,
                   bool timed) {
  log.borrow()->push_back({t, line, note, judgement});
  const auto j = static_cast<std::size_t>(judgement);
  if (judgement == Judgement::Good) good_offsets.push_back(offset);
  if (timed && std::isfinite(offset) && (judgement == Judgement::Perfect || judgement == Judgement::Good)) {
    // Running mean and sum of squared deviations, so no list of offsets is needed for the spread.
    // Offsets 0.02 and 0.04 give mean 0.03 and hit_m2 0.0002, from which result() gets sqrt(0.0002
    // / 2) = 0.01. The second factor must use the mean already updated.
    ++hit_count;
    const double d = offset - hit_mean;
    hit_mean += d / hit_count;
    hit_m2 += d * (offset - hit_mean);
  }
  // An offset of exactly zero counts as neither early nor late; flicks and drags that complete
  // always arrive with zero.
  if (offset < 0) ++early[j];
  if (offset > 0) ++late[j];
  ++counts[j];
  if (judgement == Judgement::Bad || judgement == Judgement::Miss) {
    combo = 0;
  } else {
    ++combo;
    max_combo = std::max(max_combo, combo);
  }
}

// Accuracy over the notes judged so far, 1 before the first. With 8 Perfect and 2 Good it is (8 +
// 1.3) / 10 = 0.93. result() divides by all notes of the chart instead, so the two agree only once
// every note has been judged.
double Judge::accuracy() const {
  const double p = counts[0], g = counts[1];
  const double total = p + g + counts[2] + counts[3];
  if (total == 0) return 1.0;
  return (p + 0.65 * g) / total;
}

namespace {

// Nine tenths of the million come from accuracy and one tenth from the longest combo. With 100
// notes, 90 Perfect, 10 Good and a combo of 100: 0.9 * 0.965 + 0.1 = 0.9685, so 968500.
std::uint32_t score_of(std::uint32_t perfect, std::uint32_t good, std::uint32_t max_combo, std::uint32_t n) {
  // Gives exactly a million without rounding, and also covers a chart without notes before any
  // division by zero.
  if (perfect == n) return 1'000'000;
  const double nn = n;
  const double s = 1'000'000.0 * (0.9 * (perfect + 0.65 * good) / nn + 0.1 * max_combo / nn);
  const double r = std::round(s);  // halves away from zero
  // Converting a double outside the target's range is undefined in C++, so both ends are cut off
  // first. Written as a negation, the test also sends a NaN to 0.
  if (!(r > 0)) return 0;
  if (r >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(r);
}

}  // namespace

std::uint32_t Judge::score() const { return score_of(counts[0], counts[1], max_combo, num_of_notes); }

PlayResult Judge::result() const {
  PlayResult r;
  r.counts = counts;
  r.early = early;
  r.late = late;
  // Without notes there is nothing to miss: a whole score rather than 0 / 0.
  r.accuracy = num_of_notes == 0 ? 1.0 : (counts[0] + 0.65 * counts[1]) / static_cast<double>(num_of_notes);
  r.score = score();
  r.max_combo = max_combo;
  r.num_of_notes = num_of_notes;
  // Splits the Good hits by sign. An offset of exactly zero falls on the late side here.
  for (double o : good_offsets) (o < 0 ? r.early_good : r.late_good) += 1;
  r.error_spread = hit_count == 0 ? 0.0f : static_cast<float>(std::sqrt(hit_m2 / hit_count));
  return r;
}

std::vector<JudgeLogEntry> Judge::take_log() { return std::exchange(*log.borrow(), {}); }

// Marks the notes strictly before `t` as judged without going through commit: no counts, combo,
// log entries or effects. They still belong to num_of_notes, so the final score and accuracy treat
// them as not hit. A note at exactly `t` remains playable.
void Judge::fast_forward(chart::core::ChartModel& chart, double t) {
  for (std::size_t li = 0; li < lines.size(); ++li) {
    LineProgress& p = lines[li];
    auto& notes = chart.lines[li].notes;
    while (p.cursor < p.notes.size()) {
      Note& n = notes[p.notes[p.cursor]];
      if (!(n.time < t)) break;
      n.judge = JudgeStatus::judged();
      ++p.cursor;
    }
  }
  last_time = t;
}

// Moves each cursor past the unbroken run of judged notes at its front. An unfinished hold stops
// it, so judged notes can lie beyond the cursor and the loops that start there must still check
// each note's state.
void Judge::advance_cursors(const chart::core::ChartModel& chart) {
  for (std::size_t li = 0; li < lines.size(); ++li) {
    LineProgress& p = lines[li];
    const auto& notes = chart.lines[li].notes;
    while (p.cursor < p.notes.size() && notes[p.notes[p.cursor]].judge.is(Tag::Judged)) ++p.cursor;
  }
}

// ---- feedback ------------------------------------------------------------------------------

void Judge::hit_effect(PlayView& view, const chart::core::ChartModel& chart, std::size_t line,
                       const Note& note, Judgement judgement) const {
  // Reads line_transforms_ and the animations as they were last set. The caller must have filled
  // the transforms for this frame and set the time of the line and note objects, or the effect
  // appears at an old place.
  const chart::core::JudgeLine& l = chart.lines[line];
  const float x = note.object.translation_x.now();
  const float y = note.object.translation_y.now() / view.aspect_ratio();
  const chart::core::Matrix m =
      line_transforms_[line] * chart::core::Matrix::translation(x, y) *
      chart::core::Matrix::rotation(note.object.rotation.now() * chart::core::DEG_TO_RAD);
  // Notes below the line face the other way, so their effect is turned by half a circle.
  const float rotation = l.object.rotation.now() + (note.above ? 0.0f : 180.0f);
  const framework::Color color = note.hit_fx_color ? *note.hit_fx_color : view.pack_hit_color(judgement);
  view.hit_effect(m, rotation, color);
}

// ---- update ----------------------------------------------------------------------------------

void Judge::update(chart::core::Resource& res, chart::core::ChartModel& chart,
                   std::vector<chart::core::BadNote>& bad_notes, FrameRecord frame) {
  ResourceView view(res);
  // Autoplay ignores input, so an empty record is passed, the frame's own events are dropped and
  // the poller is left alone.
  if (res.config.mods.contains(engine::config::Mods::AUTOPLAY)) {
    update(view, chart, bad_notes, JudgeInput{});
    return;
  }
  update(view, chart, bad_notes, gather_input(res.config, std::move(frame)));
}

// Plays every note as Perfect on the first frame at or after its time. Judgements are gathered
// first, and the line transforms are computed only if there are some. Counts and combo are raised
// here directly, so no timing offsets are collected.
void Judge::update_autoplay(PlayView& view, chart::core::ChartModel& chart) {
  const double t = view.time();
  const double speed = view.config().speed;
  pending_.clear();
  for (std::size_t li = 0; li < lines.size(); ++li) {
    LineProgress& p = lines[li];
    auto& notes = chart.lines[li].notes;
    for (std::size_t k = p.cursor; k < p.notes.size(); ++k) {
      const std::uint32_t idx = p.notes[k];
      Note& n = notes[idx];
      // A hold needs two visits: one to start, a later one to finish. If a single frame jumps past
      // both its start and its end, it still finishes only on the next frame.
      if (n.judge.is(Tag::Holding)) {
        if (n.kind.is_hold() && t >= n.kind.end_time) {
          n.judge = JudgeStatus::judged();
          pending_.push_back({li, idx, Judgement::Perfect, std::nullopt});
        }
      } else if (n.judge.is(Tag::NotJudged)) {
        if (n.time > t) break;
        if (n.kind.is_hold()) {
          view.play_hit_sound(n.hitsound);
          log.borrow()->push_back({t, static_cast<std::uint32_t>(li), idx, HoldStart{true}});
          n.judge = JudgeStatus::holding(true, t, (t - n.time) / speed);
        } else {
          n.judge = JudgeStatus::judged();
          pending_.push_back({li, idx, Judgement::Perfect, std::nullopt});
        }
      }
    }
  }
  advance_cursors(chart);
  if (pending_.empty()) return;
  // Each transform below is given all the lines, so every line must be at time t before the first
  // one is computed.
  for (std::size_t li = 0; li < chart.lines.size(); ++li) chart.lines[li].object.set_time(t);
  line_transforms_.resize(chart.lines.size());
  for (std::size_t li = 0; li < chart.lines.size(); ++li)
    line_transforms_[li] = chart.lines[li].now_transform(view.aspect_ratio(), chart.lines);
  for (const Pending& p : pending_) {
    log.borrow()->push_back({t, static_cast<std::uint32_t>(p.line), p.note, Judgement::Perfect});
    ++counts[0];
    ++combo;
    max_combo = std::max(max_combo, combo);
    Note& n = chart.lines[p.line].notes[p.note];
    n.object.set_time(t);
    hit_effect(view, chart, p.line, n, Judgement::Perfect);
    // A hold already sounded when it began, so its completion shows the effect only.
    if (!n.kind.is_hold()) view.play_hit_sound(n.hitsound);
  }
}

// Judges one frame from an already gathered input record. The order of the steps matters: hits by
// touch and key come before the miss check, so a note reached in this frame is not lost to it, and
// commits come last, so matching never sees half-updated counters.
void Judge::update(PlayView& view, chart::core::ChartModel& chart,
                   std::vector<chart::core::BadNote>& bad_notes, const JudgeInput& input) {
  const engine::config::Config& cfg = view.config();
  if (cfg.mods.contains(engine::config::Mods::AUTOPLAY)) {
    update_autoplay(view, chart);
    last_time = view.time() / static_cast<double>(cfg.speed);
    return;
  }
  const double t = view.time();
  const double speed = cfg.speed;
  const float aspect = view.aspect_ratio();
  auto& chart_lines = chart.lines;

  // 1. Pointer events, in play coordinates.
  const engine::PlayViewport vp{input.viewport, cfg.mods.contains(engine::config::Mods::FLIP_X)};
  auto to_play = [&](framework::Vec2 p) { return engine::to_play(p, vp, input.screen_height); };
  pointers_.clear();
  for (const framework::Touch& touch : input.touches)
    pointers_[touch.id] = {to_play(touch.position), touch.time, touch.phase};
  // The left button joins as one more pointer under an id of its own. It has no event time: the
  // infinite value is skipped by step 5 and replaced by the frame's time in step 7.
  if (input.left_button)
    pointers_[engine::kLeftButtonTouch] = {to_play(input.mouse_position), -kInf, *input.left_button};

  // 2. Key events.
  keys_.clear();
  if (cfg.use_keyboard) {
    keys_ = input.frame_keys;
    if (cfg.raw_input || cfg.gamepad_enabled) {
      // The poller reports the keyboard itself then; the window's copies would count twice.
      if (cfg.raw_input) keys_.clear();
      keys_.insert(keys_.end(), input.raw_keys.begin(), input.raw_keys.end());
    }
    // Window and poller events may be mixed here, and step 3 needs each key's press before its
    // release. Events of equal time keep the order in which they came.
    std::stable_sort(
        keys_.begin(), keys_.end(),
        [](const engine::PolledInputEvent& a, const engine::PolledInputEvent& b) { return a.time < b.time; });
  }

  // 3. Key state.
  key_hits_.clear();
  for (const engine::PolledInputEvent& e : keys_) {
    const bool pad = e.key == kPadKind;
    const bool listed = pad || in_preset(cfg.key_preset, e.key);
    // A press counts as a hit once per hold of the key; a repeat of a held key or a key outside
    // the preset is a ghost. The release of an unlisted key is not counted again, while a listed
    // keyboard key released without a known press is.
    if (e.pressed) {
      if (held_keys.contains(e.id) || !listed) {
        ++ghost_count;
        continue;
      }
      held_keys.insert(e.id);
      key_hits_.push_back(e.time);
    } else if (held_keys.erase(e.id) == 0) {
      if (!pad && listed) ++ghost_count;
    }
  }
  // Taken after all events, so a key pressed and released within one frame still hits a note in
  // step 8 but keeps no hold alive in step 9.
  keys_down = static_cast<std::uint32_t>(held_keys.size());

  // 4. Flick tracking over the frame's touch list, spread over the frame.
  {
    const double now = t / speed;
    const std::size_t n = input.frame_touches.size();
    for (std::size_t k = 0; k < n; ++k) {
      const framework::Touch& touch = input.frame_touches[k];
      // Touches get evenly spaced times strictly inside the frame, in real seconds. Three touches
      // between 5.00 and 5.04 are placed at 5.01, 5.02 and 5.03.
      const auto time = static_cast<float>(last_time + static_cast<double>(k + 1) * (now - last_time) /
                                                           static_cast<double>(n + 1));
      const framework::Vec2 pos{touch.position.x / input.screen_width * 2 - 1,
                                touch.position.y / input.screen_height * 2 - 1};
      switch (touch.phase) {
        case TouchPhase::Started: {
          trackers[touch.id] = FlickTracker{false, pos, time, false};
          // The pointer list may already show a later phase for this id. Setting it back to
          // Started, or adding the pointer if it is absent, keeps a touch that began within the
          // frame from losing its hit.
          auto it = pointers_.find(touch.id);
          if (it != pointers_.end())
            it->second.phase = TouchPhase::Started;
          else
            pointers_[touch.id] = {to_play(touch.position), touch.time, TouchPhase::Started};
          break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
          trackers.erase(touch.id);
          break;
        case TouchPhase::Stationary:
        case TouchPhase::Moved: {
          auto it = trackers.find(touch.id);
          // A touch whose start was not tracked, for instance one held across reset(), cannot
          // flick until it is lifted and put down again.
          if (it == trackers.end()) break;
          FlickTracker& tr = it->second;
          const float dx = pos.x - tr.last_position.x, dy = pos.y - tr.last_position.y;
          tr.last_position = pos;
          // The first entry after the start only sets a reference; speed is measured from the
          // second on. Once set, the flag stays until step 7 spends it on a flick or the tracker
          // goes.
          if (tr.has_moved && !tr.flicked)
            tr.flicked = std::sqrt(dx * dx + dy * dy) / (time - tr.last_move_time) >= 2 * kFlickSpeed;
          tr.has_moved = true;
          tr.last_move_time = time;
          break;
        }
      }
    }
  }

  // 5. Chart times of the pointer events.
  for (auto& [id, p] : pointers_)
    if (std::isfinite(p.time)) p.time = t - (input.now - p.time) * speed;

  // 6. Every pointer in every line's frame; only the position along the line is used.
  const std::size_t np = pointers_.size();
  for (chart::core::JudgeLine& line : chart_lines) line.object.set_time(t);
  line_transforms_.resize(chart_lines.size());
  // One row per line, one column per pointer in the iteration order of pointers_. Step 7 counts
  // through the map in the same order, so nothing may be added or removed in between. NaN marks a
  // pointer with no usable position on that line, such as under a transform that cannot be
  // inverted.
  mapped_.assign(chart_lines.size() * np, std::numeric_limits<float>::quiet_NaN());
  for (std::size_t li = 0; li < chart_lines.size(); ++li) {
    line_transforms_[li] = chart_lines[li].now_transform(aspect, chart_lines);
    if (np == 0) continue;
    const chart::core::Matrix inv = line_transforms_[li].inverse();
    std::size_t e = 0;
    for (const auto& [id, p] : pointers_) {
      const framework::Vec2 q = inv.transform_point({p.position.x, -p.position.y});
      if (std::isfinite(q.x) && std::isfinite(q.y)) mapped_[li * np + e] = q.x;
      ++e;
    }
  }
  // Tells whether a pointer is within reach of the note along its line, whatever the pointer's
  // phase. It reads the note's x as last set, so callers set translation_x to t first. A
  // judge_area of 2 doubles the reach.
  auto near_pointer = [&](std::size_t li, const Note& n) {
    const float x = note_x(n);
    for (std::size_t e = 0; e < np; ++e) {
      const float m = mapped_[li * np + e];
      if (!std::isnan(m) && std::abs(x - m) / n.judge_area <= kReach) return true;
    }
    return false;
  };

  pending_.clear();

  // 7. Touch starts, and touches that flicked.
  {
    std::size_t e = 0;
    for (auto& [id, p] : pointers_) {
      // Counted before any `continue`, so a skipped pointer still takes up its column in mapped_.
      const std::size_t ei = e++;
      FlickTracker* tracker = nullptr;
      const bool started = p.phase == TouchPhase::Started;
      if (!started) {
        if (p.phase != TouchPhase::Stationary && p.phase != TouchPhase::Moved) continue;
        auto it = trackers.find(id);
        if (it == trackers.end() || !it->second.flicked) continue;
        tracker = &it->second;
      }
      const double te = std::isfinite(p.time) ? p.time : t;
      double best_score = kWorstScore;
      double best_dt = kBad;
      std::optional<std::pair<std::size_t, std::uint32_t>> candidate;
      for (std::size_t li = 0; li < lines.size(); ++li) {
        const float mx = mapped_[li * np + ei];
        if (std::isnan(mx)) continue;
        const LineProgress& lp = lines[li];
        auto& notes = chart_lines[li].notes;
        for (std::size_t k = lp.cursor; k < lp.notes.size(); ++k) {
          const std::uint32_t idx = lp.notes[k];
          Note& n = notes[idx];
          double dt = (n.time - te) / speed;
          // Notes are in time order and no score is below its dt, so nothing later can win;
          // stopping before the skips below keeps a line of other notes from being walked
          // to its end.
          if (dt >= best_score) break;
          // Pre-judged notes stay in the running on purpose: one that is nearest absorbs the touch
          // instead of letting it fall through to the next note.
          if (n.judge.is(Tag::Judged) || n.judge.is(Tag::Holding)) continue;
          if (!started && !is_flick_or_drag(n)) continue;
          if (dt < 0) dt = std::max(0.0, -dt - kLateAllowance);
          // The line stands at the frame's time, but the note's x is taken at the moment of the
          // touch.
          n.object.translation_x.set_time(te);
          const float d = std::abs(note_x(n) - mx) / n.judge_area;
          if (d > kReach) continue;
          if (dt > (is_tap(n) ? kBad : kGood)) continue;
          // Puts taps and holds ahead: a tap 0.10 s away scores 0.10 and beats a flick exactly on
          // time, which scores 0.16, when both are close enough in x.
          if (is_flick_or_drag(n)) dt += kGood;
          // Distance is free up to kFullScoreReach and then adds to the time error. At the edge of
          // the reach it adds 0.2 * (0.23625 / 0.13175 - 1), about 0.159; with a tap's limit of
          // 0.22 that is the worst score allowed. On a tie the note found first stays.
          const double score = 0.2 * std::max(0.0, static_cast<double>(d / kFullScoreReach) - 1.0) + dt;
          if (score < best_score) {
            best_score = score;
            best_dt = dt;
            candidate = {li, idx};
          }
        }
      }
      if (!candidate) continue;
      const auto [li, idx] = *candidate;
      Note& n = chart_lines[li].notes[idx];
      // The drag uses up the touch, so no tap behind it is hit. The drag itself is judged by
      // contact in step 9.
      if (n.kind.type == NoteType::Drag) {
        QUIL_DEBUG(kTarget, "reject by drag");
        continue;
      }
      if (!started) {
        // The flick is only reserved here and completes in step 10 when its time comes. Clearing
        // the flag makes one swipe answer for one flick.
        n.judge = JudgeStatus::pre_judged();
        tracker->flicked = false;
        continue;
      }
      switch (n.kind.type) {
        case NoteType::Flick:
        case NoteType::Drag:
          break;
        case NoteType::Hold: {
          const bool perfect = best_dt <= kPerfect;
          view.play_hit_sound(n.hitsound);
          log.borrow()->push_back({te, static_cast<std::uint32_t>(li), idx, HoldStart{perfect}});
          n.judge = JudgeStatus::holding(perfect, te);
          break;
        }
        case NoteType::Click:
          if (!n.judge.is(Tag::NotJudged)) break;
          if (best_dt <= kGood) {
            n.judge = JudgeStatus::judged();
            pending_.push_back({li, idx, best_dt <= kPerfect ? Judgement::Perfect : Judgement::Good, te});
          } else {
            // The Bad is queued at once, yet the note stays pre-judged instead of judged, so
            // further touches on it are absorbed until step 10 closes it.
            n.judge = JudgeStatus::pre_judged();
            pending_.push_back({li, idx, Judgement::Bad, std::nullopt});
          }
          break;
      }
    }
  }

  // 8. Key hits: the earliest pending tap or hold of any line.
  for (const double k : key_hits_) {
    // Brings the key's time into chart time, not below zero. At speed 1.5, a key pressed 0.02 s
    // before now lies 0.03 chart seconds before t.
    const double tk = std::max(0.0, t - (input.now - k) * speed);
    std::optional<std::pair<std::size_t, std::uint32_t>> found;
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const LineProgress& lp = lines[li];
      const auto& notes = chart_lines[li].notes;
      for (std::size_t c = lp.cursor; c < lp.notes.size(); ++c) {
        const Note& n = notes[lp.notes[c]];
        // Beyond every key window: whatever follows on this line is out of reach too.
        if (n.time > tk + kBad * speed) break;
        if (!n.judge.is(Tag::NotJudged) || !(is_tap(n) || n.kind.is_hold())) continue;
        // Keys have no position, so the earliest open tap or hold over all lines wins. Notes of a
        // line are in time order, so its first match is enough; on equal times the lower line
        // index stays.
        if (!found || n.time < chart_lines[found->first].notes[found->second].time) found = {li, lp.notes[c]};
        break;
      }
    }
    if (!found) break;
    const auto [li, idx] = *found;
    Note& n = chart_lines[li].notes[idx];
    // Early and late count alike here, without the allowance that touches get.
    const double dt = std::abs(tk - n.time) / speed;
    if (dt > (n.kind.is_hold() ? kGood : kBad)) continue;
    if (n.kind.is_hold()) {
      const bool perfect = dt <= kPerfect;
      view.play_hit_sound(n.hitsound);
      log.borrow()->push_back({tk, static_cast<std::uint32_t>(li), idx, HoldStart{perfect}});
      n.judge = JudgeStatus::holding(perfect, tk);
    } else {
      n.judge = JudgeStatus::judged();
      pending_.push_back({li, idx,
                          dt <= kPerfect ? Judgement::Perfect
                          : dt <= kGood  ? Judgement::Good
                                         : Judgement::Bad,
                          std::nullopt});
    }
  }

  // 9. Holds, misses and pre-judging.
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const LineProgress& lp = lines[li];
    auto& notes = chart_lines[li].notes;
    for (std::size_t c = lp.cursor; c < lp.notes.size(); ++c) {
      const std::uint32_t idx = lp.notes[c];
      Note& n = notes[idx];
      if (n.judge.is(Tag::Holding)) {
        if (!n.kind.is_hold()) continue;
        // Within the last 0.22 s the hold is as good as done: letting go no longer loses it, and
        // step 10 completes it at its end time.
        if ((n.kind.end_time - t) / speed <= kNearEnd) {
          n.judge.near_end = true;
          continue;
        }
        n.object.translation_x.set_time(t);
        // Any held key keeps every hold alive, wherever it is. When contact ends, the first frame
        // without it notes the time; with release noted at 10.00 the hold survives 10.03 and is
        // missed at 10.06. Contact in between sets the time back to infinity.
        if (keys_down > 0 || near_pointer(li, n)) {
          n.judge.release_time = kInf;
        } else if (t > n.judge.release_time + kReleaseGrace) {
          n.judge = JudgeStatus::judged();
          pending_.push_back({li, idx, Judgement::Miss, std::nullopt});
        } else if (std::isinf(n.judge.release_time)) {
          n.judge.release_time = t;
        }
        continue;
      }
      if (!n.judge.is(Tag::NotJudged)) continue;
      const double dt = (t - n.time) / speed;
      if (dt > kBad) {
        n.judge = JudgeStatus::judged();
        pending_.push_back({li, idx, Judgement::Miss, std::nullopt});
        continue;
      }
      // Notes are in time order, so every later one is still further ahead and can be neither
      // missed nor pre-judged yet.
      if (dt < -kBad) break;
      // A held key catches any drag or flick inside the window. Without one, a drag needs a
      // pointer near it, while a flick is left to step 7.
      if (n.kind.type == NoteType::Drag || (n.kind.type == NoteType::Flick && keys_down > 0)) {
        if (keys_down > 0) {
          n.judge = JudgeStatus::pre_judged();
        } else {
          n.object.translation_x.set_time(t);
          if (std::abs(dt) <= kBad && near_pointer(li, n)) n.judge = JudgeStatus::pre_judged();
        }
      }
    }
  }

  // 10. Completions.
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const LineProgress& lp = lines[li];
    auto& notes = chart_lines[li].notes;
    for (std::size_t c = lp.cursor; c < lp.notes.size(); ++c) {
      const std::uint32_t idx = lp.notes[c];
      Note& n = notes[idx];
      // Taps stop here; a flick, drag or hold completes only once its own time is reached,
      // so nothing this far ahead completes either.
      if (n.time > t + kTapLookAhead) break;
      if (n.kind.is_hold() && n.judge.is(Tag::Holding)) {
        if (n.judge.near_end && t >= n.kind.end_time) {
          const Judgement j = n.judge.perfect ? Judgement::Perfect : Judgement::Good;
          // Kept before the state is overwritten, so that commit measures the hold's offset from
          // the moment it was first hit rather than from its end.
          const double hit = n.judge.hit_time;
          n.judge = JudgeStatus::judged();
          pending_.push_back({li, idx, j, hit});
        }
      } else if (!is_tap(n)) {
        // A flick or drag caught early waits for its own time: one touched at 9.9 for a note at
        // 10.0 completes on the first frame at or after 10.0, and always as Perfect.
        if (n.judge.is(Tag::PreJudged) && t >= n.time) {
          n.judge = JudgeStatus::judged();
          pending_.push_back({li, idx, Judgement::Perfect, std::nullopt});
        }
      } else if (n.judge.is(Tag::PreJudged)) {
        // The Bad of this tap was queued in step 7, so only its state is closed; queueing again
        // would count the note twice.
        n.judge = JudgeStatus::judged();
      }
    }
  }

  // 11. Commit, with the feedback of each judgement.
  for (const Pending& p : pending_) {
    chart::core::JudgeLine& line = chart_lines[p.line];
    line.object.set_time(t);
    line.height.set_time(t);
    line.incline.set_time(t);
    Note& n = line.notes[p.note];
    n.object.set_time(t);
    double offset = 0;
    if (p.judgement == Judgement::Miss)
      offset = kMissOffset;
    else if (!is_flick_or_drag(n))
      offset = (p.time.value_or(t) - n.time) / speed;
    commit(t, p.judgement, static_cast<std::uint32_t>(p.line), p.note, offset, !is_flick_or_drag(n));
    // A hold gave its sound when it started, and its end brings neither sound nor effect.
    if (n.kind.is_hold()) continue;
    switch (p.judgement) {
      case Judgement::Perfect:
      case Judgement::Good:
        hit_effect(view, chart, p.line, n, p.judgement);
        view.play_hit_sound(n.hitsound);
        break;
      case Judgement::Bad: {
        // Where the chart draws the note now: its distance from the line and the line's
        // control curves at that distance.
        const float line_height = line.height.now();
        auto ctrl = line.ctrl.borrow();
        // The control curves depend on the note's height above the line, so this must come before
        // their values are read here and in object_matrix.
        ctrl->set_height(chart::core::ctrl_height(n, line_height));
        const double s = n.speed * ctrl->y.now_opt().value_or(1.0f);
        const double d = n.height / aspect * s - line_height / aspect * s;
        const float incline =
            line.incline.empty() ? 0.0f : std::sin(line.incline.now() * chart::core::DEG_TO_RAD);
        chart::core::Matrix m = line_transforms_[p.line];
        // A note below the line is drawn mirrored across it; the flip goes in before the note's
        // own matrix so that its distance is mirrored too.
        if (!n.above) m = m * chart::core::Matrix::scaling(1, -1);
        m = m * n.object_matrix(*ctrl, static_cast<float>(d), incline, aspect, view.uniform_note_scale());
        bad_notes.push_back({n.kind.type, t, m});
        break;
      }
      case Judgement::Miss:
        break;
    }
  }

  // 12.
  advance_cursors(chart);
  // Kept in real seconds, the scale on which the next frame's step 4 spreads its touches.
  last_time = t / speed;
}

}  // namespace play::judge
