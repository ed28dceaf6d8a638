#pragma once
// A scripted device-output layer for tests: given configuration ranges, blocks pumped by
// hand with chosen instants, injected errors and a swappable default device.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/host.h"

namespace audio::testing {

class FakeStream;

class FakeDevice final : public Device, public std::enable_shared_from_this<FakeDevice> {
 public:
  explicit FakeDevice(std::vector<ConfigRange> ranges) : ranges_(std::move(ranges)) {}

  support::Result<std::vector<ConfigRange>> supported_output_configs() override;
  support::Result<std::unique_ptr<Stream>> build_output_stream(const StreamConfig& config,
                                                               SampleFormat format, DataCallback data,
                                                               ErrorCallback error) override;

  // Injected failures, each used by every later call until cleared.
  std::optional<std::string> fail_configs;
  std::optional<std::string> fail_build;
  std::optional<std::string> fail_play;

  // What the last stream was built with.
  std::optional<StreamConfig> last_config;
  std::optional<SampleFormat> last_format;
  int streams_built = 0;

  // The most recent stream that is still alive, or null.
  FakeStream* stream() const;

 private:
  friend class FakeStream;
  std::vector<ConfigRange> ranges_;
  mutable std::mutex lock_;
  std::vector<FakeStream*> live_;
};

class FakeStream final : public Stream {
 public:
  FakeStream(std::shared_ptr<FakeDevice> device, StreamConfig config, SampleFormat format, DataCallback data,
             ErrorCallback error);
  ~FakeStream() override;

  support::Result<void> play() override;

  bool playing() const noexcept { return playing_; }
  const StreamConfig& config() const noexcept { return config_; }

  // Runs the data callback on a block of `frames` frames (plus `extra` samples of an
  // incomplete frame) and returns it.
  template <SampleFormat F>
  std::vector<sample_t<F>> pump(std::size_t frames, CallbackInstants when = {}, std::size_t extra = 0) {
    std::vector<sample_t<F>> block(frames * config_.channels + extra);
    data_(SampleBlock{block.data(), block.size(), F}, when);
    return block;
  }
  // The same in the stream's own format, for tests that only need blocks to run.
  void pump_any(std::size_t frames, CallbackInstants when = {});
  void raise(StreamErrorKind kind, std::string text) { error_(StreamError{kind, std::move(text)}); }

 private:
  std::shared_ptr<FakeDevice> device_;
  StreamConfig config_;
  SampleFormat format_;
  DataCallback data_;
  ErrorCallback error_;
  bool playing_ = false;
};

class FakeHost final : public Host {
 public:
  explicit FakeHost(std::shared_ptr<FakeDevice> device = nullptr) : device_(std::move(device)) {}
  support::Result<std::shared_ptr<Device>> default_output_device() override;
  // Swaps the default device (null: none).
  void set_default(std::shared_ptr<FakeDevice> device);
  std::shared_ptr<FakeDevice> current() const;

 private:
  mutable std::mutex lock_;
  std::shared_ptr<FakeDevice> device_;
};

}  // namespace audio::testing
