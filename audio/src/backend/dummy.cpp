#include "audio/backend/dummy.h"

#include <chrono>
#include <vector>

#include "support/panic.h"
#include "support/thread.h"

namespace audio {

DummyBackend::~DummyBackend() {
  {
    std::lock_guard lock(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

support::Result<void> DummyBackend::setup(MixerSetup setup) {
  mixer_ = std::make_shared<SharedMixer>(std::move(setup));
  return {};
}

support::Result<void> DummyBackend::start() {
  support::check(mixer_ != nullptr, "audio output started before it was set up");
  {
    std::lock_guard lock(mixer_->lock);
    mixer_->mixer.sample_rate = kSampleRate;
  }
  // A refused thread is an output that failed to start; the caller decides what follows.
  if (!thread_.joinable()) thread_ = TRY(support::spawn_named_thread("audio-null", [this] { run(); }));
  return {};
}

void DummyBackend::run() {
  using clock = std::chrono::steady_clock;
  constexpr auto period = std::chrono::microseconds(1'000'000 * kBlockFrames / kSampleRate);
  std::vector<float> block(2 * kBlockFrames);
  std::vector<float> spare;
  auto next = clock::now();
  std::unique_lock lock(lock_);
  while (!stop_) {
    lock.unlock();
    {
      std::lock_guard mix(mixer_->lock);
      mixer_->mixer.render(block, 2, spare);
    }
    lock.lock();
    next += period;
    // After a stall (a suspended machine) the clock restarts rather than catching up.
    if (clock::now() > next + 10 * period) next = clock::now();
    wake_.wait_until(lock, next, [this] { return stop_; });
  }
}

}  // namespace audio
