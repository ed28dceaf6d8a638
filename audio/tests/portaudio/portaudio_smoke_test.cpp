// PortAudio end to end, on a test-only ALSA configuration whose default PCM is ALSA's null
// device: no sound is made and no real device is opened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/backend/device.h"
#include "audio/backend/portaudio.h"
#include "audio/manager.h"
#include "support/testing/eventually.h"

namespace {

// Runs before PortAudio starts: ALSA reads its configuration once per process.
class NullAlsa : public testing::Environment {
 public:
  void SetUp() override {
    const std::string path = std::string(TARVO_BINARY_DIR) + "/null-alsa.conf";
    std::ofstream(path) << "pcm.!default { type null }\n";
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    // No sound server either.
    setenv("JACK_NO_START_SERVER", "1", 1);
  }
};
const auto* const null_alsa = testing::AddGlobalTestEnvironment(new NullAlsa);

class CountingRenderer final : public audio::Renderer {
 public:
  explicit CountingRenderer(std::shared_ptr<std::atomic<int>> blocks) : blocks_(std::move(blocks)) {}
  bool alive() override { return true; }
  void render_mono(std::uint32_t, std::span<float>) override { ++*blocks_; }
  void render_stereo(std::uint32_t, std::span<float>) override { ++*blocks_; }

 private:
  std::shared_ptr<std::atomic<int>> blocks_;
};

using support::testing::eventually;

}  // namespace

TEST(PortAudioSmoke, BlocksReachTheMixerAndLatencyIsMeasured) {
  EXPECT_THAT(audio::output_device_names(), testing::Contains("default"));

  auto [sender, receiver] = audio::bounded_queue<audio::RendererBox>(audio::kMixerQueueCapacity);
  auto latency = std::make_shared<std::atomic<float>>(-1.0f);
  auto blocks = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(sender.send(std::make_unique<CountingRenderer>(blocks), "add renderer"));
  audio::DeviceBackend backend({.sample_rate = 48000, .buffer_size = 256});
  ASSERT_TRUE(backend.setup({std::move(receiver), audio::LatencyRecorder(latency)}));
  auto started = backend.start();
  ASSERT_TRUE(started) << started.error().display();
  EXPECT_TRUE(eventually([&] { return blocks->load() >= 3; }));
  EXPECT_FALSE(backend.consume_broken());
  // The cell starts at -1: a value of 0 or more was published by the callback.
  EXPECT_GE(latency->load(), 0.0f);

  // A second output opens on the same default device while the first runs.
  auto manager = audio::AudioManager::create(std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{}));
  ASSERT_TRUE(manager) << manager.error().display();
  auto music =
      manager->create_music(audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(48000), 48000), {});
  ASSERT_TRUE(music);
  ASSERT_TRUE(music->play());
  EXPECT_TRUE(eventually([&] { return music->position() > 0.0; }));
  EXPECT_GE(manager->estimate_latency(), 0.0f);
  EXPECT_TRUE(manager->recover_if_needed());
}
