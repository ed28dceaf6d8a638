/*
 * Checks how the settings in Config turn into what the audio layer is asked for. The first test
 * opens a manager on a fake host and reads the request back from the fake device, which the test
 * still shares. The second calls music_params directly and compares the values it derives from the
 * config, the repeat mode, the rate and the share.
 */
#include <gtest/gtest.h>

#include "audio/testing/fake_host.h"
#include "engine/audio.h"

using engine::config::AudioMode;
using engine::config::Config;

TEST(CreateAudioManager, OpensTheDeviceAsTheSettingsAsk) {
  struct Case {
    AudioMode mode;
    std::optional<std::uint32_t> rate;
    std::optional<std::uint32_t> buffer;
    // What the device must have been opened with, after its own range has been applied to the
    // settings.
    std::uint32_t want_rate;
    std::optional<std::uint32_t> want_buffer;
  };
  // The device offers 8 kHz to 44.1 kHz.
  const Case cases[] = {
      {AudioMode::Default, std::nullopt, std::nullopt, 44100, std::nullopt},  // its best rate, its buffer
      {AudioMode::Balanced, std::nullopt, std::nullopt, 44100, 512},          // 48 kHz, clamped
      {AudioMode::LowLatency, 22050, std::nullopt, 22050, 256},
      {AudioMode::HighQuality, std::nullopt, 1024, 44100, 1024},
      {AudioMode::Default, 16000, std::nullopt, 16000, std::nullopt},
  };
  // A fresh config and device for each row, so last_config cannot be left over from the row
  // before.
  for (const Case& c : cases) {
    Config config;
    config.audio_mode = c.mode;
    config.preferred_sample_rate = c.rate;
    config.audio_buffer_size = c.buffer;
    auto device = std::make_shared<audio::testing::FakeDevice>(
        std::vector<audio::ConfigRange>{{2, 8000, 44100, audio::SampleFormat::F32}});
    auto manager = engine::create_audio_manager(config, std::make_shared<audio::testing::FakeHost>(device));
    ASSERT_TRUE(manager) << manager.error().display();
    // Stops here if the device was not opened, since the next lines dereference last_config.
    ASSERT_TRUE(device->last_config);
    EXPECT_EQ(device->last_config->sample_rate, c.want_rate);
    EXPECT_EQ(device->last_config->buffer_frames, c.want_buffer);
  }
  // Above the range, the asked 48 kHz is clamped to the device's maximum; a device that
  // reaches it gets exactly 48 kHz.
  Config balanced;
  balanced.audio_mode = AudioMode::Balanced;
  auto wide = std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 96000, audio::SampleFormat::F32}});
  ASSERT_TRUE(engine::create_audio_manager(balanced, std::make_shared<audio::testing::FakeHost>(wide)));
  EXPECT_EQ(wide->last_config->sample_rate, 48000u);
  auto wide_default = std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 96000, audio::SampleFormat::F32}});
  ASSERT_TRUE(
      engine::create_audio_manager(Config{}, std::make_shared<audio::testing::FakeHost>(wide_default)));
  // With no preferred rate, the default mode takes the device's maximum of 96 kHz, where the
  // balanced mode above stays at 48 kHz.
  EXPECT_EQ(wide_default->last_config->sample_rate, 96000u);
}

TEST(MusicParams, FollowTheMusicVolumeAndRepeat) {
  struct Case {
    engine::MusicRepeat repeat;
    double rate;
    float share;
    double want_loop_mix;  // 0: starts over at once; negative: plays once
    float want_amplifier;
  };
  const Case cases[] = {
      {engine::MusicRepeat::Loop, 1.0, 1.0f, 0.0, 0.5f},
      {engine::MusicRepeat::Loop, 1.0, 0.7f, 0.0, 0.35f},  // the song preview's share
      {engine::MusicRepeat::Once, 1.5, 1.0f, -1.0, 0.5f},  // a play at the speed-up
  };
  for (const Case& c : cases) {
    Config config;
    // The three volumes differ, so using the wrong one would change the amplifier: 0.25 or 0.125
    // in the first row instead of 0.5.
    config.volume_music = 0.5f;
    config.volume_sfx = 0.25f;  // the other volumes play no part
    config.volume_bgm = 0.125f;
    const audio::MusicParams p = engine::music_params(config, c.repeat, c.rate, c.share);
    EXPECT_EQ(p.loop_mix_time, c.want_loop_mix);
    EXPECT_EQ(p.playback_rate, c.rate);
    // The amplifier is the music volume times the share. Halving a float is exact, so 0.5f * 0.7f
    // equals 0.35f and no tolerance is needed.
    EXPECT_EQ(p.amplifier, c.want_amplifier);
    EXPECT_EQ(p.command_buffer_size, 16u);
  }
}
