#pragma once
// Where a sound effect's playing positions fall in its clip. The mix interpolates between
// frame `index` and the next by `frac`, where for a clip of `rate` frames a second
//
//   p = rate * double(position),  index = trunc(p),  frac = float(p - index).
//
// The product of a float and a rate below 2^24 is exact in double; the fast form gets the
// same exact product in float halves (a rounded product and its exact remainder), eight
// positions at a time, and rounds the fraction once, so both forms give the same bits.

#include <cstddef>
#include <cstdint>

namespace audio::detail {

// Whether `locate` may take its fast form for a clip of this rate and length: the rate is
// exact as a float, and every index stays far below 2^24 where float steps reach 1.
bool locate_fast_fits(std::uint32_t rate, std::size_t frames);

// Whether this machine has the fast form at all (AVX2 with fused multiply-add).
bool locate_fast_available();

// Positions are never negative, and the clip fits `locate_fast_fits`. The fast form takes
// each whole eight; the rest, and every position on a machine without it, the double form.
void locate(std::uint32_t rate, const float* positions, std::size_t count, std::int32_t* index, float* frac);

}  // namespace audio::detail
