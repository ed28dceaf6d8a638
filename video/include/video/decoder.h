#pragma once
// The video decoder: one thread per video, steered by a target timestamp. The thread
// decodes just ahead of the target and publishes the first picture at or after it; it
// seeks only backwards, and waits while its picture is less than half a second ahead.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "support/error.h"
#include "video/avformat.h"
#include "video/codec.h"
#include "video/error.h"
#include "video/frame.h"

namespace video {

inline constexpr std::int64_t kStopTarget = std::numeric_limits<std::int64_t>::max();

struct VideoControl {
  std::mutex lock;
  std::condition_variable wake;
  std::int64_t target = 0;
};

struct VideoOutput {
  explicit VideoOutput(Frame first) : frame(std::move(first)) {}
  std::mutex lock;
  Frame frame;
  // The published picture's timestamp; -1 while none is, and again after a failure.
  std::int64_t pts = -1;
};

// What the thread did, for tests and diagnostics.
struct DecoderCounters {
  std::atomic<std::uint64_t> packets_read{0};
  std::atomic<std::uint64_t> seeks{0};
  std::atomic<std::uint64_t> published{0};
  // Reads that met the end of the file.
  std::atomic<std::uint64_t> ends{0};
};

struct DecoderOptions {
  // Largest picture side accepted; callers lower it to what the GPU takes.
  int max_side = 4096;
  // Called once on the decoder thread when decoding fails; the picture is withdrawn first.
  std::function<void(const AVError&)> on_error;
};

class VideoDecoder {
 public:
  // Opens `path` (a file the program wrote itself) and starts decoding towards target 0.
  static support::Result<std::unique_ptr<VideoDecoder>> create(const std::string& path,
                                                               AVPixelFormat out_format,
                                                               DecoderOptions options = {});
  // Decodes and converts up to `picture_limit` pictures of `path` on the calling thread,
  // for checking files: the first failure is the result.
  static support::Result<void> check_file(const std::string& path, AVPixelFormat out_format,
                                          int picture_limit, DecoderOptions options = {});
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;
  // Stops and joins the thread.
  ~VideoDecoder();

  // A timestamp in the stream's time base, counted from the stream's first picture.
  void set_target(std::int64_t timestamp);

  AVRational time_base() const noexcept { return time_base_; }
  AVRational frame_rate() const noexcept { return frame_rate_; }
  // In time-base units: the stream's own, else the container's; never unknown.
  std::int64_t duration() const noexcept { return duration_; }
  std::uint32_t width() const noexcept { return width_; }
  std::uint32_t height() const noexcept { return height_; }
  AVPixelFormat codec_pixel_format() const noexcept { return codec_format_; }

  VideoOutput& output() noexcept { return *output_; }
  const DecoderCounters& counters() const noexcept { return *counters_; }

 private:
  struct Thread;
  VideoDecoder() = default;
  static support::Result<std::pair<std::unique_ptr<VideoDecoder>, Thread>> prepare(const std::string& path,
                                                                                   AVPixelFormat out_format,
                                                                                   DecoderOptions options);

  std::shared_ptr<VideoControl> control_;
  std::shared_ptr<VideoOutput> output_;
  std::shared_ptr<DecoderCounters> counters_;
  AVRational time_base_{0, 1};
  AVRational frame_rate_{0, 1};
  std::int64_t duration_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  AVPixelFormat codec_format_ = AV_PIX_FMT_NONE;
  std::thread thread_;
};

}  // namespace video
