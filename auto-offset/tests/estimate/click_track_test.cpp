// The whole analysis on a synthetic click track: superflux of the audio, the note signal
// of the clicks' times, and the estimate over ±0.3 s in 5 ms steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "auto-offset/estimate.h"

namespace {

constexpr std::uint32_t kRate = 44100;

// Uneven gaps, so no shifted copy of the pattern lines up with itself.
std::vector<double> click_times(double duration) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> gap(0.25, 0.7);
  std::vector<double> times;
  for (double t = 0.5 + gap(rng); t < duration - 0.5; t += gap(rng)) times.push_back(t);
  return times;
}

// A 30 ms burst of decaying noise at each time, over a quiet noise floor.
std::vector<float> render(const std::vector<double>& times, double delay, double duration) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> x(static_cast<std::size_t>(duration * kRate));
  for (auto& v : x) v = 0.002f * d(rng);
  const std::size_t len = kRate * 30 / 1000;
  for (const double t : times) {
    const auto at = static_cast<std::size_t>(std::lround((t + delay) * kRate));
    for (std::size_t i = 0; i < len && at + i < x.size(); ++i)
      x[at + i] += 0.8f * d(rng) * std::exp(-static_cast<float>(i) / (0.006f * kRate));
  }
  return x;
}

auto_offset::OffsetEstimate analyse(const std::vector<float>& audio, const std::vector<double>& times) {
  std::vector<auto_offset::AnalysisNote> notes;
  for (const double t : times) notes.push_back({t, auto_offset::NoteKind::Click});
  const auto onset = auto_offset::superflux(audio, kRate, 2048, 1024);
  const auto note_signal = auto_offset::weighted_gaussian(std::move(notes), 0.02);
  const double duration = static_cast<double>(audio.size()) / kRate;
  return auto_offset::estimate_offset(onset, note_signal, duration, {0.3, 0.005, 0.0});
}

TEST(ClickTrack, AudioFortyMillisecondsLaterMovesTheEstimateByForty) {
  const double duration = 40.0;
  const auto times = click_times(duration);
  ASSERT_GT(times.size(), 50u);
  const auto on_time = analyse(render(times, 0.0, duration), times);
  const auto late = analyse(render(times, 0.040, duration), times);
  EXPECT_TRUE(on_time.confident) << on_time.peak;
  EXPECT_TRUE(late.confident) << late.peak;
  EXPECT_NEAR(late.best_offset - on_time.best_offset, 0.040, 0.005)
      << on_time.best_offset << " then " << late.best_offset;
  // The frame centre stands for the onset, so the estimate of the aligned track lies
  // within about half a frame of 0.
  EXPECT_LT(std::abs(on_time.best_offset), 0.03) << on_time.best_offset;
}

}  // namespace
