#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "audio/superflux_steps.h"
#include "auto-offset/audio/superflux.h"

namespace {

using auto_offset::log_filterbank;

TEST(BandFrequencies, TwentyFourPerOctaveFromThirtyHertz) {
  const float ratio = std::pow(2.0f, 1.0f / 24.0f);
  const auto freqs = auto_offset::detail::band_frequencies(ratio, 30.0f, 17000.0f);
  ASSERT_EQ(freqs.size(), 221u);
  EXPECT_NEAR(freqs.front(), 29.99f, 0.01f);
  EXPECT_NEAR(freqs.back(), 17234.7f, 0.5f);
  // The walks each end on the first value beyond their bound, and 440 Hz is on the grid.
  EXPECT_LT(freqs.front(), 30.0f);
  EXPECT_GT(freqs[1], 30.0f);
  EXPECT_GT(freqs.back(), 17000.0f);
  EXPECT_LT(freqs[freqs.size() - 2], 17000.0f);
  EXPECT_EQ(std::count(freqs.begin(), freqs.end(), 440.0f), 1);
}

TEST(BandFrequencies, BoundsBelowReferenceAndRatiosThatStall) {
  const float ratio = std::pow(2.0f, 1.0f / 24.0f);
  // An upper bound below 440 Hz: no upward walk, only the reference and the way down.
  const auto low = auto_offset::detail::band_frequencies(ratio, 400.0f, 300.0f);
  EXPECT_EQ(low.back(), 440.0f);
  EXPECT_LT(low.front(), 400.0f);
  // A lowest frequency of 0 is never passed and a ratio of 1 never moves: both end.
  EXPECT_FALSE(auto_offset::detail::band_frequencies(ratio, 0.0f, 1000.0f).empty());
  EXPECT_EQ(auto_offset::detail::band_frequencies(1.0f, 30.0f, 1000.0f), std::vector<float>{440.0f});
}

struct BankCase {
  std::uint32_t rate;
  std::size_t frame;
  std::size_t bands;
};

TEST(LogFilterbank, BandCountsAndTriangles) {
  const BankCase cases[] = {
      {44100, 2048, 141},
      {48000, 2048, 138},
      // Half the rate below 440 Hz: no upward walk, and 440 Hz itself falls past the last
      // row; the bins 2 (30 Hz) to 31 remain.
      {800, 64, 28},
      // Fewer than three distinct bins: no bands at all.
      {200, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, frame " << c.frame);
    const auto fb = log_filterbank(c.rate, c.frame, 24, 30.0f, 17000.0f, false);
    EXPECT_EQ(fb.band_count, c.bands);
    ASSERT_EQ(fb.rows.size(), c.frame / 2);
    for (const auto& row : fb.rows) {
      ASSERT_EQ(row.size(), c.bands);
      EXPECT_LE(std::count_if(row.begin(), row.end(), [](float w) { return w != 0.0f; }), 2);
    }
    for (std::size_t j = 0; j < c.bands; ++j) {
      // Each band rises to exactly 1 at its centre bin and falls again: its non-zero bins
      // are contiguous with a single peak.
      std::size_t first = fb.rows.size(), last = 0, peaks = 0;
      for (std::size_t k = 0; k < fb.rows.size(); ++k) {
        if (fb.rows[k][j] != 0.0f) first = std::min(first, k), last = k;
        peaks += fb.rows[k][j] == 1.0f;
      }
      EXPECT_EQ(peaks, 1u) << "band " << j;
      for (std::size_t k = first; k <= last; ++k)
        EXPECT_GT(fb.rows[k][j], 0.0f) << "band " << j << " bin " << k;
    }
  }
}

TEST(LogFilterbank, NormalisedBandsSumToOne) {
  const auto fb = log_filterbank(44100, 2048, 24, 30.0f, 17000.0f, true);
  ASSERT_EQ(fb.band_count, 141u);
  for (std::size_t j = 0; j < fb.band_count; ++j) {
    double sum = 0.0;
    for (const auto& row : fb.rows) sum += row[j];
    EXPECT_NEAR(sum, 1.0, 1e-5) << "band " << j;
  }
}

TEST(LogFilterbank, ApplyWeightsEveryRowAndSkipsTheNyquistBin) {
  auto_offset::Filterbank fb;
  fb.band_count = 2;
  fb.rows = {{1.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 2.0f}};
  // The fourth magnitude is the Nyquist bin: it has no row and is not read.
  const float mags[] = {2.0f, 4.0f, 1.0f, 1000.0f};
  EXPECT_EQ(fb.apply(mags), (std::vector<float>{4.0f, 4.0f}));
}

}  // namespace
