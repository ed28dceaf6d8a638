/*
 * Checks the time grid, the cross-correlation and the whole offset estimate on small inputs with
 * known answers. For the estimate, the onset signal is mostly made by sampling a note signal at
 * shifted times, so the offset to be found is known beforehand. Unusable parameters must give an
 * empty curve, while silent or missing input still gives a full curve of zeros.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "auto-offset/estimate.h"

namespace {

using auto_offset::AnalysisNote;
using auto_offset::EstimateParams;
using auto_offset::NoteKind;
using auto_offset::OnsetSignal;
using auto_offset::WeightedGaussian;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TimeGrid, CountsUpToTheFirstTimeAtOrPastTheEnd) {
  struct Row {
    double first, last, step;
    std::vector<double> grid;
  };
  const Row rows[] = {
      {0.0, 1.0, 0.25, {0.0, 0.25, 0.5, 0.75, 1.0}},
      {0.0, 0.9, 0.25, {0.0, 0.25, 0.5, 0.75, 1.0}},
      {2.0, 2.0, 0.25, {2.0}},
      {1.0, 0.0, 0.25, {1.0}},  // a negative count gives the first time only
      {0.0, kNaN, 0.25, {0.0}},
  };
  // Multiples of 0.25 are exact in binary, so the grids can be compared without a tolerance.
  for (const auto& r : rows) EXPECT_EQ(auto_offset::time_grid(r.first, r.last, r.step), r.grid) << r.last;
}

TEST(CrossCorrelate, ScoresAndBestLag) {
  struct Row {
    std::string name;
    std::vector<float> note, audio;
    std::size_t lag;
    std::vector<float> scores;
    std::size_t best;
  };
  // In the tie row the note's 1 at index 2 meets the audio's at 1 and 3, so lags -1 and +1 both
  // score 1 / √(1 · 2) ≈ 0.7071. Scores start at lag -2, which puts lag -1 at index 1.
  const Row rows[] = {
      {"an empty side gives nothing", {}, {1.0f}, 2, {}, 0},
      {"a tie goes to the first lag",
       {0, 0, 1, 0, 0},
       {0, 1, 0, 1, 0},
       2,
       {0.0f, 0.70710677f, 0.0f, 0.70710677f, 0.0f},
       1},
      {"anti-correlated signals score 0, never below", {1, 2, 3}, {-1, -2, -3}, 1, {0.0f, 0.0f, 0.0f}, 0},
      // The energies of the whole signals normalise, not those of the overlap: 2 / √(2 · 4).
      {"normalised by the whole signals", {1, 1}, {1, 1, 1, 1}, 0, {0.70710677f}, 0},
      {"lags past the ends take only the overlap", {1, 0}, {0, 1}, 1, {0.0f, 0.0f, 1.0f}, 2},
      {"silence scores 0", {1, 1, 1}, {0, 0, 0}, 1, {0.0f, 0.0f, 0.0f}, 0},
  };
  for (const auto& r : rows) {
    const auto c = auto_offset::cross_correlate(r.note, r.audio, r.lag);
    EXPECT_EQ(c.scores, r.scores) << r.name;
    EXPECT_EQ(c.best_index, r.best) << r.name;
    if (!r.scores.empty()) {
      EXPECT_EQ(c.peak, r.scores[r.best]) << r.name;
    }
  }
  // The audio energy is 9 + 0 + 1 = 10, counting the sample beyond the note's end, while the dot
  // at lag 0 is 1 · 3 + 2 · 0 = 3, before normalisation.
  const auto c = auto_offset::cross_correlate(std::vector<float>{1, 2}, std::vector<float>{3, 0, 1}, 0);
  EXPECT_EQ(c.note_energy, 5.0);
  EXPECT_EQ(c.audio_energy, 10.0);
  EXPECT_EQ(c.peak_dot, 3.0);
}

// The note signal of `notes` shifted by `shift` seconds, as an onset signal on a 5 ms grid.
OnsetSignal onsets_like(const WeightedGaussian& g, double shift, double duration) {
  std::vector<double> times;
  // The value stored for time t is the one g has at t - shift, so with a shift of 0.05 a note at
  // 1.0 peaks at 1.05.
  for (double t = 0.0; t <= duration; t += 0.005) times.push_back(t - shift);
  return {g.sample(times), 0.005, 0.0};
}

TEST(EstimateOffset, Cases) {
  // Neighbouring notes are at least 0.4 s apart, so with onsets 0.05 s late no candidate in the
  // ranges searched below lines a note up with another note's onset.
  const auto notes = auto_offset::weighted_gaussian(
      {{1.0, NoteKind::Click}, {1.7, NoteKind::Click}, {2.1, NoteKind::Hold}, {3.3, NoteKind::Click}}, 0.02);
  const auto late = onsets_like(notes, 0.05, 5.0);
  const OnsetSignal short_music{{}, 1024.0 / 44100, 1024.0 / 44100};
  const OnsetSignal silence{std::vector<float>(200, 0.0f), 0.025, 0.02};
  const WeightedGaussian no_notes = auto_offset::weighted_gaussian({{-1.0, NoteKind::Click}}, 0.02);
  const EstimateParams analysis{0.3, 0.005, 0.0};

  struct Row {
    std::string name;
    const OnsetSignal& onset;
    const WeightedGaussian& notes;
    double duration;
    EstimateParams params;
    std::size_t points;  // 0: the empty estimate
    double best;
    bool confident;
  };
  // A range of 0.3 in steps of 0.005 is 60 lags to either side, 2 · 60 + 1 = 121 points. Where one
  // signal is zero throughout, the scores tie at 0 and the first offset wins: 0 - 0.3 = -0.3.
  const Row rows[] = {
      {"onsets 50 ms after the notes", late, notes, 5.0, analysis, 121, 0.05, true},
      {"around a base", late, notes, 5.0, {0.3, 0.005, 0.1}, 121, 0.05, true},
      {"music shorter than a frame", short_music, notes, 0.01, analysis, 121, -0.3, false},
      {"silent music", silence, notes, 5.0, analysis, 121, -0.3, false},
      {"no notes at non-negative times", late, no_notes, 5.0, analysis, 121, -0.3, false},
      {"no music", late, notes, 0.0, analysis, 0, 0.0, false},
      {"negative duration", late, notes, -1.0, analysis, 0, 0.0, false},
      {"NaN duration", late, notes, kNaN, analysis, 0, 0.0, false},
      {"infinite duration", late, notes, kInf, analysis, 0, 0.0, false},
      {"step 0", late, notes, 5.0, {0.3, 0.0, 0.0}, 0, 0.0, false},
      {"negative step", late, notes, 5.0, {0.3, -0.005, 0.0}, 0, 0.0, false},
      {"NaN range", late, notes, 5.0, {kNaN, 0.005, 0.0}, 0, 0.0, false},
      {"infinite base", late, notes, 5.0, {0.3, 0.005, kInf}, 0, 0.0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto e = auto_offset::estimate_offset(r.onset, r.notes, r.duration, r.params);
    // Later checks index the curve, so a wrong size has to stop the test here.
    ASSERT_EQ(e.curve.size(), r.points);
    EXPECT_NEAR(e.best_offset, r.best, 1e-9);
    EXPECT_EQ(e.confident, r.confident);
    if (r.points == 0) {
      EXPECT_EQ(e.peak, 0.0);
      EXPECT_EQ(e.peak_dot, 0.0);
      EXPECT_EQ(e.note_energy, 0.0);
      EXPECT_EQ(e.audio_energy, 0.0);
      continue;
    }
    // 121 candidates 5 ms apart from base - 0.3 to base + 0.3, the middle one at base.
    const double base = r.params.base;
    EXPECT_NEAR(e.curve.front().offset, base - 0.3, 1e-12);
    EXPECT_NEAR(e.curve.back().offset, base + 0.3, 1e-12);
    // Lag 0 adds 0 * step to the base, so the middle offset is exact, while the ends carry
    // rounding.
    EXPECT_EQ(e.curve[60].offset, base);
    for (std::size_t i = 1; i < e.curve.size(); ++i)
      EXPECT_NEAR(e.curve[i].offset - e.curve[i - 1].offset, 0.005, 1e-12);
    float best_score = 0.0f;
    for (const auto& p : e.curve) {
      EXPECT_GE(p.score, 0.0f);
      EXPECT_LE(p.score, 1.0f);
      best_score = std::max(best_score, p.score);
    }
    EXPECT_EQ(e.peak, static_cast<double>(best_score));
    EXPECT_EQ(e.confident, e.peak > 0.2);
    if (!r.confident) {
      EXPECT_EQ(e.peak, 0.0);
    }
  }
}

TEST(EstimateOffset, EqualScoresPickTheSmallerOffset) {
  // Onsets both 50 ms before and 50 ms after a lone note score alike.
  const auto note = auto_offset::weighted_gaussian({{2.0, NoteKind::Click}}, 0.02);
  const auto_offset::WeightedGaussian both{{{1.95, 1.0f}, {2.05, 1.0f}}, 0.02};
  const auto e = auto_offset::estimate_offset(onsets_like(both, 0.0, 4.0), note, 4.0, {0.3, 0.005, 0.0});
  // Lags -10 and +10 sit at indices 50 and 70; on a tie the earlier one is kept because a later
  // score must be strictly greater to replace it.
  EXPECT_NEAR(e.best_offset, -0.05, 1e-9);
  EXPECT_NEAR(e.curve[50].score, e.curve[70].score, 1e-6);
}

}  // namespace
