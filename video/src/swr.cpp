/*
 * Converts decoded audio between sample formats, channel layouts and rates. create only stores the
 * settings, so init has to succeed before convert is called. Samples that do not fit the output
 * stay in the context and count towards delay.
 */
#include "video/swr.h"

#include "support/panic.h"
#include "video/frame.h"

namespace video {

support::Result<SwrContext> SwrContext::create(const AudioFormat& input, const AudioFormat& output) {
  struct ::SwrContext* ctx = nullptr;
  // The library takes the output settings before the input ones.
  int status =
      swr_alloc_set_opts2(&ctx, const_cast<AVChannelLayout*>(&output.channel_layout),
                          static_cast<AVSampleFormat>(output.sample_format), output.sample_rate,
                          const_cast<AVChannelLayout*>(&input.channel_layout),
                          static_cast<AVSampleFormat>(input.sample_format), input.sample_rate, 0, nullptr);
  if (status < 0) {
    swr_free(&ctx);
    return std::unexpected(AVError::from_code(status).to_error());
  }
  if (!ctx) return std::unexpected(AVError::alloc_failed().to_error());
  return SwrContext(ctx);
}

SwrContext& SwrContext::operator=(SwrContext&& other) noexcept {
  if (this != &other) {
    swr_free(&ctx_);
    ctx_ = std::exchange(other.ctx_, nullptr);
  }
  return *this;
}

SwrContext::~SwrContext() { swr_free(&ctx_); }

support::Result<void> SwrContext::init() {
  int status = swr_init(ctx_);
  if (status < 0) return std::unexpected(AVError::from_code(status).to_error());
  return {};
}

// Both capacity and the returned count are samples per channel, not bytes.
support::Result<int> SwrContext::convert(std::uint8_t** output, int capacity, const Frame& input) {
  std::uint8_t* const first = output[0];
  // extended_data reaches every channel plane, where data stops at eight.
  int n = swr_convert(ctx_, output, capacity, const_cast<const std::uint8_t**>(input->extended_data),
                      input->nb_samples);
  support::check(output[0] == first, "reallocation ocurred");
  if (n < 0) return std::unexpected(AVError::from_code(n).to_error());
  return n;
}

// Counts in units of 1/base second: 480 input samples held at 48000 Hz give 10 for base 1000.
std::int64_t SwrContext::delay(std::int64_t base) const { return swr_get_delay(ctx_, base); }

}  // namespace video
