#pragma once
// The judge: once per frame of play it decides which notes the player hit, how well, and
// which were missed. Its results live in each note's judge status, in its counters and in
// its log; a hit also makes its sound, its hit effect or, for a Bad, a red fading copy.
//
// Touches and the left mouse button are matched to notes by time and by distance along the
// note's line; key and gamepad presses by time alone. Times are chart seconds, and every
// difference between an input and a note is divided by the playback speed, so the windows
// below are seconds of real time. Window thread only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "engine/config.h"
#include "chart/core/chart.h"
#include "chart/core/exclusive.h"
#include "chart/core/matrix.h"
#include "chart/core/note.h"
#include "chart/core/render.h"
#include "engine/ext/viewport.h"
#include "engine/desktop/input.h"
#include "framework/color.h"
#include "framework/input.h"
#include "framework/math.h"

namespace chart::core {
class Resource;
}

namespace play::judge {

enum class Judgement : std::uint8_t { Perfect = 0, Good = 1, Bad = 2, Miss = 3 };
static_assert(sizeof(Judgement) == 1);

// A hold whose head was hit; `perfect` when the head was within the perfect window.
struct HoldStart {
  bool perfect = false;
  bool operator==(const HoldStart&) const = default;
};

struct JudgeLogEntry {
  double time = 0;  // chart seconds
  std::uint32_t line = 0;
  std::uint32_t note = 0;  // index within the line's notes
  std::variant<Judgement, HoldStart> outcome;
  bool operator==(const JudgeLogEntry&) const = default;
};

// Per line: the line's notes that are not fake, by time (ties in index order), and the
// first of them that is not yet Judged. Cursors only move forward between resets.
struct LineProgress {
  std::vector<std::uint32_t> notes;
  std::size_t cursor = 0;
};

// A touch's movement, in screen-normalised units (x / width × 2 − 1, y likewise).
struct FlickTracker {
  bool has_moved = false;
  framework::Vec2 last_position;
  float last_move_time = 0;
  bool flicked = false;  // a flick gesture waits to be used
};

// What the results scene shows of a play.
struct PlayResult {
  std::array<std::uint32_t, 4> counts{};  // by Judgement
  std::array<std::uint32_t, 4> early{};
  std::array<std::uint32_t, 4> late{};
  double accuracy = 0;
  std::uint32_t score = 0;
  std::uint32_t max_combo = 0;
  std::uint32_t num_of_notes = 0;
  std::uint32_t early_good = 0;  // recorded Good offsets below 0
  std::uint32_t late_good = 0;   // the other recorded Good offsets
  // The standard deviation, in seconds, of the hit offsets of the notes judged Perfect or
  // Good (flicks and drags, which have no hit time, left out); 0 without such hits.
  float error_spread = 0;
  std::uint32_t ghost_count = 0;  // the game scene copies the judge's count in
  bool operator==(const PlayResult&) const = default;
};

// Everything one update reads of the player, gathered once: tests build it by hand.
struct JudgeInput {
  std::vector<framework::Touch> touches;  // the window's current touches, window pixels
  // The left mouse button this frame: Started when it went down, Moved while held, Ended
  // when it went up; none otherwise.
  std::optional<framework::TouchPhase> left_button;
  framework::Vec2 mouse_position;                    // window pixels
  std::vector<framework::Touch> frame_touches;       // the frame input's touch list, window pixels
  std::vector<engine::PolledInputEvent> frame_keys;  // the frame input's key presses and releases
  std::vector<engine::PolledInputEvent> raw_keys;    // what the input poller queued
  double now = 0;                                    // the performance counter, seconds
  engine::Viewport viewport;                         // where the chart is drawn
  float screen_width = 0;                            // logical window pixels
  float screen_height = 0;
};

// The frame's touches and key events as the caller collected them from the UI's frame
// input, so that the judge needs nothing of the toolkit.
struct FrameRecord {
  std::vector<framework::Touch> touches;       // window pixels
  std::vector<engine::PolledInputEvent> keys;  // the key presses, then the releases
};

// Gathers the input from the window, the frame's record and the poller, and publishes the
// poller switches (which starts the poller once either is on). The record's keys, like the
// poller's queue, are taken only when the keyboard is used; the queue only when a switch is
// on as well.
JudgeInput gather_input(const engine::config::Config& config, FrameRecord frame);

// The part of the play resources the judge reads and acts through. The game's resources
// implement it (`ResourceView`); tests pass a recorder.
class PlayView {
 public:
  virtual ~PlayView() = default;
  virtual const engine::config::Config& config() const = 0;
  virtual double time() const = 0;  // the chart time
  virtual float aspect_ratio() const = 0;
  virtual bool uniform_note_scale() const = 0;
  virtual void play_hit_sound(const chart::core::HitSound& sound) = 0;
  // A hit effect at the origin of `transform` (chart space); rotation in degrees.
  virtual void hit_effect(const chart::core::Matrix& transform, float rotation, framework::Color color) = 0;
  // The pack's tint of a Perfect or Good hit effect (white when the pack does not tint).
  virtual framework::Color pack_hit_color(Judgement judgement) const = 0;
};

class ResourceView final : public PlayView {
 public:
  explicit ResourceView(chart::core::Resource& res) : res_(res) {}
  const engine::config::Config& config() const override;
  double time() const override;
  float aspect_ratio() const override;
  bool uniform_note_scale() const override;
  void play_hit_sound(const chart::core::HitSound& sound) override;
  void hit_effect(const chart::core::Matrix& transform, float rotation, framework::Color color) override;
  framework::Color pack_hit_color(Judgement judgement) const override;

 private:
  chart::core::Resource& res_;
};

class Judge {
 public:
  // Builds the line progress of `chart` and discards whatever the poller has queued.
  explicit Judge(const chart::core::ChartModel& chart);
  // The same without touching the poller's queue (tests, benchmarks, fuzzing).
  static Judge without_poller(const chart::core::ChartModel& chart);

  void reset();
  // The frame's step at the view's chart time, with the input gathered from the window and
  // the frame's record.
  void update(chart::core::Resource& res, chart::core::ChartModel& chart,
              std::vector<chart::core::BadNote>& bad_notes, FrameRecord frame = {});
  // The same over a view and an input record (not read under autoplay).
  void update(PlayView& view, chart::core::ChartModel& chart, std::vector<chart::core::BadNote>& bad_notes,
              const JudgeInput& input);
  // Marks every note before `t` Judged, counting and showing nothing.
  void fast_forward(chart::core::ChartModel& chart, double t);
  // `timed`: the offset is a hit's own (flicks and drags have none, and count 0).
  void commit(double t, Judgement judgement, std::uint32_t line, std::uint32_t note, double offset,
              bool timed = true);

  double accuracy() const;
  std::uint32_t score() const;
  PlayResult result() const;

  // The log's entries so far; the log is left empty.
  std::vector<JudgeLogEntry> take_log();

  std::vector<LineProgress> lines;
  std::map<std::uint64_t, FlickTracker> trackers;
  double last_time = 0;
  std::uint32_t keys_down = 0;
  std::set<std::uint64_t> held_keys;
  std::uint32_t ghost_count = 0;
  std::vector<double> good_offsets;
  // The timed offsets of Perfect and Good hits, summed as they come (Welford's running
  // mean and squared deviations), for the result's spread.
  std::uint32_t hit_count = 0;
  double hit_mean = 0, hit_m2 = 0;
  std::array<std::uint32_t, 4> counts{};
  std::array<std::uint32_t, 4> early{};
  std::array<std::uint32_t, 4> late{};
  std::uint32_t combo = 0;
  std::uint32_t max_combo = 0;
  std::uint32_t num_of_notes = 0;
  chart::core::Exclusive<std::vector<JudgeLogEntry>> log;

 private:
  struct Pending {
    std::size_t line;
    std::uint32_t note;
    Judgement judgement;
    std::optional<double> time;
  };
  struct Pointer {
    framework::Vec2 position;  // play coordinates
    double time;               // performance-counter seconds, then chart seconds; -inf without one
    framework::TouchPhase phase;
  };

  Judge(const chart::core::ChartModel& chart, bool drain_poller);
  void update_autoplay(PlayView& view, chart::core::ChartModel& chart);
  void hit_effect(PlayView& view, const chart::core::ChartModel& chart, std::size_t line,
                  const chart::core::Note& note, Judgement judgement) const;
  void advance_cursors(const chart::core::ChartModel& chart);

  // Per-update scratch, kept so that updates allocate little once they have run.
  std::map<std::uint64_t, Pointer> pointers_;
  std::vector<float> mapped_;  // mapped x of each pointer on each line; NaN when not valid
  std::vector<engine::PolledInputEvent> keys_;
  std::vector<double> key_hits_;
  std::vector<Pending> pending_;
  std::vector<chart::core::Matrix> line_transforms_;
};

}  // namespace play::judge
