/*
 * Stands in for real audio output: a host hands out a device, the device builds streams, and a
 * stream runs its data callback only when a test pumps it. Each stream enters itself in its
 * device's live list on construction and leaves it on destruction, under the device's lock. The
 * device must be owned by a shared_ptr before it builds a stream.
 */
#include "audio/testing/fake_host.h"

#include <algorithm>

namespace audio::testing {

support::Result<std::vector<ConfigRange>> FakeDevice::supported_output_configs() {
  if (fail_configs) return support::fail(*fail_configs);
  return ranges_;
}

support::Result<std::unique_ptr<Stream>> FakeDevice::build_output_stream(const StreamConfig& config,
                                                                         SampleFormat format,
                                                                         DataCallback data,
                                                                         ErrorCallback error) {
  // A refused build returns before the records below change, so they still describe the last build
  // that got past this check.
  if (fail_build) return support::fail(*fail_build);
  last_config = config;
  last_format = format;
  ++streams_built;
  // The stream's constructor takes lock_, so holding that non-recursive mutex here would deadlock.
  return std::unique_ptr<Stream>(
      std::make_unique<FakeStream>(shared_from_this(), config, format, std::move(data), std::move(error)));
}

FakeStream* FakeDevice::stream() const {
  std::lock_guard lock(lock_);
  // Build A then B, destroy B, and this gives A again.
  return live_.empty() ? nullptr : live_.back();
}

FakeStream::FakeStream(std::shared_ptr<FakeDevice> device, StreamConfig config, SampleFormat format,
                       DataCallback data, ErrorCallback error)
    : device_(std::move(device)),
      config_(config),
      format_(format),
      data_(std::move(data)),
      error_(std::move(error)) {
  std::lock_guard lock(device_->lock_);
  device_->live_.push_back(this);
}

FakeStream::~FakeStream() {
  // device_ is released only after this body ends, so the mutex and list outlive the guard.
  std::lock_guard lock(device_->lock_);
  std::erase(device_->live_, this);
}

support::Result<void> FakeStream::play() {
  if (device_->fail_play) return support::fail(*device_->fail_play);
  playing_ = true;
  return {};
}

void FakeStream::pump_any(std::size_t frames, CallbackInstants when) {
  switch (format_) {
// The format is known only at run time but pump needs it as a template argument, hence one case
// per format.
#define TARVO_PUMP_CASE(F)                     \
  case SampleFormat::F:                        \
    (void)pump<SampleFormat::F>(frames, when); \
    break;
    TARVO_PUMP_CASE(I8)
    TARVO_PUMP_CASE(U8)
    TARVO_PUMP_CASE(I16)
    TARVO_PUMP_CASE(U16)
    TARVO_PUMP_CASE(I24)
    TARVO_PUMP_CASE(U24)
    TARVO_PUMP_CASE(I32)
    TARVO_PUMP_CASE(U32)
    TARVO_PUMP_CASE(I64)
    TARVO_PUMP_CASE(U64)
    TARVO_PUMP_CASE(F32)
    TARVO_PUMP_CASE(F64)
#undef TARVO_PUMP_CASE
  }
}

support::Result<std::shared_ptr<Device>> FakeHost::default_output_device() {
  std::lock_guard lock(lock_);
  // With no device set this is a successful result holding null, not an error.
  return std::shared_ptr<Device>(device_);
}

void FakeHost::set_default(std::shared_ptr<FakeDevice> device) {
  std::lock_guard lock(lock_);
  // Streams already built keep the former device alive through their own pointer.
  device_ = std::move(device);
}

std::shared_ptr<FakeDevice> FakeHost::current() const {
  std::lock_guard lock(lock_);
  return device_;
}

}  // namespace audio::testing
