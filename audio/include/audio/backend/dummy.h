#pragma once
// The null back end: it keeps the mixer and renders blocks of 10 ms of 48 kHz stereo on a
// timer thread, so players on it work as usual on a machine without sound. The output is
// discarded and no latency is recorded.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/mixer.h"

namespace audio {

class DummyBackend final : public Backend {
 public:
  static constexpr std::uint32_t kSampleRate = 48000;
  static constexpr std::size_t kBlockFrames = 480;

  DummyBackend() = default;
  ~DummyBackend() override;
  DummyBackend(const DummyBackend&) = delete;
  DummyBackend& operator=(const DummyBackend&) = delete;

  support::Result<void> setup(MixerSetup setup) override;
  support::Result<void> start() override;
  bool consume_broken() override { return false; }

 private:
  void run();

  std::shared_ptr<SharedMixer> mixer_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace audio
