#pragma once
// The clock of play and animated screens: a real-time source turned into a clock time
// that pauses, seeks, runs at a speed and drifts toward the music position during play.

#include <functional>
#include <limits>
#include <optional>

namespace engine {

namespace config {
struct Config;
}

class TimeManager {
 public:
  // Seconds of real time; must never go backwards.
  using TimeSource = std::function<double()>;

  // Speed 1, adjust off, over the default source (monotonic seconds since creation).
  TimeManager() : TimeManager(1.0, false) {}
  TimeManager(double speed, bool adjust);
  // Speed 1, adjust from the settings' adjust_time_new.
  static TimeManager from_config(const config::Config& config);
  // A running clock over `source`, speed 1, adjust off.
  static TimeManager manual(TimeSource source);

  double real_time() const { return source_(); }
  double now() const { return ((paused_at_ ? *paused_at_ : real_time()) - start_) * speed; }
  bool paused() const { return paused_at_.has_value(); }

  void pause();
  // Only after pause.
  void resume();
  // Runs from 0 again, unpaused, without hold-off.
  void reset();
  // Shows clock time t at once; a paused clock stays paused.
  void seek_to(double t);
  // Once per frame during play: removes `adjust_gain` of the gap to the music position.
  void update(double music_position);

  // The clock's start and the end of its hold-off: touches are delivered at moments of
  // their own and the clock is put back afterwards, hold-off included, so that frequent
  // touches never keep it from following the music.
  struct Marks {
    double start;
    double wait;
  };
  Marks marks() const { return {start_, wait_}; }
  void restore(Marks m) {
    start_ = m.start;
    wait_ = m.wait;
  }

  double speed = 1.0;
  bool adjust = false;
  // Fraction of the gap removed per update; the offset page uses a larger one.
  double adjust_gain = 0.003;

 private:
  // Real time for which update keeps its hands off after a seek or a resume.
  static constexpr double kHoldOff = 0.1;

  TimeManager(TimeSource source, double speed, bool adjust);

  std::optional<double> paused_at_;
  TimeSource source_;
  double start_ = 0.0;
  double wait_ = -std::numeric_limits<double>::infinity();
};

}  // namespace engine
