#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include <bit>
#include <cmath>

#include "audio/sfx.h"
#include "sfx_locate.h"
#include "helpers.h"
#include "support/testing.h"

using audio_test::constant;
using audio_test::TestMixer;

namespace {

// A power of two keeps the instances' positions exact: they end on a known frame.
constexpr std::uint32_t kRate = 32768;

struct Player {
  std::unique_ptr<audio::SfxRenderer> renderer;
  audio::Sfx sfx;

  std::vector<float> left(std::size_t frames, std::uint32_t rate = kRate) {
    std::vector<float> block(2 * frames, 0.0f);
    renderer->render_stereo(rate, block);
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) out[i] = block[2 * i];
    return out;
  }
};

Player make(audio::AudioClip clip, std::optional<std::size_t> capacity = std::nullopt) {
  auto [r, s] = audio::new_sfx_renderer(std::move(clip), capacity);
  return Player{std::move(r), std::move(s)};
}

std::size_t sounding(const std::vector<float>& v) {
  return static_cast<std::size_t>(std::ranges::count_if(v, [](float x) { return x != 0.0f; }));
}

}  // namespace

TEST(Sfx, InstancesSumAndEndWithTheirClip) {
  auto p = make(constant(10, kRate, 0.25f, 0.25f));
  ASSERT_TRUE(p.sfx.play({1.0f}));
  ASSERT_TRUE(p.sfx.play({2.0f}));
  // Both start in the same block; each ends after its 10 frames, half-way through it.
  auto out = p.left(20);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 10), std::vector<float>(10, 0.75f));
  EXPECT_EQ(std::vector<float>(out.begin() + 10, out.end()), std::vector<float>(10, 0.0f));

  // A 44.1 kHz clip on a 48 kHz output lasts as long as at its own rate.
  auto slow = make(constant(441, 44100));
  ASSERT_TRUE(slow.sfx.play({1.0f}));
  EXPECT_NEAR(static_cast<double>(sounding(slow.left(1000, 48000))), 480.0, 1.0);

  // Mono output: the average of both sides, scaled.
  auto mono = make(constant(10, 48000, 0.2f, 0.6f));
  ASSERT_TRUE(mono.sfx.play({0.5f}));
  std::vector<float> block(4, 0.0f);
  mono.renderer->render_mono(48000, block);
  EXPECT_EQ(block, std::vector<float>(4, 0.2f));
}

TEST(Sfx, AFullRingRefusesUntilTheOldestEnds) {
  auto p = make(constant(100, kRate));
  ASSERT_TRUE(p.sfx.play({1.0f}));
  (void)p.left(50);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(p.sfx.play({1.0f}));
  auto full = p.sfx.play({1.0f});
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().chain(), (std::vector<std::string_view>{"play sfx", "buffer is full"}));
  // The first instance ends 50 frames into this block; the other 63 play on.
  auto out = p.left(60);
  EXPECT_FLOAT_EQ(out[0], 64.0f);
  EXPECT_FLOAT_EQ(out[55], 63.0f);
  EXPECT_TRUE(p.sfx.play({1.0f}));
  EXPECT_FALSE(p.sfx.play({1.0f}));

  // The note sounds' ring holds exactly its capacity.
  auto notes = make(constant(100, kRate), 1024);
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(notes.sfx.play({1.0f}));
  EXPECT_FALSE(notes.sfx.play({1.0f}));

  support::testing::QuietPanics quiet;
  EXPECT_EQ(support::testing::panic_message([] { (void)audio::new_sfx_renderer(constant(1, 48000), 0); }),
            "sound effect capacity must be positive");
}

TEST(Sfx, ADroppedHandleLetsItsSoundsFinish) {
  auto m = TestMixer::make(kRate);
  auto [renderer, sfx] = audio::new_sfx_renderer(constant(100, kRate), std::nullopt);
  m.add(std::move(renderer));
  std::optional<audio::Sfx> handle(std::move(sfx));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(handle->play({1.0f}));
  handle.reset();
  std::vector<float> block(2 * 60);
  std::vector<float> spare;
  m.mixer.render(block, 2, spare);
  EXPECT_FLOAT_EQ(block[0], 3.0f);
  EXPECT_EQ(m.mixer.renderer_count(), 1u);
  m.mixer.render(block, 2, spare);  // the sounds end 40 frames in
  EXPECT_FLOAT_EQ(block[2 * 39], 3.0f);
  EXPECT_FLOAT_EQ(block[2 * 40], 0.0f);
  EXPECT_EQ(m.mixer.renderer_count(), 0u);
}

TEST(Sfx, GroupsOfInstancesMixLikeOneAfterTheOther) {
  // Eight instances at once, then a ninth, at twice the clip's rate so that every other
  // frame interpolates half-way: full groups far from the clip's end take the path without
  // end checks, the others the general one; the sums must not tell.
  auto p = make(audio_test::ramp(2000, kRate));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(p.sfx.play({1.0f}));
  std::vector<float> out;
  auto run = [&](std::size_t frames) {
    for (std::size_t done = 0; done < frames; done += 200) {
      const auto block = p.left(200, 2 * kRate);
      out.insert(out.end(), block.begin(), block.end());
    }
  };
  run(1000);
  ASSERT_TRUE(p.sfx.play({1.0f}));
  run(4200);
  // One instance h frames in: clip frame h / 2, the last frame held once, then nothing.
  auto one = [](long h) -> float {
    if (h < 0 || h >= 4000) return 0.0f;
    return h == 3999 ? 1999.0f : static_cast<float>(h) / 2.0f;
  };
  for (long g : {0L, 199L, 999L, 1000L, 1001L, 2501L, 3998L, 3999L, 4000L, 4001L, 4999L, 5000L, 5100L}) {
    EXPECT_EQ(out[static_cast<std::size_t>(g)], 8.0f * one(g) + one(g - 1000)) << "frame " << g;
  }
}

TEST(Sfx, TheFastPathsMixExactlyLikeTheSimpleOne) {
  // Noise at 44.1 kHz on a 48 kHz output, so that every frame interpolates at a different
  // fraction; instances of varied loudness start in different blocks, and blocks of odd
  // sizes (one longer than the renderer's working run) cross the clip's end. Instances
  // started in one block share their positions to the end: five a block, or a first burst
  // of 35 (more than the renderer mixes as one voice) and then one a block.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<audio::StereoFrame> frames(3001);
  for (auto& f : frames) f = {d(rng), d(rng)};
  // The second clip's rate is past what the float product can locate exactly, so its
  // positions are turned into frames in double precision.
  struct Rates {
    std::uint32_t clip;
    std::uint32_t out;
  };
  struct Starts {
    int first;
    int then;
  };
  for (const auto [clip_rate, out_rate] : {Rates{44100, 48000}, Rates{16777218, 16000000}})
    for (const bool stereo : {true, false})
      for (const auto [first_starts, later_starts] : {Starts{5, 5}, Starts{35, 1}}) {
        SCOPED_TRACE(fmt::format("{} on {}, {}, {} then {} a block", clip_rate, out_rate,
                                 stereo ? "stereo" : "mono", first_starts, later_starts));
        auto p = make(audio::AudioClip::from_frames(frames, clip_rate), 64);
        struct Voice {
          float position = 0.0f;
          float amp;
          bool live = true;
        };
        std::vector<Voice> voices;
        std::size_t started = 0;
        for (const std::size_t size : {37u, 480u, 1000u, 3u, 255u, 257u, 480u, 999u, 1200u, 64u}) {
          const int starts = started == 0 ? first_starts : later_starts;
          for (int k = 0; k < starts && started < 40; ++k, ++started) {
            const float amp = 0.25f + 0.01f * static_cast<float>(started);
            ASSERT_TRUE(p.sfx.play({amp}));
            voices.push_back({0.0f, amp});
          }
          const std::size_t width = stereo ? 2 : 1;
          std::vector<float> got(width * size, 0.5f);
          std::vector<float> want = got;
          if (stereo) {
            p.renderer->render_stereo(out_rate, got);
          } else {
            p.renderer->render_mono(out_rate, got);
          }
          // One instance after the other, one frame after the other.
          const float step = 1.0f / static_cast<float>(out_rate);
          for (auto& v : voices) {
            for (std::size_t f = 0; v.live && f < size; ++f) {
              const double x = static_cast<double>(clip_rate) * static_cast<double>(v.position);
              const auto i = static_cast<std::size_t>(x);
              if (i >= frames.size()) {
                v.live = false;
                break;
              }
              const auto a = frames[i];
              const auto b = i + 1 < frames.size() ? frames[i + 1] : a;
              const auto t = static_cast<float>(x - static_cast<double>(i));
              const float left = a.left + (b.left - a.left) * t;
              const float right = a.right + (b.right - a.right) * t;
              if (stereo) {
                want[2 * f] += left * v.amp;
                want[2 * f + 1] += right * v.amp;
              } else {
                want[f] += (left + right) * 0.5f * v.amp;
              }
              v.position += step;
            }
          }
          ASSERT_EQ(got, want) << "block of " << size;
        }
        EXPECT_TRUE(std::ranges::any_of(voices, [](const Voice& v) { return !v.live; }));
      }
}

TEST(SfxLocate, FindsTheFramesOfTheExactProduct) {
  if (!audio::detail::locate_fast_available()) GTEST_SKIP() << "no AVX2 with fused multiply-add here";
  // Positions as the renderer makes them (chains of additions), spread over the whole
  // clip, and at the float on either side of each frame's start, where a rounded float
  // product may land on the whole number the exact product stays just below.
  std::mt19937 rng(5);
  std::size_t rounded_up = 0;
  for (const std::uint32_t rate :
       {8000u, 11025u, 22050u, 32768u, 44100u, 48000u, 96000u, 192000u, 16777215u}) {
    SCOPED_TRACE(rate);
    const double limit = static_cast<double>(std::size_t{1} << 23);
    std::vector<float> positions;
    for (const std::uint32_t out : {44100u, 48000u}) {
      float p = 0.0f;
      for (int f = 0; f < 100000; ++f, p += 1.0f / static_cast<float>(out)) positions.push_back(p);
    }
    std::uniform_real_distribution<float> anywhere(0.0f, static_cast<float>(limit / rate));
    for (int k = 0; k < 20000; ++k) positions.push_back(anywhere(rng));
    for (std::uint32_t frame = 1; frame < 20000; ++frame) {
      const auto at = static_cast<float>(static_cast<double>(frame) / rate);
      for (const float p : {std::nextafter(at, 0.0f), at, std::nextafter(at, 1.0f)}) positions.push_back(p);
    }
    std::erase_if(positions, [&](float p) { return static_cast<double>(rate) * p >= limit - 1.0; });
    // An odd count leaves a tail for the double form.
    positions.push_back(0.0f);
    if (positions.size() % 2 == 0) positions.push_back(0.5f / static_cast<float>(rate));

    std::vector<std::int32_t> index(positions.size());
    std::vector<float> frac(positions.size());
    audio::detail::locate(rate, positions.data(), positions.size(), index.data(), frac.data());
    for (std::size_t k = 0; k < positions.size(); ++k) {
      const double exact = static_cast<double>(rate) * static_cast<double>(positions[k]);
      const auto i = static_cast<std::int32_t>(exact);
      const auto t = static_cast<float>(exact - i);
      ASSERT_EQ(index[k], i) << "position " << positions[k];
      ASSERT_EQ(std::bit_cast<std::uint32_t>(frac[k]), std::bit_cast<std::uint32_t>(t))
          << "position " << positions[k] << ": " << frac[k] << " against " << t;
      const float product = static_cast<float>(rate) * positions[k];
      if (product == std::floor(product) && exact < product) ++rounded_up;
    }
  }
  EXPECT_GT(rounded_up, 0u) << "no position rounded up to a whole frame: the edge went untested";
}
