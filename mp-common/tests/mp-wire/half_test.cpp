// binary32 -> binary16 on both paths: the software routine everywhere, and the processor's
// instruction where it has one. Both must give the same bits for every input.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mp-common/records.h"
#include "mp-common/wire.h"

namespace mp = tarvo_mp_common;

namespace {

struct Path {
  std::string name;
  std::function<std::uint16_t(float)> convert;
};

std::vector<Path> paths() {
  std::vector<Path> out{
      {"software", mp::f32_to_f16_software},
      {"dispatched", mp::f32_to_f16},
      // Both lanes of the paired conversion, the other lane holding a value of its own.
      {"pair, x", [](float f) { return static_cast<std::uint16_t>(mp::f32_pair_to_f16(f, 3.0f)); }},
      {"pair, y", [](float f) { return static_cast<std::uint16_t>(mp::f32_pair_to_f16(-7.5f, f) >> 16); }},
  };
  if (mp::has_hardware_f16()) out.push_back({"hardware", mp::f32_to_f16_hardware});
  return out;
}

float bits(std::uint32_t b) { return std::bit_cast<float>(b); }
bool is_nan16(std::uint16_t h) { return (h & 0x7C00) == 0x7C00 && (h & 0x03FF) != 0; }

}  // namespace

TEST(WireHalf, RoundsToNearestEvenOnEveryPath) {
  for (const auto& path : paths()) {
    SCOPED_TRACE(path.name);
    const auto& f = path.convert;

    // Every pattern widens exactly and comes back; a signalling NaN comes back quiet.
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
      const auto h16 = static_cast<std::uint16_t>(h);
      const std::uint16_t want = is_nan16(h16) ? static_cast<std::uint16_t>(h16 | 0x0200) : h16;
      ASSERT_EQ(f(mp::f16_to_f32(h16)), want) << std::hex << h;
    }

    // Midpoints between neighbours go to the even one; the floats on either side of a
    // midpoint go to the nearer neighbour. Both signs.
    for (std::uint16_t sign : {std::uint16_t{0}, std::uint16_t{0x8000}}) {
      for (std::uint16_t h = 0; h < 0x7BFF; ++h) {
        const auto lo = static_cast<std::uint16_t>(sign | h), hi = static_cast<std::uint16_t>(sign | (h + 1));
        const float mid = (mp::f16_to_f32(lo) + mp::f16_to_f32(hi)) / 2;  // exact: 12 significant bits
        const auto even = (h & 1) ? hi : lo;
        ASSERT_EQ(f(mid), even) << std::hex << lo;
        ASSERT_EQ(f(std::nextafter(mid, 0.0f)), lo) << std::hex << lo;
        ASSERT_EQ(f(std::nextafter(mid, sign ? -INFINITY : INFINITY)), hi) << std::hex << lo;
      }
    }

    struct Case {
      float in;
      std::uint16_t out;
    };
    const Case cases[] = {
        {65504.0f, 0x7BFF},                        // the largest finite value
        {std::nextafter(65520.0f, 0.0f), 0x7BFF},  // just below the midpoint to 2^16
        {65520.0f, 0x7C00},                        // the midpoint: to even, which is infinity
        {-65520.0f, 0xFC00},
        {1e10f, 0x7C00},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {0.1f, 0x2E66},
        {std::ldexp(1.0f, -24), 0x0001},  // the least subnormal stays
        {std::ldexp(1.0f, -25), 0x0000},  // half of it: to even, zero
        {std::nextafter(std::ldexp(1.0f, -25), 1.0f), 0x0001},
        {std::ldexp(1.0f, -14), 0x0400},  // the least normal
        {bits(0x0000'0001), 0x0000},      // a binary32 subnormal
        {-0.0f, 0x8000},
        {bits(0x7FC0'0000), 0x7E00},  // quiet NaN
        {bits(0xFFC0'0000), 0xFE00},  // sign kept
        {bits(0x7F80'0001), 0x7E00},  // signalling, low payload: made quiet
        {bits(0x7FA0'0000), 0x7F00},  // signalling, top payload bit kept
        {bits(0xFFFF'FFFF), 0xFFFF},  // every payload bit that fits
        {bits(0x7F80'2000), 0x7E01},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(f(c.in), c.out) << std::hex << std::bit_cast<std::uint32_t>(c.in);
    }
  }
}

TEST(WireHalf, HardwareAndSoftwareAgreeOnRandomFloats) {
  if (!mp::has_hardware_f16()) GTEST_SKIP() << "this processor has no binary16 conversion instruction";
  std::mt19937 rng(16);
  for (int i = 0; i < 10'000'000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    const std::uint16_t soft = mp::f32_to_f16_software(f), hard = mp::f32_to_f16_hardware(f);
    if (soft != hard) {
      FAIL() << std::hex << std::bit_cast<std::uint32_t>(f) << ": software " << soft << ", hardware " << hard;
    }
  }
}

TEST(WireHalf, CompactPosWidensExactly) {
  const mp::CompactPos p(0.1f, -65504.0f);
  EXPECT_EQ(p.x_bits(), 0x2E66);
  EXPECT_EQ(p.x(), 0.0999755859375f);
  EXPECT_EQ(p.y(), -65504.0f);
  const auto nan = mp::CompactPos::from_bits(0x7D01, 0x0001);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(nan.x()), 0x7FA0'2000u) << "payload kept, still signalling";
  EXPECT_EQ(nan.y(), std::ldexp(1.0f, -24));
}
