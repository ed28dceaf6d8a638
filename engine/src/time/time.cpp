/*
 * Keeps a clock whose position is (real time - start_) * speed, so resuming, seeking and following
 * the music all work by moving start_. Both resume and seek_to also set wait_, which holds off the
 * corrections in update for kHoldOff.
 */
#include "engine/time.h"

#include <chrono>
#include <cmath>

#include "engine/config.h"
#include "support/panic.h"

namespace engine {

namespace {
TimeManager::TimeSource since_now() {
  auto origin = std::chrono::steady_clock::now();
  return [origin] {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin)
                  .count();
    return double(ns / 1'000'000'000) + double(ns % 1'000'000'000) / 1e9;
  };
}
}  // namespace

TimeManager::TimeManager(TimeSource source, double speed_, bool adjust_)
    : speed(speed_), adjust(adjust_), source_(std::move(source)) {
  start_ = source_();
}

TimeManager::TimeManager(double speed_, bool adjust_) : TimeManager(since_now(), speed_, adjust_) {}

TimeManager TimeManager::from_config(const config::Config& config) {
  return TimeManager(1.0, config.adjust_time_new);
}

TimeManager TimeManager::manual(TimeSource source) { return TimeManager(std::move(source), 1.0, false); }

void TimeManager::pause() { paused_at_ = real_time(); }

void TimeManager::resume() {
  support::check(paused_at_.has_value(), "resume called on a running clock");
  double r = real_time();
  // Paused at 10 and resumed at 13, start_ moves by 3, so the position continues where it stopped.
  start_ += r - *paused_at_;
  paused_at_.reset();
  wait_ = real_time() + kHoldOff;
}

void TimeManager::reset() {
  start_ = real_time();
  paused_at_.reset();
  wait_ = -std::numeric_limits<double>::infinity();
}

void TimeManager::seek_to(double t) {
  double base = paused_at_ ? *paused_at_ : real_time();
  // Seeking to 6 at speed 2 with base 20 sets start_ to 17, as (20 - 17) * 2 is 6.
  start_ = base - t / speed;
  wait_ = real_time() + kHoldOff;
}

void TimeManager::update(double music_position) {
  if (!adjust) return;
  // A position that is not finite would poison start for good.
  if (!std::isfinite(music_position)) return;
  double r = real_time();
  if (!(r > wait_) || paused_at_) return;
  double now = (real_time() - start_) * speed;
  // Music ahead of the clock lowers start_, which moves the clock forward by a share of the gap.
  start_ -= (music_position - now) * adjust_gain;
}

}  // namespace engine
