// The note signal: one Gaussian pulse per group of simultaneous notes, weighted by the
// group's size, with regular runs of drag notes damped (a drag stream would otherwise
// outweigh the few notes that mark the beat).
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace auto_offset {

// Only drags are told apart from the other kinds.
enum class NoteKind { Click, Hold, Flick, Drag };

struct AnalysisNote {
  double time = 0.0;  // seconds of chart time
  NoteKind kind = NoteKind::Click;
};

struct WeightedGaussianParams {
  std::size_t min_streak = 5;           // fewest drag groups that make a regular run
  double max_streak_gap = 0.12;         // largest gap between two groups of a run, s
  double streak_gap_tolerance = 0.008;  // how far a gap may differ from the run's first gap, s
  double merge_tolerance = 0.0001;      // notes this close to a group's first note join it, s
  float max_weight = 2.0f;              // the largest weight of a group
  float streak_drag_weight = 0.2f;      // each drag of a regular run
  float drag_weight = 1.0f;             // each other drag
};

struct Pulse {
  double time = 0.0;
  float weight = 0.0f;  // in (0, max_weight]
  friend bool operator==(const Pulse&, const Pulse&) = default;
};

struct WeightedGaussian {
  std::vector<Pulse> pulses;  // ascending time
  double sigma = 0.0;         // pulse width, s

  // The sum of every pulse's weight × exp(-z² / 2) at each time, z = (t - time) / sigma.
  // Only pulses within ±15σ are visited, which relies on `pulses` being in ascending time
  // (as weighted_gaussian makes them) and gives the full sum bit for bit.
  std::vector<float> sample(std::span<const double> times) const;
};

WeightedGaussian weighted_gaussian(std::vector<AnalysisNote> notes, double sigma);
WeightedGaussian weighted_gaussian_with(std::vector<AnalysisNote> notes, double sigma,
                                        const WeightedGaussianParams& params);

}  // namespace auto_offset
