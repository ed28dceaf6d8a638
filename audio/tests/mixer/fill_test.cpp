/*
 * Mixes constant renderers through the real mixer and checks what reaches the output: sample
 * conversion, channel layout, the coming and going of renderers, and the latency figure.
 * `TestMixer::add` only queues a renderer; the mixer takes it in when the next block is rendered.
 * Constant values make each expected sample a sum that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "audio/fill.h"
#include "helpers.h"

using audio::CallbackInstants;
using audio::FillScratch;
using audio::sample_t;
using audio::SampleFormat;
using audio_test::ConstRenderer;
using audio_test::TestMixer;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The order is shared with the `expected` arrays, so a change here needs the same change in every
// `check_format` row.
constexpr std::array<float, 6> kInputs{-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, kNaN};

template <class T>
bool same(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    // Comparing bytes tells 0.0 from -0.0, which `==` would not. NaN differs from itself under
    // `==` and may carry different bits, so two NaNs count as the same.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
  } else {
    return a == b;
  }
}

// For each input x: a stereo block of 7 samples mixed from a renderer adding x. Samples 0
// to 5 hold the converted value, sample 6 (an incomplete frame) the format's silence; a
// mixer without renderers gives silence throughout.
template <SampleFormat F>
void check_format(const char* name, std::array<sample_t<F>, 6> expected, sample_t<F> silence) {
  SCOPED_TRACE(name);
  for (std::size_t k = 0; k < kInputs.size(); ++k) {
    SCOPED_TRACE(kInputs[k]);
    // A new mixer for each input, because renderers add up: with the first one still in place, the
    // second input would give -2 + -1 = -3.
    auto m = TestMixer::make();
    m.add(std::make_unique<ConstRenderer>(kInputs[k], kInputs[k]));
    FillScratch scratch;
    std::vector<sample_t<F>> block(7);
    audio::fill_output<F>(std::span(block), 2, m.mixer, scratch, {});
    // The unary plus widens 8-bit samples to int, so a failure prints a number instead of a
    // character.
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_TRUE(same(block[i], expected[k])) << "sample " << i << " = " << +block[i];
    EXPECT_TRUE(same(block[6], silence)) << +block[6];
  }
  auto empty = TestMixer::make();
  FillScratch scratch;
  // Filled with 1, which is silence in none of the formats, so the check fails unless every sample
  // is overwritten.
  std::vector<sample_t<F>> block(8, sample_t<F>(1));
  audio::fill_output<F>(std::span(block), 2, empty.mixer, scratch, {});
  for (auto v : block) EXPECT_TRUE(same(v, silence)) << +v;
}

}  // namespace

TEST(FillOutput, EveryFormatConvertsAndSilences) {
  constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
  constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
  //                                 x:    -2         -1         0        1         2        NaN
  check_format<SampleFormat::I8>("i8", {-128, -128, 0, 127, 127, 0}, 0);
  // Unsigned formats are centred on half their range: silence is 128, -1 maps to 0, and 1 would
  // reach 256 and is held at 255. NaN becomes silence in the integer formats.
  check_format<SampleFormat::U8>("u8", {0, 0, 128, 255, 255, 128}, 128);
  check_format<SampleFormat::I16>("i16", {-32768, -32768, 0, 32767, 32767, 0}, 0);
  check_format<SampleFormat::U16>("u16", {0, 0, 32768, 65535, 65535, 32768}, 32768);
  // 24 bits are clamped: 2.0 must not wrap to the other sign.
  check_format<SampleFormat::I24>("i24", {-8388608, -8388608, 0, 8388607, 8388607, 0}, 0);
  check_format<SampleFormat::U24>("u24", {0, 0, 8388608, 16777215, 16777215, 8388608}, 8388608);
  check_format<SampleFormat::I32>("i32", {i32min, i32min, 0, i32max, i32max, 0}, 0);
  check_format<SampleFormat::U32>("u32", {0, 0, 2147483648u, 4294967295u, 4294967295u, 2147483648u},
                                  2147483648u);
  check_format<SampleFormat::I64>("i64", {i64min, i64min, 0, i64max, i64max, 0}, 0);
  check_format<SampleFormat::U64>("u64", {0, 0, 1ull << 63, u64max, u64max, 1ull << 63}, 1ull << 63);
  // Float formats are not clamped: 2.0 and NaN pass through unchanged.
  check_format<SampleFormat::F32>("f32", {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, kNaN}, 0.0f);
  check_format<SampleFormat::F64>("f64", {-2.0, -1.0, 0.0, 1.0, 2.0, static_cast<double>(kNaN)}, 0.0);
}

TEST(FillOutput, WideAndMonoDevicesGetTheStereoMix) {
  auto m = TestMixer::make();
  m.add(std::make_unique<ConstRenderer>(0.5f, -0.25f));
  FillScratch scratch;
  // Six channels: the stereo pair on 0 and 1, silence on 2 to 5.
  std::vector<float> six(12, 9.0f);
  // The block starts filled with 9, so the zeros on channels 2 to 5 must be written by the call.
  audio::fill_output<SampleFormat::F32>(std::span(six), 6, m.mixer, scratch, {});
  EXPECT_EQ(six, (std::vector<float>{0.5f, -0.25f, 0, 0, 0, 0, 0.5f, -0.25f, 0, 0, 0, 0}));
  // Mono: the average of both sides, once per frame.
  std::vector<std::int16_t> mono(3);
  audio::fill_output<SampleFormat::I16>(std::span(mono), 1, m.mixer, scratch, {});
  // (0.5 - 0.25) / 2 = 0.125, and 0.125 * 32768 = 4096.
  EXPECT_EQ(mono, (std::vector<std::int16_t>{4096, 4096, 4096}));
}

TEST(Mixer, RenderersJoinInOrderAndLeaveOneBlockAfterTheirEnd) {
  auto m = TestMixer::make();
  // The test keeps a share of this flag, so it can end the first renderer while the mixer owns it.
  auto first = std::make_shared<std::atomic<bool>>(true);
  m.add(std::make_unique<ConstRenderer>(1.0f, 1.0f, first));
  m.add(std::make_unique<ConstRenderer>(0.25f, 0.25f));
  std::vector<float> block(4);
  std::vector<float> spare;
  m.mixer.render(block, 2, spare);
  EXPECT_EQ(block, (std::vector<float>(4, 1.25f)));
  EXPECT_EQ(m.mixer.renderer_count(), 2u);
  // Let go: it still renders this block, then leaves.
  first->store(false);
  // The block still holds 1.25 from the previous call. Getting 1.25 again, not 2.5, shows that
  // `render` replaces the old contents although renderers add to what they are given.
  m.mixer.render(block, 2, spare);
  EXPECT_EQ(block, (std::vector<float>(4, 1.25f)));
  EXPECT_EQ(m.mixer.renderer_count(), 1u);
  m.mixer.render(block, 2, spare);
  EXPECT_EQ(block, (std::vector<float>(4, 0.25f)));
}

TEST(Latency, MeanOfTheLastSixtyFourCallbacks) {
  auto cell = std::make_shared<std::atomic<float>>(0.0f);
  audio::LatencyRecorder recorder(cell);
  // Until the window is full the mean covers only the values pushed so far: 1 to 10 ms give 5.5
  // ms.
  for (int i = 1; i <= 10; ++i) recorder.push(static_cast<float>(i) * 0.001f);
  EXPECT_NEAR(cell->load(), 0.0055f, 1e-6f);
  // After 70 pushes the six oldest have dropped out, and the mean of 7 to 70 ms is 38.5 ms.
  for (int i = 11; i <= 70; ++i) recorder.push(static_cast<float>(i) * 0.001f);
  EXPECT_NEAR(cell->load(), 0.0385f, 1e-5f);  // 7 ms to 70 ms

  // Through the callback: the distance between the instants; a playback instant before
  // the callback instant records nothing.
  auto m = TestMixer::make();
  FillScratch scratch;
  std::vector<float> block(4);
  using std::chrono::nanoseconds;
  audio::fill_output<SampleFormat::F32>(
      std::span(block), 2, m.mixer, scratch,
      CallbackInstants{nanoseconds(5'000'000'000), nanoseconds(6'250'000'000)});
  EXPECT_FLOAT_EQ(m.latency->load(), 1.25f);
  // The playback instant lies 1 s before the callback. Recorded as -1 it would pull the mean down
  // to (1.25 - 1) / 2 = 0.125, so an unchanged 1.25 shows that it was skipped.
  audio::fill_output<SampleFormat::F32>(
      std::span(block), 2, m.mixer, scratch,
      CallbackInstants{nanoseconds(9'000'000'000), nanoseconds(8'000'000'000)});
  EXPECT_FLOAT_EQ(m.latency->load(), 1.25f);
}
