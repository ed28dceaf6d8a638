/*
 * Runs an AudioManager with a DeviceBackend on a fake host and device, so that the choice of
 * configuration, start-up, recovery and queue limits can be checked without hardware. Creating the
 * manager already starts the backend, so a test arranges the host and device first and sees start
 * failures in the result of `create`. From then on the test plays the driver: `pump` asks the
 * stream for a block and `raise` reports a stream error. A raised error does not rebuild the
 * stream by itself; that happens in a later call to `recover_if_needed`.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/backend/device.h"
#include "audio/manager.h"
#include "audio/testing/fake_host.h"
#include "helpers.h"
#include "log/log.h"

using audio::ConfigRange;
using audio::DeviceBackend;
using audio::DeviceSettings;
using audio::SampleFormat;
using audio::StreamErrorKind;
using audio::testing::FakeDevice;
using audio::testing::FakeHost;

namespace {

ConfigRange range(std::uint16_t channels, SampleFormat format, std::uint32_t lo = 8000,
                  std::uint32_t hi = 48000) {
  return ConfigRange{channels, lo, hi, format};
}

std::shared_ptr<FakeDevice> device(std::vector<ConfigRange> ranges) {
  return std::make_shared<FakeDevice>(std::move(ranges));
}

// The host is shared, so a test that keeps its own pointer can change the default device after the
// manager was built.
support::Result<audio::AudioManager> manager_on(std::shared_ptr<FakeHost> host,
                                                DeviceSettings settings = {}) {
  return audio::AudioManager::create(std::make_unique<DeviceBackend>(settings, std::move(host)));
}

}  // namespace

TEST(DeviceChoice, RanksRangesByTheTwelveKeys) {
  using F = SampleFormat;
  struct Case {
    const char* key;
    std::vector<ConfigRange> ranges;
    std::size_t best;
  };
  // Each row sets two neighbouring keys against each other, and `best` is the index of the range
  // that must win. In the first row stereo I16 beats mono F32, so channels outrank the format. In
  // the "holds 44100" row the range ending at 44100 beats the one ending at 192000, so holding
  // that rate outranks a higher maximum. The winner stands last, except in the row on equals,
  // where I8, U8 and F64 tie and the first one is kept.
  const Case cases[] = {
      {"stereo first", {range(6, F::F32), range(1, F::F32), range(2, F::I16)}, 2},
      {"then mono", {range(6, F::F32), range(1, F::I16)}, 1},
      {"then more channels", {range(4, F::F32), range(6, F::I16)}, 1},
      {"f32", {range(2, F::I32), range(2, F::F32)}, 1},
      {"i32", {range(2, F::U32), range(2, F::I32)}, 1},
      {"u32", {range(2, F::I24), range(2, F::U32)}, 1},
      {"i24", {range(2, F::U24), range(2, F::I24)}, 1},
      {"u24", {range(2, F::I16), range(2, F::U24)}, 1},
      {"i16", {range(2, F::U16), range(2, F::I16)}, 1},
      {"u16", {range(2, F::I8), range(2, F::U16)}, 1},
      {"holds 44100", {range(2, F::F32, 48000, 192000), range(2, F::F32, 8000, 44100)}, 1},
      {"higher maximum", {range(2, F::F32, 8000, 48000), range(2, F::F32, 8000, 96000)}, 1},
      {"device order among equals", {range(2, F::I8), range(2, F::U8), range(2, F::F64)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto best = audio::choose_config(c.ranges);
    ASSERT_TRUE(best);
    EXPECT_EQ(*best, c.ranges[c.best]);
  }
  // With no range to choose from the result is empty, which the backend reports as "no supported
  // output config is found".
  EXPECT_FALSE(audio::choose_config({}));
}

TEST(DeviceChoice, RateIsClampedAndBufferFollowsTheSettings) {
  struct Case {
    DeviceSettings settings;
    std::uint32_t lo, hi;
    std::uint32_t rate;
  };
  // The asked rate is clamped into the range: 48000 against 8000 to 44100 gives 44100, and 22050
  // against 44100 to 48000 gives 44100 as well. The buffer size is handed on as it is, and stays
  // unset when nothing was asked.
  const Case cases[] = {
      {{}, 8000, 96000, 96000},  // nothing asked: the range's maximum
      {{48000, 512}, 44100, 96000, 48000},
      {{48000, 256}, 8000, 44100, 44100},
      {{22050, std::nullopt}, 44100, 48000, 44100},
  };
  for (const Case& c : cases) {
    const auto config = audio::stream_config(range(2, SampleFormat::F32, c.lo, c.hi), c.settings);
    EXPECT_EQ(config.channels, 2);
    EXPECT_EQ(config.sample_rate, c.rate);
    EXPECT_EQ(config.buffer_frames, c.settings.buffer_size);
  }
}

TEST(DeviceBackendStart, EachFailureKeepsItsTextAndContext) {
  struct Case {
    const char* what;
    std::function<void(FakeHost&, FakeDevice&)> arrange;
    std::vector<std::string_view> chain;
  };
  // A chain lists the outer context first and the cause last. The play failure has a single entry
  // because no context is added to it.
  const Case cases[] = {
      {"no device",
       [](FakeHost& h, FakeDevice&) { h.set_default(nullptr); },
       {"no default output device is found"}},
      {"configs fail",
       [](FakeHost&, FakeDevice& d) { d.fail_configs = "device busy"; },
       {"cannot get supported output configs", "device busy"}},
      {"no configs",
       [](FakeHost& h, FakeDevice&) { h.set_default(device({})); },
       {"no supported output config is found"}},
      {"build fails",
       [](FakeHost&, FakeDevice& d) { d.fail_build = "format refused"; },
       {"failed to build stream", "format refused"}},
      {"play fails", [](FakeHost&, FakeDevice& d) { d.fail_play = "cannot start"; }, {"cannot start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device for each case keeps one case's failure out of the next. Its one stereo range
    // lets the steps before the arranged failure succeed.
    auto dev = device({range(2, SampleFormat::F32)});
    auto host = std::make_shared<FakeHost>(dev);
    // Must come before `manager_on`, which already starts the stream.
    c.arrange(*host, *dev);
    auto manager = manager_on(host);
    ASSERT_FALSE(manager);
    EXPECT_EQ(manager.error().chain(), c.chain);
  }
}

TEST(DeviceBackendStart, BuildsTheChosenConfigurationInItsFormat) {
  // The stereo range wins although its format ranks lower than F32, so the stream must be built as
  // I16. The asked 48000 lies within 8000 to 96000 and is used unchanged.
  auto dev = device({range(1, SampleFormat::F32), range(2, SampleFormat::I16, 8000, 96000)});
  auto manager = manager_on(std::make_shared<FakeHost>(dev), {48000, 512});
  ASSERT_TRUE(manager) << manager.error().display();
  ASSERT_TRUE(dev->stream());
  EXPECT_TRUE(dev->stream()->playing());
  EXPECT_EQ(dev->last_config, (audio::StreamConfig{2, 48000, 512}));
  EXPECT_EQ(dev->last_format, SampleFormat::I16);

  // Blocks reach the players in the device's format; the latency follows the instants.
  auto sfx = manager->create_sfx(audio_test::constant(4800, 48000, 0.5f, -0.5f));
  ASSERT_TRUE(sfx);
  ASSERT_TRUE(sfx->play({1.0f}));
  using std::chrono::milliseconds;
  // Four stereo frames make eight samples, and 0.5 scaled by 32768 is 16384. The instants lie 120
  // - 100 = 20 ms apart, which is the 0.02 s of latency expected below.
  const auto block = dev->stream()->pump<SampleFormat::I16>(4, {milliseconds(100), milliseconds(120)});
  EXPECT_EQ(block, (std::vector<std::int16_t>{16384, -16384, 16384, -16384, 16384, -16384, 16384, -16384}));
  EXPECT_NEAR(manager->estimate_latency(), 0.02f, 1e-6f);
}

TEST(DeviceBackendRecovery, RestartsOnceAfterTheDeviceGoes) {
  auto dev = device({range(2, SampleFormat::F32)});
  auto host = std::make_shared<FakeHost>(dev);
  auto manager = manager_on(host);
  ASSERT_TRUE(manager);
  // Without a reported error this is a no-op that succeeds, so the count of built streams stays at
  // one.
  ASSERT_TRUE(manager->recover_if_needed());
  EXPECT_EQ(dev->streams_built, 1);

  // Other errors are only logged.
  {
    tarvo_log::LogCapture log;
    dev->stream()->raise(StreamErrorKind::Other, "underrun");
    ASSERT_TRUE(manager->recover_if_needed());
    EXPECT_EQ(dev->streams_built, 1);
    dev->stream()->raise(StreamErrorKind::DeviceNotAvailable, "unplugged");
    std::vector<std::pair<std::string, std::string>> errors;
    // Read before the next `recover_if_needed`, so both messages must be logged when the error is
    // raised, not when recovery runs.
    for (const auto& r : log.records())
      if (r.level == tarvo_log::Level::Error) errors.emplace_back(r.target, r.message.value_or(""));
    EXPECT_EQ(errors,
              (std::vector<std::pair<std::string, std::string>>{
                  {"audio::device", "audio error: underrun"}, {"audio::device", "audio error: unplugged"}}));
  }
  // The lost device leads to one rebuild; the second call finds the request already served and
  // leaves the new stream alone.
  ASSERT_TRUE(manager->recover_if_needed());
  EXPECT_EQ(dev->streams_built, 2);
  ASSERT_TRUE(manager->recover_if_needed());
  EXPECT_EQ(dev->streams_built, 2);

  // A failing restart reports its error, and the next one that works recovers.
  dev->stream()->raise(StreamErrorKind::DeviceNotAvailable, "unplugged");
  // A restart looks up the default device again, so taking it away makes the rebuild fail with the
  // same text as a failed start.
  host->set_default(nullptr);
  auto failed = manager->recover_if_needed();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no default output device is found");
}

TEST(DeviceBackendRecovery, RestartAtAnotherRateKeepsThePlayersAndTheirClipTime) {
  // Equal bounds leave the stream no choice of rate: 48000 here, and 96000 for the second device.
  auto first = device({range(2, SampleFormat::F32, 48000, 48000)});
  auto host = std::make_shared<FakeHost>(first);
  auto manager = manager_on(host);
  ASSERT_TRUE(manager);
  auto music = manager->create_music(audio_test::ramp(96000, 48000), {});
  ASSERT_TRUE(music);
  ASSERT_TRUE(music->play());
  // 50 blocks of 480 frames are 24000 frames, or 0.5 s at 48000.
  for (int i = 0; i < 50; ++i) first->stream()->pump_any(480);
  EXPECT_NEAR(music->position(), 0.5, 1e-9);

  auto second = device({range(2, SampleFormat::F32, 96000, 96000)});
  // The new default must be in place before recovery runs, since the restart picks up whatever the
  // host offers then.
  host->set_default(second);
  first->stream()->raise(StreamErrorKind::DeviceNotAvailable, "unplugged");
  ASSERT_TRUE(manager->recover_if_needed());
  ASSERT_TRUE(second->stream());
  EXPECT_FALSE(first->stream());  // the old stream was released
  // 960 frames last 10 ms at 96000, which moves the position from 0.5 to 0.51. The ramp's left
  // channel holds the frame number, so the first sample shows that playback resumed at clip frame
  // 24000.
  const auto block = second->stream()->pump<SampleFormat::F32>(960);
  EXPECT_NEAR(block[0], 24000.0f, 1e-2f);  // clip frame at 0.5 s
  EXPECT_NEAR(music->position(), 0.51, 1e-6);
}

TEST(DeviceBackendQueue, AddingPlayersWaitsForBlocksButNotForever) {
  auto dev = device({range(2, SampleFormat::F32)});
  auto manager = manager_on(std::make_shared<FakeHost>(dev));
  ASSERT_TRUE(manager);
  const auto clip = audio_test::constant(10, 48000);
  std::vector<audio::Sfx> kept;
  // Every new player puts its renderer in the mixer's queue, and only a rendered block takes
  // renderers out, so this loop fills the queue exactly.
  for (std::size_t i = 0; i < audio::kMixerQueueCapacity; ++i) {
    auto sfx = manager->create_sfx(clip);
    ASSERT_TRUE(sfx);
    kept.push_back(std::move(*sfx));
  }
  // No block is rendered: the seventeenth gives up.
  auto stuck = manager->create_sfx(clip);
  ASSERT_FALSE(stuck);
  EXPECT_EQ(stuck.error().chain(), (std::vector<std::string_view>{"add renderer", "buffer is full"}));
  // A block empties the queue.
  dev->stream()->pump_any(16);
  EXPECT_TRUE(manager->create_sfx(clip));
}
