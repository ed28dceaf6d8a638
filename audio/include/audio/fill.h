#pragma once
// The output callback: mixes one device block and converts it into the device's sample
// format. One member per format, all from one template, so that every conversion runs
// through the same code whichever formats a device layer offers.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "audio/mixer.h"
#include "support/saturate.h"

namespace audio {

enum class SampleFormat : std::uint8_t { I8, U8, I16, U16, I24, U24, I32, U32, I64, U64, F32, F64 };

// The instant of the callback and the instant at which its block will be played, on the
// device layer's clock.
struct CallbackInstants {
  std::chrono::nanoseconds callback{0};
  std::chrono::nanoseconds playback{0};
};

namespace detail {
template <class I>
I clamp_trunc(float x, float lo, float hi) {
  if (std::isnan(x)) return 0;
  return static_cast<I>(std::clamp(x, lo, hi));
}
}  // namespace detail

template <SampleFormat F>
struct SampleTraits;

template <>
struct SampleTraits<SampleFormat::I8> {
  using type = std::int8_t;
  static constexpr type silence = 0;
  static type convert(float x) { return detail::clamp_trunc<type>(x * 128.0f, -128.0f, 127.0f); }
};
template <>
struct SampleTraits<SampleFormat::U8> {
  using type = std::uint8_t;
  static constexpr type silence = 128;
  static type convert(float x) { return static_cast<type>(SampleTraits<SampleFormat::I8>::convert(x) + 128); }
};
template <>
struct SampleTraits<SampleFormat::I16> {
  using type = std::int16_t;
  static constexpr type silence = 0;
  static type convert(float x) { return detail::clamp_trunc<type>(x * 32768.0f, -32768.0f, 32767.0f); }
};
template <>
struct SampleTraits<SampleFormat::U16> {
  using type = std::uint16_t;
  static constexpr type silence = 32768;
  static type convert(float x) {
    return static_cast<type>(SampleTraits<SampleFormat::I16>::convert(x) + 32768);
  }
};
// 24-bit samples held in 32 bits are clamped to 24 bits: an over-range mix would otherwise
// wrap to the other sign on the device.
template <>
struct SampleTraits<SampleFormat::I24> {
  using type = std::int32_t;
  static constexpr type silence = 0;
  static type convert(float x) { return detail::clamp_trunc<type>(x * 8388608.0f, -8388608.0f, 8388607.0f); }
};
template <>
struct SampleTraits<SampleFormat::U24> {
  using type = std::uint32_t;
  static constexpr type silence = 8388608;
  static type convert(float x) {
    return static_cast<type>(SampleTraits<SampleFormat::I24>::convert(x) + 8388608);
  }
};
template <>
struct SampleTraits<SampleFormat::I32> {
  using type = std::int32_t;
  static constexpr type silence = 0;
  static type convert(float x) { return support::saturating_cast<type>(x * 2147483648.0f); }
};
template <>
struct SampleTraits<SampleFormat::U32> {
  using type = std::uint32_t;
  static constexpr type silence = 2147483648u;
  static type convert(float x) {
    return static_cast<type>(SampleTraits<SampleFormat::I32>::convert(x)) ^ 0x80000000u;
  }
};
template <>
struct SampleTraits<SampleFormat::I64> {
  using type = std::int64_t;
  static constexpr type silence = 0;
  static type convert(float x) { return support::saturating_cast<type>(x * 9223372036854775808.0f); }
};
template <>
struct SampleTraits<SampleFormat::U64> {
  using type = std::uint64_t;
  static constexpr type silence = 9223372036854775808ull;
  static type convert(float x) {
    return static_cast<type>(SampleTraits<SampleFormat::I64>::convert(x)) ^ 0x8000000000000000ull;
  }
};
template <>
struct SampleTraits<SampleFormat::F32> {
  using type = float;
  static constexpr type silence = 0.0f;
  static type convert(float x) { return x; }
};
template <>
struct SampleTraits<SampleFormat::F64> {
  using type = double;
  static constexpr type silence = 0.0;
  static type convert(float x) { return static_cast<double>(x); }
};

template <SampleFormat F>
using sample_t = typename SampleTraits<F>::type;

// Buffers the callback keeps between blocks; they only grow.
struct FillScratch {
  std::vector<float> mix;
  std::vector<float> spare;
};

// Mixes into `block` (frames `channels` wide, at least 1) and records the latency. The last
// block.size() % channels samples, an incomplete frame, get the format's silence. The
// caller holds the mixer's lock.
template <SampleFormat F>
void fill_output(std::span<sample_t<F>> block, unsigned channels, Mixer& mixer, FillScratch& scratch,
                 const CallbackInstants& when) {
  using Traits = SampleTraits<F>;
  channels = std::max(channels, 1u);
  const std::size_t whole = block.size() - block.size() % channels;
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(whole), block.end(), Traits::silence);
  if constexpr (F == SampleFormat::F32) {
    mixer.render(block.first(whole), channels, scratch.spare);
  } else {
    scratch.mix.resize(whole);
    mixer.render(std::span<float>(scratch.mix), channels, scratch.spare);
    for (std::size_t i = 0; i < whole; ++i) block[i] = Traits::convert(scratch.mix[i]);
  }
  if (when.playback >= when.callback) {
    const auto d = when.playback - when.callback;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto nanos = d - secs;
    mixer.recorder.push(static_cast<float>(secs.count()) + static_cast<float>(nanos.count()) / 1e9f);
  }
}

}  // namespace audio
