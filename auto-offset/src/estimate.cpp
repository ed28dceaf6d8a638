/*
 * Finds the time offset between a note signal and an onset signal by sampling both on evenly
 * spaced times and scoring a range of shifts between them. estimate_offset rejects unusable
 * parameters, builds the times with time_grid, samples the two signals and passes them to
 * cross_correlate. The scores come back indexed by lag, from the most negative upwards, and are
 * turned into offsets in seconds around the base. No state is kept between calls.
 */
#include "auto-offset/estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "support/saturate.h"

namespace auto_offset {

std::vector<double> time_grid(double first, double last, double step) {
  // The count rounds up, so 0 to 0.9 in steps of 0.25 gives ⌈3.6⌉ = 4 steps and five times, ending
  // at 1.0.
  const std::size_t n = support::saturating_cast<std::size_t>(std::ceil((last - first) / step));
  std::vector<double> grid;
  grid.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) grid.push_back(first + static_cast<double>(i) * step);
  return grid;
}

CrossCorrelation cross_correlate(std::span<const float> note, std::span<const float> audio,
                                 std::size_t max_lag) {
  CrossCorrelation out;
  const std::size_t m = std::min(note.size(), audio.size());
  if (m == 0) return out;

  auto energy = [](std::span<const float> v) {
    double sum = -0.0;
    for (const float x : v) sum += static_cast<double>(x) * static_cast<double>(x);
    return sum;
  };
  out.note_energy = energy(note);
  out.audio_energy = energy(audio);
  const double norm = out.note_energy * out.audio_energy;

  const auto lag_max = static_cast<std::int64_t>(max_lag);
  const auto len = static_cast<std::int64_t>(m);
  const auto audio_len = static_cast<std::int64_t>(audio.size());
  out.scores.reserve(2 * max_lag + 1);
  std::vector<double> dots;
  dots.reserve(2 * max_lag + 1);
  for (std::int64_t lag = -lag_max; lag <= lag_max; ++lag) {
    // Only the t whose t + lag falls inside the audio take part.
    const std::int64_t lo = std::max<std::int64_t>(0, -lag);
    // With 5 samples on both sides, lag 2 covers t = 0 to 2 and lag -2 covers t = 2 to 4. A lag
    // past the ends leaves lo >= hi, so the dot stays 0.
    const std::int64_t hi = std::min(len, audio_len - lag);
    double dot = 0.0;
    for (std::int64_t t = lo; t < hi; ++t)
      dot += static_cast<double>(note[static_cast<std::size_t>(t)]) *
             static_cast<double>(audio[static_cast<std::size_t>(t + lag)]);
    dots.push_back(dot);
    out.scores.push_back(norm > 0.0 ? static_cast<float>(std::clamp(dot / std::sqrt(norm), 0.0, 1.0)) : 0.0f);
  }

  // Zero lag sits at index max_lag and remains the answer by default only if every score is NaN.
  // When the scores are all 0, index 0 wins, the most negative lag.
  out.best_index = max_lag;
  float best = -std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < out.scores.size(); ++k) {
    if (out.scores[k] > best) {  // a later equal score does not win; NaN never does
      best = out.scores[k];
      out.best_index = k;
    }
  }
  out.peak = out.scores[out.best_index];
  out.peak_dot = dots[out.best_index];
  return out;
}

OffsetEstimate estimate_offset(const OnsetSignal& onset, const WeightedGaussian& notes, double duration,
                               const EstimateParams& params) {
  const auto [range, step, base] = params;
  if (!std::isfinite(duration) || !std::isfinite(range) || !std::isfinite(step) || !std::isfinite(base) ||
      step <= 0.0 || duration <= 0.0)
    return {};

  const std::vector<double> grid = time_grid(base - range, duration + base + range, step);
  const std::vector<float> audio = onset.sample(grid);
  // The note signal runs from -range while the audio runs from base - range.
  std::vector<double> note_times(grid.size());
  // Taking the base off here makes lag k stand for the offset base + k * step.
  for (std::size_t i = 0; i < grid.size(); ++i) note_times[i] = grid[i] - base;
  const std::vector<float> note = notes.sample(note_times);
  if (audio.empty() || note.empty()) return {};

  const std::size_t lag = support::saturating_cast<std::size_t>(std::ceil(range / step));
  const CrossCorrelation c = cross_correlate(note, audio, lag);

  OffsetEstimate out;
  out.curve.reserve(c.scores.size());
  // The indices become signed before the subtraction, since an unsigned i below lag would wrap to
  // a huge value.
  const auto shift = [&](std::size_t i) {
    return static_cast<double>(static_cast<std::int64_t>(i) - static_cast<std::int64_t>(lag));
  };
  for (std::size_t i = 0; i < c.scores.size(); ++i)
    out.curve.push_back({shift(i) * step + base, c.scores[i]});
  out.best_offset = base + step * shift(c.best_index);
  out.peak = static_cast<double>(c.peak);
  out.peak_dot = c.peak_dot;
  out.note_energy = c.note_energy;
  out.audio_energy = c.audio_energy;
  out.confident = out.peak > 0.2;
  return out;
}

}  // namespace auto_offset
