// The start-up sequence, headless: over a temporary data root, the built assets, a fake
// output device and the loopback service, it leaves the game wired and the home page on
// top of the main scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/app_main.h"
#include "service/data/data.h"
#include "app/page/home.h"
#include "app/kit/illustration.h"
#include "service/paths.h"
#include "app/scene/main.h"
#include "service/testing/fake_service.h"
#include "service/client/service.h"
#include "audio/backend/device.h"
#include "audio/clip.h"
#include "audio/testing/fake_host.h"
#include "engine/testing/headless.h"
#include "framework/audio.h"
#include "framework/file.h"
#include "log/log.h"
#include "play/scene/loading.h"
#include "support/testing/temp_dir.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace {

namespace tt = tarvo::testing;
using audio::testing::FakeDevice;
using audio::testing::FakeHost;

// The built sounds' rate, so that the fake device plays them unresampled.
constexpr std::uint32_t kRate = 44100;

ui::BackendFactory on_host(std::shared_ptr<FakeHost> host) {
  return [host] { return std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{}, host); };
}

// A temporary data root with a data file of our own, the loopback service, and a fresh
// framework context. The data root and the data record are set once per process, so each
// start-up needs a process of its own (ctest runs every test alone); a second one in the
// same process is skipped.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tarvo::data::DATA.installed() || tarvo::data_root().get())
      GTEST_SKIP() << "one start-up per test process";
    tarvo::data_root().set(root.path().string());
    data = root.path() / "data";
    std::filesystem::create_directories(data);
    service.emplace();
    tt::isolate_from_proxies();
    tarvo::client::detail::install_service_config(service->service_config());
    ui::reset_ui_audio_for_tests();
  }
  void TearDown() override {
    if (!service) return;
    loop.reset();
    ui::UiSoundBackend::forget_sounds_for_tests();
    for (auto s : {ui::UiSound::Button, ui::UiSound::Switch, ui::UiSound::ButtonLarge})
      ui::set_ui_sound(s, std::nullopt);
    ui::reset_ui_audio_for_tests();
    ui::set_ui_audio_backend_factory({});
    ui::set_ui_sound_volume(1.0f);
    ui::hud_painter_slot().clear();
    ui::reset_messages_for_tests();
    ui::clear_shown_dialog();
    headless.reset();
    tarvo::client::detail::install_service_config(std::nullopt);
  }

  void write_data(float volume_sfx, bool reduced_motion) {
    tarvo::data::Data record;
    record.config.volume_sfx = volume_sfx;
    record.prefer_reduced_motion = reduced_motion;
    ASSERT_TRUE(tarvo::data::write_data_file(data, record));
  }

  // Runs the start-up to its end, one poll per frame.
  void start() {
    headless.emplace();
    auto task = tarvo::start_up(status);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.poll()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "start-up did not finish";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto started = task.take_result();
    ASSERT_TRUE(started) << started.error().display();
    loop = std::move(*started);
  }

  play::scene::SceneStack& stack() { return dynamic_cast<tarvo::SceneStackLoop&>(loop->stack()).stack; }

  support::testing::TempDir root;
  std::filesystem::path data;
  std::optional<tt::FakeService> service;
  std::optional<engine::testing::HeadlessContext> headless;
  std::unique_ptr<tarvo::FrameLoop> loop;
  int status = 0;
};

std::shared_ptr<FakeDevice> device_at(std::uint32_t rate) {
  return std::make_shared<FakeDevice>(
      std::vector<audio::ConfigRange>{{2, rate, rate, audio::SampleFormat::F32}});
}

// The largest sample of the first `frames` frames the device renders.
float rendered_peak(FakeDevice& device, std::size_t frames) {
  auto block = device.stream()->pump<audio::SampleFormat::F32>(frames);
  float peak = 0;
  for (float v : block) peak = std::max(peak, std::abs(v));
  return peak;
}

audio::AudioClip built_asset_clip(const char* name) {
  auto bytes = framework::load_file(name).poll();
  if (!bytes || !*bytes) support::panic("asset missing");
  return support::must(audio::AudioClip::create(std::move(**bytes)), "decode");
}

TEST_F(StartUp, LeavesTheGameWiredAndTheHomePageWithTheNotesOfTheDataPass) {
  std::filesystem::create_directories(data / "charts" / "custom" / "not-a-chart");
  std::ofstream(data / "charts" / "custom" / "not-a-chart" / "notes.txt") << "no chart here";
  write_data(0.5f, true);
  ui::REDUCED_MOTION = false;
  ui::set_ui_audio_backend_factory(on_host(std::make_shared<FakeHost>(device_at(kRate))));
  ASSERT_NO_FATAL_FAILURE(start());

  EXPECT_FALSE(ui::hud_painter_slot().empty()) << "no game-font painter";
  EXPECT_TRUE(ui::message_icons()) << "no toast icons";
  EXPECT_EQ(play::scene::default_illustration().id(), tarvo::page::default_illustration().id());
  EXPECT_TRUE(ui::REDUCED_MOTION) << "the record's prefer_reduced_motion was not copied";
  EXPECT_FLOAT_EQ(ui::ui_sound_volume(), 0.5f);
  EXPECT_FALSE(framework::is_simulating_mouse_with_touch());

  ASSERT_EQ(stack().size(), 1u);
  auto* main = dynamic_cast<tarvo::scene::MainScene*>(&stack().top());
  ASSERT_NE(main, nullptr) << "the main scene is not at the bottom";
  ASSERT_EQ(main->pages.size(), 1u);
  auto* home = dynamic_cast<tarvo::page::home::HomePage*>(main->pages.front().get());
  ASSERT_NE(home, nullptr) << "the first page is not the home page";
  EXPECT_EQ(home->startup_notes.skipped_charts, std::vector<std::string>{"custom/not-a-chart"});
  EXPECT_FALSE(home->startup_notes.moved_aside);
  EXPECT_EQ(status, 0);

  // The record was published and saved.
  EXPECT_TRUE(std::filesystem::exists(data / "data.json"));
  EXPECT_FLOAT_EQ(tarvo::data::get_data()->config.volume_sfx, 0.5f);
}

// A click renders the built "button.ogg" at the record's interface volume, and a sound of
// the framework's table plays on the same output.
TEST_F(StartUp, ClicksAndFrameworkSoundsReachTheAudioEngine) {
  write_data(0.5f, false);
  auto device = device_at(kRate);
  ui::set_ui_audio_backend_factory(on_host(std::make_shared<FakeHost>(device)));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NE(device->stream(), nullptr) << "the UI audio did not open the device";

  const audio::AudioClip click = built_asset_clip("button.ogg");
  ASSERT_EQ(click.sample_rate(), kRate) << "the comparison below assumes no resampling";
  const std::size_t frames = std::min<std::size_t>(click.frame_count(), 4096);
  float clip_peak = 0;
  for (const auto& f : click.frames().first(frames))
    clip_peak = std::max({clip_peak, std::abs(f.left), std::abs(f.right)});
  ASSERT_GT(clip_peak, 0.01f);

  EXPECT_EQ(rendered_peak(*device, frames), 0.0f) << "sound before any click";
  ui::play_button_sound();
  EXPECT_NEAR(rendered_peak(*device, frames), 0.5f * clip_peak, 1e-3f);
  rendered_peak(*device, click.frame_count());  // the rest of the click

  const framework::Sound loaded = support::must(ui::UiSoundBackend::load(click), "load");
  const framework::SoundId id = framework::add_sound(loaded);
  framework::play_sound(id, {.looped = false, .volume = 1.0f});
  EXPECT_NEAR(rendered_peak(*device, frames), 0.5f * clip_peak, 1e-3f)
      << "the framework's sound did not reach the audio engine";
}

TEST_F(StartUp, WithoutASoundDeviceTheMenusRunSilentWithOneWarningAndNoDialog) {
  write_data(1.0f, false);
  ui::set_ui_audio_backend_factory(on_host(std::make_shared<FakeHost>(nullptr)));
  tarvo_log::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(start());
  ui::play_button_sound();
  ui::play_switch_sound();
  ASSERT_TRUE(loop->frame());
  EXPECT_FALSE(ui::dialog_shown());
  std::size_t warned = 0;
  for (const auto& r : log.records())
    if (r.level == tarvo_log::Level::Warn && r.message && r.message->find("silent mode") != std::string::npos)
      ++warned;
  EXPECT_EQ(warned, 1u);
  EXPECT_FALSE(log.contains(tarvo_log::Level::Warn, "show error:"));
  EXPECT_TRUE(ui::ui_audio().has_value());
  EXPECT_EQ(status, 0);
}

}  // namespace
