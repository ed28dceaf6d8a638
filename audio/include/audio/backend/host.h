#pragma once
// The device-output layer the engine asks for: the default output device, its
// configuration ranges, and an output stream with a data callback (the block and two
// instants) and an error callback that tells a vanished device from other failures.
// PortAudio serves it in the program; a scripted fake serves the tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/fill.h"
#include "support/error.h"

namespace audio {

struct ConfigRange {
  std::uint16_t channels = 2;
  std::uint32_t min_rate = 0;
  std::uint32_t max_rate = 0;
  SampleFormat format = SampleFormat::F32;
  bool operator==(const ConfigRange&) const = default;
};

struct StreamConfig {
  std::uint16_t channels = 2;
  std::uint32_t sample_rate = 0;
  // Frames per device buffer; absent: the device's default.
  std::optional<std::uint32_t> buffer_frames;
  bool operator==(const StreamConfig&) const = default;
};

// One device block: `samples` values of `format`, frames interleaved.
struct SampleBlock {
  void* data = nullptr;
  std::size_t samples = 0;
  SampleFormat format = SampleFormat::F32;
};

enum class StreamErrorKind : std::uint8_t { DeviceNotAvailable, Other };

struct StreamError {
  StreamErrorKind kind = StreamErrorKind::Other;
  std::string text;
};

using DataCallback = std::function<void(SampleBlock, const CallbackInstants&)>;
using ErrorCallback = std::function<void(const StreamError&)>;

class Stream {
 public:
  // Dropping a stream stops it and releases it.
  virtual ~Stream() = default;
  virtual support::Result<void> play() = 0;
  // Lets a layer without asynchronous error reports look at the stream's health; called
  // from the window thread.
  virtual void poll() {}
};

class Device {
 public:
  virtual ~Device() = default;
  virtual support::Result<std::vector<ConfigRange>> supported_output_configs() = 0;
  virtual support::Result<std::unique_ptr<Stream>> build_output_stream(const StreamConfig& config,
                                                                       SampleFormat format, DataCallback data,
                                                                       ErrorCallback error) = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Null when there is no default output device.
  virtual support::Result<std::shared_ptr<Device>> default_output_device() = 0;
};

}  // namespace audio
