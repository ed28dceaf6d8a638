#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/backend/dummy.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "helpers.h"
#include "support/testing.h"
#include "support/testing/eventually.h"

using audio::MusicParams;
using audio_test::constant;
using audio_test::ramp;

namespace {

struct Player {
  std::unique_ptr<audio::MusicRenderer> renderer;
  audio::Music music;
  std::uint32_t rate;

  // Renders `frames` stereo frames in blocks of `block` and returns the left channel.
  std::vector<float> left(std::size_t frames, std::size_t block = 480) {
    std::vector<float> out;
    std::vector<float> buf;
    while (out.size() < frames) {
      const std::size_t n = std::min(block, frames - out.size());
      buf.assign(2 * n, 0.0f);
      renderer->render_stereo(rate, buf);
      for (std::size_t i = 0; i < n; ++i) out.push_back(buf[2 * i]);
    }
    return out;
  }
};

Player make(audio::AudioClip clip, std::uint32_t rate, MusicParams params = {}) {
  auto [r, m] = audio::new_music_renderer(std::move(clip), params);
  return Player{std::move(r), std::move(m), rate};
}

}  // namespace

TEST(Music, StartsPausedAndPlaysFromTheSeekPosition) {
  auto p = make(ramp(20000, 1000), 1000);
  EXPECT_TRUE(p.music.paused());
  EXPECT_EQ(p.left(100), std::vector<float>(100, 0.0f));
  EXPECT_TRUE(p.music.paused());
  ASSERT_TRUE(p.music.seek_to(12.5));
  ASSERT_TRUE(p.music.play());
  const auto out = p.left(100);
  EXPECT_FALSE(p.music.paused());
  EXPECT_FLOAT_EQ(out[0], 12500.0f);
  EXPECT_FLOAT_EQ(out[99], 12599.0f);
  EXPECT_NEAR(p.music.position(), 12.6, 1e-9);
  // Pause keeps the position.
  ASSERT_TRUE(p.music.pause());
  EXPECT_EQ(p.left(10), std::vector<float>(10, 0.0f));
  EXPECT_TRUE(p.music.paused());
  EXPECT_NEAR(p.music.position(), 12.6, 1e-9);

  // A mono output gets the average of both sides.
  auto mono = make(constant(100, 1000, 0.2f, 0.6f), 1000, {.amplifier = 0.5f});
  ASSERT_TRUE(mono.music.play());
  std::vector<float> block(4, 0.0f);
  mono.renderer->render_mono(1000, block);
  for (float v : block) EXPECT_NEAR(v, 0.2f, 1e-7f);
  EXPECT_NEAR(mono.music.position(), 0.004, 1e-12);
}

TEST(Music, PositionFollowsClipTimeAtAnyRate) {
  struct Case {
    std::uint32_t clip_rate;
    double playback_rate;
  };
  for (const Case& c : {Case{44100, 1.0}, Case{48000, 1.5}, Case{22050, 0.5}}) {
    SCOPED_TRACE(c.playback_rate);
    auto p = make(ramp(2 * c.clip_rate, c.clip_rate), 48000, {.playback_rate = c.playback_rate});
    ASSERT_TRUE(p.music.play());
    const auto out = p.left(48000);
    EXPECT_NEAR(p.music.position(), c.playback_rate, 1e-9);
    // Output frame k plays clip frame k * clip rate * playback rate / 48000.
    const double k = 30001;
    EXPECT_NEAR(out[30001], k * c.clip_rate * c.playback_rate / 48000, 1e-2);
  }
}

TEST(Music, FadesRunLinearlyInOutputFrames) {
  // Fade-in over 0.5 s at 48 kHz: frame k has gain k / 24000, then the full gain.
  auto in = make(constant(96000, 48000), 48000, {.amplifier = 0.5f});
  ASSERT_TRUE(in.music.fade_in(0.5));
  auto out = in.left(30000);
  EXPECT_FALSE(in.music.paused());
  for (std::size_t k : {1u, 12000u, 23999u}) EXPECT_NEAR(out[k - 1], 0.5f * k / 24000.0f, 1e-6f) << k;
  EXPECT_FLOAT_EQ(out[23999], 0.5f);
  EXPECT_FLOAT_EQ(out[29999], 0.5f);

  // Fade-out over 1 s: gain 1 - k / 48000; on frame 48000 the music pauses.
  auto fade = make(constant(96000, 48000), 48000);
  ASSERT_TRUE(fade.music.play());
  (void)fade.left(480);
  ASSERT_TRUE(fade.music.fade_out(1.0));
  out = fade.left(48480);
  for (std::size_t k : {1u, 24000u, 47999u}) EXPECT_NEAR(out[k - 1], 1.0f - k / 48000.0f, 1e-6f) << k;
  EXPECT_EQ(out[47999], 0.0f);
  EXPECT_TRUE(fade.music.paused());
  EXPECT_EQ(std::vector<float>(out.begin() + 48000, out.end()), std::vector<float>(480, 0.0f));

  // Zero-length fades: fade_out(0) changes nothing, fade_in(0) only unpauses. Negative
  // durations count as zero rather than running as the opposite fade.
  for (double seconds : {0.0, -1.0}) {
    SCOPED_TRACE(seconds);
    auto z = make(constant(4800, 48000), 48000);
    ASSERT_TRUE(z.music.fade_in(seconds));
    EXPECT_EQ(z.left(480), std::vector<float>(480, 1.0f));
    ASSERT_TRUE(z.music.fade_out(seconds));
    EXPECT_EQ(z.left(480), std::vector<float>(480, 1.0f));
    EXPECT_FALSE(z.music.paused());
  }
}

TEST(Music, LoopsOverlapTheEndWithTheStart) {
  // 10 s ramp at 100 Hz, played at 100 Hz.
  auto plain = make(ramp(1000, 100), 100, {.loop_mix_time = 0.0});
  ASSERT_TRUE(plain.music.play());
  auto out = plain.left(1100, 50);
  EXPECT_NEAR(out[998], 998, 1e-3);
  EXPECT_NEAR(out[999], 999, 1e-3);
  EXPECT_NEAR(out[1000], 0, 1e-3);  // no gap at the wrap
  EXPECT_NEAR(out[1001], 1, 1e-3);

  // 2 s overlap: in the last 2 s the start plays on top; after the end, 2 s into the clip.
  auto mixed = make(ramp(1000, 100), 100, {.loop_mix_time = 2.0});
  ASSERT_TRUE(mixed.music.play());
  out = mixed.left(1100, 50);
  EXPECT_NEAR(out[700], 700, 1e-3);
  EXPECT_NEAR(out[850], 850 + 50, 1e-3);
  EXPECT_NEAR(out[1005], 205, 1e-3);

  // Play once: silence after the end, the position near the duration.
  auto once = make(ramp(1000, 100), 100, {.loop_mix_time = -1.0});
  ASSERT_TRUE(once.music.play());
  out = once.left(1100, 50);
  EXPECT_NEAR(out[999], 999, 1e-3);
  EXPECT_EQ(std::vector<float>(out.begin() + 1000, out.end()), std::vector<float>(100, 0.0f));
  EXPECT_NEAR(once.music.position(), 10.0, 0.02);

  // An empty clip: play once ends at once, looping gives silence.
  for (double loop : {-1.0, 0.0}) {
    auto empty = make(audio::AudioClip::from_frames({}, 100), 100, {.loop_mix_time = loop});
    ASSERT_TRUE(empty.music.play());
    EXPECT_EQ(empty.left(20), std::vector<float>(20, 0.0f));
  }
}

TEST(Music, LowPassKeepsAShareOfThePreviousOutput) {
  auto off = make(ramp(1000, 100), 100);
  ASSERT_TRUE(off.music.set_low_pass(0.0f));
  ASSERT_TRUE(off.music.play());
  EXPECT_FLOAT_EQ(off.left(10)[7], 7.0f);

  auto on = make(constant(1000, 100), 100);
  ASSERT_TRUE(on.music.set_low_pass(0.9f));
  ASSERT_TRUE(on.music.play());
  auto out = on.left(3);
  EXPECT_NEAR(out[0], 0.1f, 1e-6f);
  EXPECT_NEAR(out[1], 0.19f, 1e-6f);
  EXPECT_NEAR(out[2], 0.271f, 1e-6f);

  // k beyond 1 is clamped: a factor of 5 would grow without bound.
  auto wild = make(constant(1000, 100), 100);
  ASSERT_TRUE(wild.music.set_low_pass(5.0f));
  ASSERT_TRUE(wild.music.play());
  EXPECT_EQ(wild.left(50), std::vector<float>(50, 0.0f));
}

TEST(Music, RateChangeKeepsPositionAndFadeInClipTime) {
  auto p = make(constant(96000, 48000), 48000);
  ASSERT_TRUE(p.music.fade_in(1.0));
  auto out = p.left(24000);
  EXPECT_NEAR(out.back(), 0.5f, 1e-4f);
  EXPECT_NEAR(p.music.position(), 0.5, 1e-9);
  // The output restarts at 96 kHz: half-way through the fade, half a second in.
  p.rate = 96000;
  out = p.left(960);
  EXPECT_NEAR(out.front(), 0.5f, 1e-4f);
  EXPECT_NEAR(p.music.position(), 0.51, 1e-6);
}

TEST(Music, CommandsWaitForTheNextBlockButNotForever) {
  auto p = make(constant(4800, 48000), 48000);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(p.music.seek_to(0.0));
  // The seventeenth waits until a block has taken the first sixteen.
  std::atomic<bool> rendering{false};
  std::thread output([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    rendering.store(true);
    (void)p.left(480);
  });
  EXPECT_TRUE(p.music.play());
  EXPECT_TRUE(rendering.load());
  output.join();
  (void)p.left(480);

  // No block comes: the sender gives up instead of hanging the window thread.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(p.music.seek_to(0.0));
  auto stuck = p.music.seek_to(1.0);
  ASSERT_FALSE(stuck);
  EXPECT_EQ(stuck.error().chain(), (std::vector<std::string_view>{"seek to", "buffer is full"}));
}

TEST(Music, RefusesValuesThatArePoisonToTheMix) {
  auto manager = audio::AudioManager::create(std::make_unique<audio::DummyBackend>());
  ASSERT_TRUE(manager);
  const auto clip = constant(10, 48000);
  const double inf = INFINITY;
  const double nan = NAN;
  for (const MusicParams& params :
       {MusicParams{.loop_mix_time = nan}, MusicParams{.amplifier = NAN}, MusicParams{.playback_rate = 0.0},
        MusicParams{.playback_rate = -1.0}, MusicParams{.playback_rate = inf}}) {
    EXPECT_FALSE(manager->create_music(clip, params));
  }
  auto music = manager->create_music(clip, {});
  ASSERT_TRUE(music) << music.error().display();
  EXPECT_FALSE(music->set_amplifier(NAN));
  EXPECT_FALSE(music->seek_to(inf));
  EXPECT_FALSE(music->set_low_pass(NAN));
  EXPECT_FALSE(music->fade_in(nan));
  auto refused = music->fade_out(nan);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "fade out");

  support::testing::QuietPanics quiet;
  EXPECT_EQ(support::testing::panic_message(
                [&] { (void)audio::new_music_renderer(clip, {.command_buffer_size = 0}); }),
            "command buffer size must be positive");
}

TEST(Music, PlaysOnTheNullBackEndAndFailsOnceItsManagerIsGone) {
  std::optional<audio::Music> music;
  {
    auto manager = audio::AudioManager::create(std::make_unique<audio::DummyBackend>());
    ASSERT_TRUE(manager);
    auto made = manager->create_music(constant(48000, 48000), {});
    ASSERT_TRUE(made) << made.error().display();
    music.emplace(std::move(*made));
    ASSERT_TRUE(music->play());
    EXPECT_TRUE(support::testing::eventually([&] { return music->position() >= 0.05; }));
    EXPECT_FALSE(music->paused());
  }
  auto after = music->play();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().chain(), (std::vector<std::string_view>{"play music", "buffer is full"}));
}
