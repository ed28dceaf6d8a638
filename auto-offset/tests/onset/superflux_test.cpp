#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "audio/superflux_steps.h"
#include "auto-offset/audio/superflux.h"

namespace {

using auto_offset::OnsetSignal;
using auto_offset::superflux;

std::vector<float> noise(std::size_t n, float level, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-level, level);
  std::vector<float> v(n);
  for (auto& x : v) x = d(rng);
  return v;
}

TEST(OnsetSignalSample, InterpolatesAndHoldsTheEnds) {
  const OnsetSignal s{{1.0f, 3.0f, 2.0f}, 0.5, 0.25};
  struct Row {
    double t;
    float expected;
  };
  const Row rows[] = {
      {0.25, 1.0f},  {0.75, 3.0f},  {1.25, 2.0f},  // on the frame times
      {0.5, 2.0f},   {1.0, 2.5f},                  // halfway: the neighbours' mean
      {-10.0, 1.0f}, {0.2, 1.0f},                  // before the start: the first value
      {1.3, 2.0f},   {1e300, 2.0f},                // past the last frame: the last value
  };
  std::vector<double> times;
  for (const auto& r : rows) times.push_back(r.t);
  const auto got = s.sample(times);
  ASSERT_EQ(got.size(), std::size(rows));
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_FLOAT_EQ(got[i], rows[i].expected) << "t = " << rows[i].t;

  const OnsetSignal empty{{}, 0.5, 0.25};
  EXPECT_EQ(empty.sample(times), std::vector<float>(times.size(), 0.0f));
}

TEST(Superflux, FrameCountEdges) {
  struct Row {
    std::size_t samples;
    std::size_t values;
  };
  // Below one frame nothing; exactly one frame a single 0; then one value per hop.
  const Row rows[] = {{0, 0}, {2047, 0}, {2048, 1}, {3071, 1}, {3072, 2}, {44100, 42}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.samples);
    const auto s = superflux(noise(r.samples, 0.5f), 44100, 2048, 1024);
    EXPECT_EQ(s.values.size(), r.values);
    EXPECT_DOUBLE_EQ(s.hop, 1024.0 / 44100.0);
    EXPECT_DOUBLE_EQ(s.start, 2048.0 / 44100.0 / 2.0);
    if (r.values > 0) {
      EXPECT_EQ(s.values[0], 0.0f);
    }
  }
}

TEST(Superflux, DegenerateInputsGiveZerosOrNothing) {
  // A constant is removed entirely by the DC step: zero spectra, zero flux.
  const auto constant = superflux(std::vector<float>(20000, 0.3f), 44100, 2048, 1024);
  ASSERT_EQ(constant.values.size(), 18u);
  EXPECT_EQ(constant.values, std::vector<float>(18, 0.0f));
  // Too low a rate for three distinct bins: no bands, so every flux value is 0.
  const auto no_bands = superflux(noise(400, 0.5f), 200, 4, 2);
  ASSERT_EQ(no_bands.values.size(), 199u);
  EXPECT_EQ(no_bands.values, std::vector<float>(199, 0.0f));
  // A hop or a rate of 0 would divide by zero: an empty signal that samples as 0.
  for (const auto& s :
       {superflux(noise(5000, 0.5f), 44100, 2048, 0), superflux(noise(5000, 0.5f), 0, 2048, 1024)}) {
    EXPECT_TRUE(s.values.empty());
    const double t[] = {0.0, 1.0};
    EXPECT_EQ(s.sample(t), std::vector<float>(2, 0.0f));
  }
}

TEST(Superflux, PeaksAtABurstAfterSilence) {
  const std::uint32_t rate = 44100;
  std::vector<float> x(3 * rate, 0.0f);
  const std::size_t onset = rate + rate / 2;  // 1.5 s
  const auto burst = noise(rate / 2, 0.8f, 7);
  std::copy(burst.begin(), burst.end(), x.begin() + onset);
  const auto s = superflux(x, rate, 2048, 1024);
  const auto peak = std::max_element(s.values.begin(), s.values.end()) - s.values.begin();
  const double peak_time = s.start + s.hop * static_cast<double>(peak);
  // The first frame that holds much of the burst, centred within a frame of the onset.
  EXPECT_NEAR(peak_time, 1.5, 2048.0 / rate);
  for (const float v : s.values) EXPECT_GE(v, 0.0f);
}

// Frames of log10(1 + |X[k]|) for k below n / 2 against a direct DFT of the symmetric
// Hann-windowed frame, through an identity filterbank.
std::vector<std::vector<double>> reference(const std::vector<float>& x, std::size_t n, std::size_t hop) {
  std::vector<std::vector<double>> frames;
  for (std::size_t start = 0; start + n <= x.size(); start += hop) {
    std::vector<double> bins(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
      std::complex<double> sum = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        sum += x[start + i] * w * std::polar(1.0, -2.0 * std::numbers::pi * k * i / n);
      }
      bins[k] = std::log10(1.0 + std::abs(sum));
    }
    frames.push_back(bins);
  }
  return frames;
}

TEST(LogSpectrogram, MatchesADirectTransformForEvenAndOddFrames) {
  const auto x = noise(200, 1.0f, 3);
  for (const std::size_t n : {16u, 15u}) {
    SCOPED_TRACE(n);
    auto_offset::Filterbank identity;
    identity.band_count = n / 2;
    identity.rows.assign(n / 2, std::vector<float>(n / 2, 0.0f));
    for (std::size_t k = 0; k < n / 2; ++k) identity.rows[k][k] = 1.0f;
    const auto got = auto_offset::log_spectrogram(x, 8000, n, 7, identity, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(got.frame_rate, 8000.0f / 7.0f);
    const auto want = reference(x, n, 7);
    ASSERT_EQ(got.frames.size(), want.size());
    for (std::size_t f = 0; f < want.size(); ++f)
      for (std::size_t k = 0; k < n / 2; ++k)
        EXPECT_NEAR(got.frames[f][k], want[f][k], 2e-5) << f << ", " << k;
  }
}

TEST(LogSpectrogram, WorkersChangeNothing) {
  const auto x = noise(44100 * 3, 0.5f, 5);
  const auto fb = auto_offset::log_filterbank(44100, 2048, 24, 30.0f, 17000.0f, false);
  const auto one = auto_offset::log_spectrogram(x, 44100, 2048, 1024, fb, 1.0f, 1.0f, 1);
  for (const std::size_t workers : {2u, 4u, 200u}) {
    const auto many = auto_offset::log_spectrogram(x, 44100, 2048, 1024, fb, 1.0f, 1.0f, workers);
    EXPECT_EQ(many.frames, one.frames) << workers << " workers";
  }
}

TEST(LocalMean, WindowOfHalfTheFrameRateClippedAtTheEdges) {
  // At 44.1 kHz with hop 1024 the frame rate is 43.07: frames within 21 of each frame.
  const float rate = 44100.0f / 1024.0f;
  std::vector<std::vector<float>> frames(100, std::vector<float>{0.0f, 0.0f});
  frames[0][0] = 22.0f;  // band 0: a spike on the first frame
  frames[50][1] = 1e6f;  // band 1: a spike far above everything else
  auto_offset::detail::remove_local_mean(frames, 2, rate);

  // Band 0: the first frame's window is frames 0 to 21 (22 of them), so its mean is 1.
  EXPECT_FLOAT_EQ(frames[0][0], 21.0f);
  for (std::size_t j = 1; j <= 21; ++j) EXPECT_FLOAT_EQ(frames[j][0], -22.0f / (j + 22)) << j;
  EXPECT_EQ(frames[22][0], 0.0f);
  // Band 1: the neighbours of the spike fall far below their mean and floor at -120.
  EXPECT_GT(frames[50][1], 9e5f);
  EXPECT_EQ(frames[29][1], -120.0f);
  EXPECT_EQ(frames[71][1], -120.0f);
  EXPECT_EQ(frames[28][1], 0.0f);
  EXPECT_EQ(frames[72][1], 0.0f);
}

}  // namespace
