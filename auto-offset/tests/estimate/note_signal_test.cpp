/*
 * Checks how notes are grouped into weighted pulses and how those pulses are summed into a signal.
 * The grouping tests compare pulse times and weights exactly, including the damping of regular
 * runs of drags and parameters outside their range. The sampling tests compare against sums
 * written out here, since sample skips pulses too far away to matter and must still return the
 * same bits as the plain sum over all of them. The sign of zero counts as part of that result.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "auto-offset/note/weighted_gaussian.h"

namespace {

using auto_offset::AnalysisNote;
using auto_offset::NoteKind;
using auto_offset::Pulse;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<AnalysisNote> drags_at(std::initializer_list<double> times) {
  std::vector<AnalysisNote> notes;
  for (const double t : times) notes.push_back({t, NoteKind::Drag});
  return notes;
}

struct Case {
  std::string name;
  std::vector<AnalysisNote> notes;
  std::vector<Pulse> pulses;
};

TEST(WeightedGaussian, GroupsAndWeights) {
  // In the change-of-gap case the first streak has the four groups 0.0 to 0.3, one short of the
  // five needed, so it keeps full weight. The group at 0.3 also opens the second streak, which
  // reaches 0.5 with five groups and is damped. A gap beyond the largest works differently: the
  // group after the break starts afresh and shares nothing with the streak before it.
  const Case cases[] = {
      {"notes 0.00005 s apart merge", {{1.0, NoteKind::Click}, {1.00005, NoteKind::Hold}}, {{1.0, 2.0f}}},
      {"notes 0.0002 s apart do not",
       {{1.0, NoteKind::Click}, {1.0002, NoteKind::Flick}},
       {{1.0, 1.0f}, {1.0002, 1.0f}}},
      {"three at once are capped",
       {{2.0, NoteKind::Click}, {2.0, NoteKind::Click}, {2.0, NoteKind::Hold}},
       {{2.0, 2.0f}}},
      {"five regular drag groups are damped",
       drags_at({0.0, 0.1, 0.2, 0.3, 0.4}),
       {{0.0, 0.2f}, {0.1, 0.2f}, {0.2, 0.2f}, {0.3, 0.2f}, {0.4, 0.2f}}},
      {"four are not", drags_at({0.0, 0.1, 0.2, 0.3}), {{0.0, 1.0f}, {0.1, 1.0f}, {0.2, 1.0f}, {0.3, 1.0f}}},
      {"two drags at once in a streak weigh 0.4",
       drags_at({0.0, 0.1, 0.1, 0.2, 0.3, 0.4}),
       {{0.0, 0.2f}, {0.1, 0.4f}, {0.2, 0.2f}, {0.3, 0.2f}, {0.4, 0.2f}}},
      {"a change of gap starts a new streak from the shared group",
       drags_at({0.0, 0.1, 0.2, 0.3, 0.35, 0.4, 0.45, 0.5}),
       {{0.0, 1.0f},
        {0.1, 1.0f},
        {0.2, 1.0f},
        {0.3, 0.2f},
        {0.35, 0.2f},
        {0.4, 0.2f},
        {0.45, 0.2f},
        {0.5, 0.2f}}},
      {"a gap beyond the largest breaks the streak",
       drags_at({0.0, 0.1, 0.2, 0.3, 0.5, 0.6, 0.7, 0.8, 0.9}),
       {{0.0, 1.0f},
        {0.1, 1.0f},
        {0.2, 1.0f},
        {0.3, 1.0f},
        {0.5, 0.2f},
        {0.6, 0.2f},
        {0.7, 0.2f},
        {0.8, 0.2f},
        {0.9, 0.2f}}},
      {"a group with a click ends the run and counts its drags fully",
       [] {
         // Two drags and a click at 0.4 sum to 3 and are capped at 2. With that group out of the
         // run only four drag groups remain, too few for a streak.
         auto n = drags_at({0.0, 0.1, 0.2, 0.3, 0.4, 0.4});
         n.push_back({0.4, NoteKind::Click});
         return n;
       }(),
       {{0.0, 1.0f}, {0.1, 1.0f}, {0.2, 1.0f}, {0.3, 1.0f}, {0.4, 2.0f}}},
      {"-0 stays, negative and NaN times go",
       {{-0.0, NoteKind::Click},
        {-0.001, NoteKind::Click},
        {kNaN, NoteKind::Click},
        {std::numeric_limits<double>::infinity(), NoteKind::Click},
        {0.5, NoteKind::Drag}},
       {{-0.0, 1.0f}, {0.5, 1.0f}}},
      {"unsorted input is sorted",
       {{0.7, NoteKind::Click}, {0.2, NoteKind::Hold}},
       {{0.2, 1.0f}, {0.7, 1.0f}}},
      {"no notes, no pulses", {}, {}},
  };
  for (const auto& c : cases) {
    const auto g = auto_offset::weighted_gaussian(c.notes, 0.02);
    // Exact comparison holds because times are copied from the notes and doubling 0.2f gives
    // exactly 0.4f.
    EXPECT_EQ(g.pulses, c.pulses) << c.name;
    EXPECT_EQ(g.sigma, 0.02);
  }
  // -0.0 keeps its sign through the grouping.
  EXPECT_TRUE(std::signbit(auto_offset::weighted_gaussian({{-0.0, NoteKind::Click}}, 0.02).pulses[0].time));
}

TEST(WeightedGaussian, ParametersOutsideTheirRange) {
  auto_offset::WeightedGaussianParams p;
  p.max_weight = -1.0f;  // a cap below 0 is 0: nothing weighs anything
  EXPECT_TRUE(auto_offset::weighted_gaussian_with({{1.0, NoteKind::Click}}, 0.02, p).pulses.empty());
  // Resetting to the defaults lets the next check change one field alone.
  p = {};
  p.streak_drag_weight = -3.0f;  // taken as 0: a marked streak vanishes
  EXPECT_TRUE(
      auto_offset::weighted_gaussian_with(drags_at({0.0, 0.1, 0.2, 0.3, 0.4}), 0.02, p).pulses.empty());
  p = {};
  p.drag_weight = std::numeric_limits<float>::quiet_NaN();  // a NaN weight takes the cap
  EXPECT_EQ(auto_offset::weighted_gaussian_with(drags_at({1.0}), 0.02, p).pulses,
            (std::vector<Pulse>{{1.0, 2.0f}}));
}

TEST(WeightedGaussian, SampleSumsEveryPulse) {
  const auto_offset::WeightedGaussian g{{{1.0, 1.0f}, {1.05, 2.0f}}, 0.02};
  const double times[] = {1.0, 1.05, 1.025, 0.0, 50.0};
  const auto got = g.sample(times);
  auto pulse = [](double t, double at, float w) {
    const double z = (t - at) / 0.02;
    // Dividing by sigma may round differently from the multiplication by 1 / sigma in sample,
    // hence the comparison with a small tolerance below.
    return w * static_cast<float>(std::exp(-0.5 * z * z));
  };
  ASSERT_EQ(got.size(), 5u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(got[i], pulse(times[i], 1.0, 1.0f) + pulse(times[i], 1.05, 2.0f)) << times[i];
  // At 1.05 the nearer pulse gives its whole weight of 2, and the other lies 0.05 / 0.02 = 2.5σ
  // away, with 2.5² = 6.25.
  EXPECT_FLOAT_EQ(got[1], 2.0f + static_cast<float>(std::exp(-0.5 * 6.25)));
  // Far from every pulse the sum is +0, never -0.
  EXPECT_EQ(got[3], 0.0f);
  // The equality above also holds for -0, so the sign bit needs its own check.
  EXPECT_FALSE(std::signbit(got[3]));
  EXPECT_FALSE(std::signbit(got[4]));

  const auto_offset::WeightedGaussian none{{}, 0.02};
  EXPECT_EQ(none.sample(times), std::vector<float>(5, 0.0f));
}

// The note signal as defined: every pulse at every time, summed in order from -0.
std::vector<float> full_sum(const auto_offset::WeightedGaussian& g, const std::vector<double>& times) {
  std::vector<float> out;
  for (const double t : times) {
    float sum = -0.0f;
    for (const auto& p : g.pulses) {
      // This multiplies by 1 / sigma just as sample does; a division could differ in the last bit.
      const double z = (t - p.time) * (1.0 / g.sigma);
      sum += p.weight * static_cast<float>(std::exp(-0.5 * (z * z)));
    }
    // Without pulses the sum would still be -0, where sample returns +0.
    out.push_back(g.pulses.empty() ? 0.0f : sum);
  }
  return out;
}

TEST(WeightedGaussian, SampleWindowIsBitForBitTheFullSum) {
  const double s = 0.02;
  const auto g = auto_offset::weighted_gaussian({{1.0, NoteKind::Click},
                                                 {1.0, NoteKind::Hold},
                                                 {1.31, NoteKind::Click},
                                                 {1.6, NoteKind::Drag},
                                                 {2.0, NoteKind::Flick},
                                                 {2.0 + 15 * s, NoteKind::Click},
                                                 {3.0, NoteKind::Click}},
                                                s);
  // The reach is 15 · 0.02 = 0.3 s, so these times include the edge of a window, just outside it,
  // midway between pulses and far from them all.
  std::vector<double> times = {-5.0,
                               0.0,
                               1.0,
                               1.0 + 14.4 * s,
                               1.0 + 15 * s,
                               1.0 - 15 * s,
                               1.0 - 15.0001 * s,
                               1.155,
                               1.31 + 1e-9,
                               2.0 + 7.5 * s,
                               2.0 + 30 * s,
                               1e9,
                               kNaN,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
  // Around a lone pulse the tail at 14.4σ still narrows to the smallest subnormal, and
  // only the sign of zero tells the empty window from the full sum.
  for (const double z : {-14.4, 14.4, 14.5, 15.0, 15.5, 40.0}) times.push_back(3.0 + z * s);
  for (double t = 0.9; t < 2.5; t += 0.00731) times.push_back(t);
  // In sample, 0.02 and 1e-300 take the windowed path; zero, negative, NaN and infinite sigmas
  // fall back to the sum over all pulses.
  for (const double sigma : {s, 0.0, -0.02, kNaN, std::numeric_limits<double>::infinity(), 1e-300}) {
    auto h = g;
    h.sigma = sigma;
    const auto got = h.sample(times);
    const auto want = full_sum(h, times);
    ASSERT_EQ(got.size(), want.size());
    // Bit patterns are compared because float equality would fail on two NaNs and pass on zeros of
    // opposite sign.
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i]))
          << "sigma " << sigma << ", t " << times[i] << ": " << got[i] << " vs " << want[i];
  }
}

}  // namespace
