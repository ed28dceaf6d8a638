#pragma once
// Small renderers and clips that make the mix readable from its output.

#include <atomic>
#include <memory>
#include <vector>

#include "audio/clip.h"
#include "audio/mixer.h"
#include "audio/renderer.h"

namespace audio_test {

// Adds one value to every sample; stays while `alive` holds.
class ConstRenderer final : public audio::Renderer {
 public:
  ConstRenderer(float left, float right, std::shared_ptr<std::atomic<bool>> alive = nullptr)
      : left_(left), right_(right), alive_(std::move(alive)) {}
  bool alive() override { return !alive_ || alive_->load(); }
  void render_mono(std::uint32_t, std::span<float> block) override {
    for (float& v : block) v += (left_ + right_) * 0.5f;
  }
  void render_stereo(std::uint32_t, std::span<float> block) override {
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
      block[i] += left_;
      block[i + 1] += right_;
    }
  }

 private:
  float left_;
  float right_;
  std::shared_ptr<std::atomic<bool>> alive_;
};

// A mixer fed through its queue, with the latency cell it publishes to.
struct TestMixer {
  std::shared_ptr<std::atomic<float>> latency = std::make_shared<std::atomic<float>>(0.0f);
  audio::QueueSender<audio::RendererBox> sender;
  audio::Mixer mixer;

  static TestMixer make(std::uint32_t rate = 48000) {
    auto [s, r] = audio::bounded_queue<audio::RendererBox>(audio::kMixerQueueCapacity);
    auto latency = std::make_shared<std::atomic<float>>(0.0f);
    TestMixer m{latency, std::move(s),
                audio::Mixer(audio::MixerSetup{std::move(r), audio::LatencyRecorder(latency)})};
    m.mixer.sample_rate = rate;
    return m;
  }
  void add(audio::RendererBox r) { ASSERT_TRUE(sender.send(std::move(r), "add renderer")); }
};

// Frame i holds (i, -i): the output tells which clip frame was played.
inline audio::AudioClip ramp(std::size_t frames, std::uint32_t rate) {
  std::vector<audio::StereoFrame> f(frames);
  for (std::size_t i = 0; i < frames; ++i) f[i] = {static_cast<float>(i), -static_cast<float>(i)};
  return audio::AudioClip::from_frames(std::move(f), rate);
}

inline audio::AudioClip constant(std::size_t frames, std::uint32_t rate, float left = 1.0f,
                                 float right = 1.0f) {
  return audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(frames, {left, right}), rate);
}

}  // namespace audio_test
