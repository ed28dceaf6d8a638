#pragma once
// The back end on the default output device of a host.

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/backend/host.h"
#include "audio/mixer.h"

namespace audio {

struct DeviceSettings {
  // Hz; absent: the best rate of the chosen configuration.
  std::optional<std::uint32_t> sample_rate;
  // Frames per device buffer; absent: the device's default.
  std::optional<std::uint32_t> buffer_size;
  bool operator==(const DeviceSettings&) const = default;
};

// True when `a` is the better range: stereo, then mono, then more channels; float, then
// the integer formats from 32 bits down; a range holding 44,100 Hz; the higher maximum.
bool better_config(const ConfigRange& a, const ConfigRange& b);
// The best of the ranges (the device's order among equals); nothing for none.
std::optional<ConfigRange> choose_config(std::span<const ConfigRange> ranges);
// The stream for a range: the wanted rate clamped into it, else its maximum.
StreamConfig stream_config(const ConfigRange& range, const DeviceSettings& settings);

class DeviceBackend final : public Backend {
 public:
  // On PortAudio's default output device when no host is given.
  explicit DeviceBackend(DeviceSettings settings, std::shared_ptr<Host> host = nullptr);
  ~DeviceBackend() override;

  support::Result<void> setup(MixerSetup setup) override;
  support::Result<void> start() override;
  bool consume_broken() override;

  const DeviceSettings& settings() const noexcept { return settings_; }

 private:
  DeviceSettings settings_;
  std::shared_ptr<Host> host_;
  std::shared_ptr<std::atomic<bool>> broken_;
  std::shared_ptr<SharedMixer> mixer_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace audio
