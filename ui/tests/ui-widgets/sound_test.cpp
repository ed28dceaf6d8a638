#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/backend/device.h"
#include "audio/testing/fake_host.h"
#include "log/log.h"
#include "ui/testing/ui_fixture.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "quiet_audio.h"
#include "support/panic.h"
#include "support/testing.h"

namespace {

using namespace ui;
using audio::testing::FakeDevice;
using audio::testing::FakeHost;

// A device whose output is never pumped, so whatever a click queues stays queued.
std::shared_ptr<FakeDevice> quiet_device() {
  return std::make_shared<FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 48000, audio::SampleFormat::F32}});
}

BackendFactory on_host(std::shared_ptr<FakeHost> host) {
  return [host] { return std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{}, host); };
}

audio::AudioClip short_clip() {
  return audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(64), 48000);
}

class UiSounds : public ::testing::Test {
 protected:
  // Each test makes the thread's UI audio afresh with the factory it installs.
  void SetUp() override { reset_ui_audio_for_tests(); }
  void TearDown() override {
    for (UiSound s : {UiSound::Button, UiSound::Switch, UiSound::ButtonLarge}) set_ui_sound(s, std::nullopt);
    reset_ui_audio_for_tests();
    set_ui_audio_backend_factory(uitest::quiet_audio());
    ui::reset_messages_for_tests();
    clear_shown_dialog();
  }
};

// Each slot plays its own sound, once per call, and an empty slot plays nothing.
TEST_F(UiSounds, EachCallQueuesOnePlayOfItsOwnSlot) {
  set_ui_audio_backend_factory(on_host(std::make_shared<FakeHost>(quiet_device())));
  struct Case {
    UiSound slot;
    void (*play)();
  };
  for (const Case& c : {Case{UiSound::Button, play_button_sound}, Case{UiSound::Switch, play_switch_sound},
                        Case{UiSound::ButtonLarge, play_button_large_sound}}) {
    SCOPED_TRACE(static_cast<int>(c.slot));
    // A ring of one: a second play fails while the first is still queued.
    audio::Sfx probe = support::must(ui_audio().get_mut().create_sfx(short_clip(), 1), "sfx");
    c.play();  // before the slot is filled
    ASSERT_TRUE(audio::Sfx(probe).play({}).has_value()) << "an empty slot queued a play";
    probe = support::must(ui_audio().get_mut().create_sfx(short_clip(), 1), "sfx");
    set_ui_sound(c.slot, probe);
    c.play();
    EXPECT_FALSE(audio::Sfx(probe).play({}).has_value()) << "the click was not queued";
    // The ring is full now: a further click is dropped without a word.
    c.play();
    set_ui_sound(c.slot, std::nullopt);
  }
}

TEST_F(UiSounds, ReleaseDropsTheManagerOnceAndLaterUseIsAProgrammingError) {
  auto device = quiet_device();
  set_ui_audio_backend_factory(on_host(std::make_shared<FakeHost>(device)));
  ASSERT_TRUE(ui_audio().has_value());
  ASSERT_NE(device->stream(), nullptr);
  release_ui_audio();
  EXPECT_FALSE(ui_audio().has_value());
  EXPECT_EQ(device->stream(), nullptr) << "the output still runs after the release";
  release_ui_audio();  // the second time does nothing
  EXPECT_FALSE(ui_audio().has_value());
  EXPECT_EQ(device->streams_built, 1) << "a release must not open the output again";

  support::testing::QuietPanics quiet;
  try {
    static_cast<void>(ui_audio().get());
    FAIL() << "get after release did not panic";
  } catch (const support::Panic& p) {
    EXPECT_EQ(p.payload_or_unknown(), "SafeAudio is already dropped");
  }
  EXPECT_THROW(ui_audio().get_mut(), support::Panic);
  // A click after the release is silent and harmless.
  play_button_sound();
}

// A value whose destruction fails the way an audio layer's teardown might.
struct FailsOnDrop {
  int* drops;
  FailsOnDrop(int* d) : drops(d) {}  // NOLINT
  FailsOnDrop(FailsOnDrop&& o) noexcept : drops(std::exchange(o.drops, nullptr)) {}
  ~FailsOnDrop() noexcept(false) {
    if (!drops) return;
    ++*drops;
    support::panic("audio teardown failed");
  }
};

TEST(SafeAudioTeardown, AFailureWhileDroppingReachesNoReportAndTheHookComesBack) {
  std::vector<std::string> reports;
  support::PanicHook previous = support::take_panic_hook();
  support::set_panic_hook(
      [&](const support::PanicInfo& info) { reports.emplace_back(info.payload_or("?")); });

  int drops = 0;
  {
    SafeAudio<FailsOnDrop> wrapper{FailsOnDrop(&drops)};
  }
  // The same at a thread's exit, where the UI audio slot is dropped.
  std::thread([&] {
    thread_local SafeAudio<FailsOnDrop> at_exit{FailsOnDrop(&drops)};
    static_cast<void>(at_exit);
  }).join();
  EXPECT_EQ(drops, 2);
  EXPECT_TRUE(reports.empty()) << reports.front();

  // The hook in force before is back: a panic afterwards is reported again.
  EXPECT_THROW(support::panic("later"), support::Panic);
  EXPECT_EQ(reports, std::vector<std::string>{"later"});
  support::set_panic_hook(std::move(previous));
}

TEST_F(UiSounds, AFailingDeviceIsNotedOnceInTheLogAndTheManagerRunsSilent) {
  auto host = std::make_shared<FakeHost>(nullptr);  // no output device at all
  set_ui_audio_backend_factory(on_host(host));
  tarvo_log::LogCapture log;
  play_button_sound();
  ASSERT_TRUE(ui_audio().has_value()) << "no manager after the failure";
  EXPECT_FALSE(dialog_shown()) << "a machine without sound must not greet the player with a dialog";
  // The silent manager works as usual.
  EXPECT_TRUE(ui_audio().get_mut().create_sfx(short_clip(), 1).has_value());
  play_button_sound();
  play_switch_sound();
  EXPECT_FALSE(dialog_shown());

  std::vector<std::string> warned;
  for (const auto& r : log.records())
    if (r.level >= tarvo_log::Level::Warn && r.message) warned.push_back(*r.message);
  ASSERT_EQ(warned.size(), 1u) << "the device is noted once, at the first use";
  EXPECT_NE(warned[0].find("Failed to initialize audio backend, running in silent mode."), std::string::npos)
      << warned[0];
  EXPECT_NE(warned[0].find("Caused by:"), std::string::npos)
      << "the device's own error is missing: " << warned[0];
}

// Every UI sound plays at the interface's volume; the framework's sounds through the UI
// back end at that volume times their own.
TEST_F(UiSounds, ClicksAndFrameworkSoundsPlayAtTheInterfaceVolume) {
  auto device = std::make_shared<FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 48000, 48000, audio::SampleFormat::F32}});
  set_ui_audio_backend_factory(on_host(std::make_shared<FakeHost>(device)));
  // A constant clip: every rendered sample is the amplifier times 0.5.
  const auto clip = audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(480, {0.5f, 0.5f}), 48000);
  const auto peak_of_one_block = [&] {
    auto block = device->stream()->pump<audio::SampleFormat::F32>(240);
    float peak = 0;
    for (float v : block) peak = std::max(peak, std::abs(v));
    return peak;
  };
  set_ui_sound_volume(0.25f);
  set_ui_sound(UiSound::Button, support::must(ui_audio().get_mut().create_sfx(clip), "sfx"));
  ASSERT_NE(device->stream(), nullptr);
  play_button_sound();
  EXPECT_NEAR(peak_of_one_block(), 0.125f, 1e-4f);

  UiSoundBackend backend;
  const framework::Sound sound = support::must(UiSoundBackend::load(clip), "load");
  peak_of_one_block();  // the click's rest
  backend.set_volume(sound, 0.5f);
  backend.play(sound, {.looped = false, .volume = 0.8f});
  EXPECT_NEAR(peak_of_one_block(), 0.5f * 0.25f * 0.5f * 0.8f, 1e-4f);
  // A handle the back end never gave out plays nothing.
  peak_of_one_block();
  backend.play(framework::Sound{99}, {});
  EXPECT_EQ(peak_of_one_block(), 0.0f);
  set_ui_sound_volume(1.0f);
  UiSoundBackend::forget_sounds_for_tests();
}

}  // namespace
