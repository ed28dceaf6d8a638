#pragma once
// The audio resampler.

#include <cstdint>
#include <utility>

#include "video/error.h"
#include "video/ffmpeg.h"

namespace video {

class Frame;

struct AudioFormat {
  AVChannelLayout channel_layout{};
  std::int32_t sample_format = -1;
  std::int32_t sample_rate = 0;
};

class SwrContext {
 public:
  static support::Result<SwrContext> create(const AudioFormat& input, const AudioFormat& output);
  SwrContext(SwrContext&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}
  SwrContext& operator=(SwrContext&& other) noexcept;
  SwrContext(const SwrContext&) = delete;
  SwrContext& operator=(const SwrContext&) = delete;
  ~SwrContext();

  support::Result<void> init();
  // Converts the frame's samples into `output` (at most `capacity` samples per channel);
  // the number of samples written.
  support::Result<int> convert(std::uint8_t** output, int capacity, const Frame& input);
  std::int64_t delay(std::int64_t base) const;

 private:
  explicit SwrContext(struct ::SwrContext* ctx) : ctx_(ctx) {}
  struct ::SwrContext* ctx_ = nullptr;
};

}  // namespace video
