// The offset estimate: by how many seconds the notes must move to line up with the
// music's onsets. A positive offset means the onsets come later than the notes: a note at
// chart time t matches the music at t + offset.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "auto-offset/audio/superflux.h"
#include "auto-offset/note/weighted_gaussian.h"

namespace auto_offset {

struct EstimateParams {
  double range = 0.3;   // the search covers base - range .. base + range, s
  double step = 0.005;  // grid and offset resolution, s
  double base = 0.0;    // the offset at the centre of the search, s
};

struct CrossCorrelation {
  std::vector<float> scores;  // one per lag, -L .. L
  std::size_t best_index = 0;
  double peak_dot = 0.0;  // unnormalised dot product at the best lag
  double note_energy = 0.0;
  double audio_energy = 0.0;
  float peak = 0.0f;
};

struct CurvePoint {
  double offset = 0.0;
  float score = 0.0f;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// The empty estimate (degenerate input) has an empty curve, every number 0 and is not
// confident. The analysis reports no errors: that flag is the only sign.
struct OffsetEstimate {
  std::vector<CurvePoint> curve;  // one per candidate offset, ascending
  double best_offset = 0.0;
  double peak = 0.0;
  double peak_dot = 0.0;
  double note_energy = 0.0;
  double audio_energy = 0.0;
  bool confident = false;  // peak > 0.2
};

// first, first + step, ... up to the first time at or past `last`: ⌈(last - first) / step⌉
// + 1 times (one time when that count is negative or NaN).
std::vector<double> time_grid(double first, double last, double step);

// Scores of note[t] · audio[t + lag] for lag -max_lag .. max_lag, normalised by the
// energies of the whole signals and clamped to [0, 1]; the first best lag wins ties.
CrossCorrelation cross_correlate(std::span<const float> note, std::span<const float> audio,
                                 std::size_t max_lag);

// Searches base ± range in steps of `step` for the offset that best lines the note signal
// up with the onsets over a song of `duration` seconds. A duration ≤ 0, a step ≤ 0 or a
// parameter that is not finite gives the empty estimate.
OffsetEstimate estimate_offset(const OnsetSignal& onset, const WeightedGaussian& notes, double duration,
                               const EstimateParams& params);

}  // namespace auto_offset
