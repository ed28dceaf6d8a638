// binary32 <-> binary16. The hardware path and the software path must agree bit for bit on
// every input, NaNs included, so the software rule follows what F16C does: round to
// nearest even with the rounding given in the instruction (not taken from MXCSR), and a
// NaN keeps its sign and top payload bits and is made quiet.
#include <atomic>
#include <bit>
#include <cstdint>

#include "mp-common/wire.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarvo_mp_common {

std::uint16_t f32_to_f16_software(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000);
  const std::uint32_t abs = bits & 0x7FFF'FFFF;

  if (abs > 0x7F80'0000) {  // NaN: quiet, top ten payload bits kept
    return static_cast<std::uint16_t>(sign | 0x7E00 | ((abs >> 13) & 0x03FF));
  }
  // 65,520 lies halfway between 65,504 (odd significand) and 2^16, so it and everything
  // above, infinity too, becomes infinity.
  if (abs >= 0x477F'F000) return static_cast<std::uint16_t>(sign | 0x7C00);
  if (abs >= 0x3880'0000) {  // 2^-14 and up: a normal binary16
    // Rebias the exponent (127 -> 15) and round on the 13 dropped bits; a carry out of the
    // significand moves into the exponent, which is right.
    const std::uint32_t odd = (abs >> 13) & 1;
    const std::uint32_t rounded = abs - (112u << 23) + 0x0FFF + odd;
    return static_cast<std::uint16_t>(sign | (rounded >> 13));
  }
  // Subnormal binary16 or zero, counted in units of 2^-24.
  const std::uint32_t exponent = abs >> 23;
  if (exponent < 102) return sign;  // below 2^-25: rounds to zero
  const std::uint32_t significand = (abs & 0x007F'FFFF) | 0x0080'0000;
  const std::uint32_t shift = 126 - exponent;  // 14 to 24
  std::uint32_t q = significand >> shift;
  const std::uint32_t rest = significand & ((1u << shift) - 1);
  const std::uint32_t half = 1u << (shift - 1);
  if (rest > half || (rest == half && (q & 1))) ++q;  // may reach 0x400, the least normal
  return static_cast<std::uint16_t>(sign | q);
}

float f16_to_f32(std::uint16_t h) {
  const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000) << 16;
  const std::uint32_t exponent = (h >> 10) & 0x1F;
  std::uint32_t significand = h & 0x03FF;
  std::uint32_t bits;
  if (exponent == 0x1F) {
    bits = sign | 0x7F80'0000 | (significand << 13);  // infinity or NaN, payload kept
  } else if (exponent != 0) {
    bits = sign | ((exponent + 112) << 23) | (significand << 13);
  } else if (significand == 0) {
    bits = sign;
  } else {
    // Subnormal: normalise, one exponent step per shift.
    std::uint32_t e = 113;
    while (!(significand & 0x0400)) {
      significand <<= 1;
      --e;
    }
    bits = sign | (e << 23) | ((significand & 0x03FF) << 13);
  }
  return std::bit_cast<float>(bits);
}

namespace {

using Convert = std::uint16_t (*)(float);
using ConvertPair = std::uint32_t (*)(float, float);

std::uint32_t pair_software(float x, float y) {
  return f32_to_f16_software(x) | (static_cast<std::uint32_t>(f32_to_f16_software(y)) << 16);
}

#if defined(__x86_64__)

__attribute__((target("f16c"))) std::uint16_t convert_f16c(float value) {
  return static_cast<std::uint16_t>(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT));
}

__attribute__((target("f16c"))) std::uint32_t pair_f16c(float x, float y) {
  const __m128i h = _mm_cvtps_ph(_mm_setr_ps(x, y, 0.0f, 0.0f), _MM_FROUND_TO_NEAREST_INT);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(h));
}

bool detect_f16c() { return __builtin_cpu_supports("f16c"); }

#else

std::uint16_t convert_f16c(float value) { return f32_to_f16_software(value); }
std::uint32_t pair_f16c(float x, float y) { return pair_software(x, y); }
bool detect_f16c() { return false; }

#endif

// The first call picks the path and stores it; later calls go straight to it, without the
// guard of a function-local static on every point.
std::uint16_t convert_first(float value);
std::uint32_t pair_first(float x, float y);
std::atomic<Convert> convert{&convert_first};
std::atomic<ConvertPair> convert_pair{&pair_first};

std::uint16_t convert_first(float value) {
  const Convert c = has_hardware_f16() ? &convert_f16c : &f32_to_f16_software;
  convert.store(c, std::memory_order_relaxed);
  return c(value);
}

std::uint32_t pair_first(float x, float y) {
  const ConvertPair c = has_hardware_f16() ? &pair_f16c : &pair_software;
  convert_pair.store(c, std::memory_order_relaxed);
  return c(x, y);
}

}  // namespace

bool has_hardware_f16() {
  static const bool yes = detect_f16c();
  return yes;
}

std::uint16_t f32_to_f16_hardware(float value) { return convert_f16c(value); }

std::uint16_t f32_to_f16(float value) { return convert.load(std::memory_order_relaxed)(value); }

std::uint32_t f32_pair_to_f16(float x, float y) { return convert_pair.load(std::memory_order_relaxed)(x, y); }

}  // namespace tarvo_mp_common
