#include "video/decoder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "support/thread.h"

namespace video {

namespace {

constexpr double kLeadSeconds = 0.5;

support::Result<void> check_size(int width, int height, int max_side) {
  if (width < 1 || height < 1 || width > max_side || height > max_side)
    return support::failf("video size {}x{} is outside 1 to {}", width, height, max_side);
  return {};
}

}  // namespace

// Everything the decoder thread owns; moved into it at start.
struct VideoDecoder::Thread {
  std::shared_ptr<VideoControl> control;
  std::shared_ptr<VideoOutput> output;
  std::shared_ptr<DecoderCounters> counters;
  std::function<void(const AVError&)> on_error;
  double seconds_per_unit = 0.0;
  // Targets count from the stream's first picture; this is that picture's timestamp.
  std::int64_t first_timestamp = 0;
  FormatContext format;
  CodecContext codec;
  Frame decoded;
  std::optional<SwsContext> scaler;
  int scaler_width = 0;
  int scaler_height = 0;
  AVPixelFormat scaler_format = AV_PIX_FMT_NONE;
  Frame spare;
  int stream_index = 0;
  int out_width = 0;
  int out_height = 0;
  AVPixelFormat out_format = AV_PIX_FMT_NONE;
  // Checking a file: publish every picture, never wait or seek, end at the end of the file
  // or after this many pictures.
  std::optional<int> picture_limit;

  support::Result<void> publish(std::int64_t pts);
  support::Result<void> run();
  void operator()();
};

support::Result<void> VideoDecoder::Thread::publish(std::int64_t pts) {
  // A picture of another size or format than the last one gets a scaler of its own; the
  // output size never changes, so neither do the textures it feeds.
  const AVFrame* in = decoded.raw();
  const auto format_now = static_cast<AVPixelFormat>(in->format);
  if (!scaler || in->width != scaler_width || in->height != scaler_height || format_now != scaler_format) {
    scaler.reset();
    scaler = TRY(SwsContext::create(in->width, in->height, format_now, out_width, out_height, out_format));
    scaler_width = in->width;
    scaler_height = in->height;
    scaler_format = format_now;
  }
  scaler->scale(decoded, spare);
  {
    std::lock_guard lock(output->lock);
    std::swap(spare, output->frame);
    output->pts = pts;
  }
  counters->published.fetch_add(1, std::memory_order_relaxed);
  return {};
}

// The thread's loop. The lead is how far the last decoded picture lies ahead of the target.
support::Result<void> VideoDecoder::Thread::run() {
  Packet packet = TRY(Packet::create());
  bool seeking = false;
  std::int64_t seek_target = 0;
  // Set when a seek lands more than the lead after its target (no key picture before it):
  // seeking again cannot do better, so the thread waits until the target catches up.
  bool overshot = false;
  std::int64_t last = -1;
  bool at_end = false;
  std::int64_t end_target = 0;
  const auto lead_of = [&](std::int64_t target) {
    return static_cast<double>(last - target) * seconds_per_unit;
  };
  int pictures = 0;
  for (;;) {
    std::int64_t target = 0;
    if (!picture_limit) {
      std::unique_lock lock(control->lock);
      for (;;) {
        target = control->target;
        if (target == kStopTarget) return {};
        const std::int64_t shifted = target + first_timestamp;
        // At the end of the file nothing changes until the target does.
        if (at_end && target == end_target) {
          control->wake.wait(lock);
          continue;
        }
        at_end = false;
        if (last == -1) break;
        const double lead = lead_of(shifted);
        if (overshot && lead < kLeadSeconds) overshot = false;
        if ((0.0 < lead && lead < kLeadSeconds) || (overshot && lead >= kLeadSeconds)) {
          control->wake.wait(lock);
          continue;
        }
        break;
      }
    }
    target += first_timestamp;
    const double lead = last == -1 ? 0.0 : lead_of(target);
    if (!picture_limit && !overshot && lead > kLeadSeconds &&
        (!seeking ||
         std::abs(static_cast<double>(target - seek_target)) * seconds_per_unit >= kLeadSeconds)) {
      TRY(format.seek(stream_index, target, AVSEEK_FLAG_BACKWARD));
      counters->seeks.fetch_add(1, std::memory_order_relaxed);
      codec.flush();
      seeking = true;
      seek_target = target;
      last = -1;
      continue;
    }
    const bool got = TRY(format.read_frame(packet));
    if (!got) {
      counters->ends.fetch_add(1, std::memory_order_relaxed);
      if (picture_limit) return {};
      at_end = true;
      end_target = target - first_timestamp;
      continue;
    }
    counters->packets_read.fetch_add(1, std::memory_order_relaxed);
    if (packet.stream_index() != stream_index) {
      packet.unref();
      continue;
    }
    auto sent = codec.send_packet(&packet);
    packet.unref();
    if (!sent) return sent;
    bool published = false;
    for (;;) {
      auto received = codec.receive_frame(decoded);
      if (!received) {
        if (is_av(received.error(), AVError::Kind::EndOfFile)) break;
        return std::unexpected(received.error());
      }
      if (!*received) break;
      const std::int64_t pts = decoded->best_effort_timestamp;
      // A picture nobody can place in time is never shown.
      if (pts == AV_NOPTS_VALUE) continue;
      const bool first_after_seek = seeking && last == -1;
      if (seeking && pts >= seek_target) seeking = false;
      last = pts;
      if (first_after_seek && lead_of(seek_target) > kLeadSeconds) overshot = true;
      if (picture_limit) {
        TRY(publish(pts));
        if (++pictures >= *picture_limit) return {};
      } else if (pts >= target && !published) {
        TRY(publish(pts));
        published = true;
      }
    }
  }
}

void VideoDecoder::Thread::operator()() {
  auto result = run();
  if (result) return;
  {
    std::lock_guard lock(output->lock);
    output->pts = -1;
  }
  if (on_error) {
    // Every step of the loop is an FFmpeg call, so its failure carries the FFmpeg record.
    const AVError* av = av_error(result.error());
    on_error(av ? *av : AVError::io(result.error().one_line()));
  }
}

support::Result<std::pair<std::unique_ptr<VideoDecoder>, VideoDecoder::Thread>> VideoDecoder::prepare(
    const std::string& path, AVPixelFormat out_format, DecoderOptions options) {
  auto format = TRY(FormatContext::create());
  TRY(format.open_input(path, Containers::Media));
  TRY(format.find_stream_info());
  std::optional<Stream> stream;
  for (const Stream& s : format.streams()) {
    if (s.codec_type() == AVMEDIA_TYPE_VIDEO) {
      stream = s;
      break;
    }
  }
  if (!stream) return std::unexpected(AVError::no_video_stream().to_error());

  const AVRational tb = stream->time_base();
  if (tb.num < 1 || tb.den < 1) return support::failf("invalid video time base {}/{}", tb.num, tb.den);
  std::int64_t duration = stream->duration();
  if (duration == AV_NOPTS_VALUE || duration <= 0) {
    // Matroska and WebM often leave the stream's duration out; the container's is in
    // microseconds.
    const std::int64_t container = format.raw()->duration;
    duration = container == AV_NOPTS_VALUE || container <= 0
                   ? AV_NOPTS_VALUE
                   : av_rescale_q(container, AVRational{1, AV_TIME_BASE}, tb);
  }
  if (duration == AV_NOPTS_VALUE || duration <= 0) return support::fail("video duration unknown");

  const AVCodec* decoder = TRY(find_decoder(stream->codec_id()));
  // One decoding thread: the video thread is already apart from the window, and FFmpeg's
  // own worker threads would only multiply for every video of a chart.
  auto codec = TRY(CodecContext::create(
      decoder, stream->parameters(),
      {.use_format_hook = true, .preferred_pixel_format = out_format, .thread_count = 1}));
  TRY(check_size(codec.width(), codec.height(), options.max_side));

  auto decoded = TRY(Frame::create());
  auto make_output = [&]() -> support::Result<Frame> {
    auto frame = TRY(Frame::create());
    frame->width = codec.width();
    frame->height = codec.height();
    frame->format = out_format;
    TRY(frame.get_buffer());
    return frame;
  };
  Frame spare = TRY(make_output());
  Frame published = TRY(make_output());

  std::unique_ptr<VideoDecoder> self(new VideoDecoder());
  self->control_ = std::make_shared<VideoControl>();
  self->output_ = std::make_shared<VideoOutput>(std::move(published));
  self->counters_ = std::make_shared<DecoderCounters>();
  self->time_base_ = tb;
  self->frame_rate_ = stream->r_frame_rate();
  self->duration_ = duration;
  self->width_ = static_cast<std::uint32_t>(codec.width());
  self->height_ = static_cast<std::uint32_t>(codec.height());
  self->codec_format_ = codec.pixel_format();

  const std::int64_t start = stream->raw()->start_time;
  Thread state{
      .control = self->control_,
      .output = self->output_,
      .counters = self->counters_,
      .on_error = std::move(options.on_error),
      .seconds_per_unit = static_cast<double>(tb.num) / static_cast<double>(tb.den),
      .first_timestamp = start == AV_NOPTS_VALUE ? 0 : start,
      .format = std::move(format),
      .codec = std::move(codec),
      .decoded = std::move(decoded),
      .scaler = std::nullopt,
      .spare = std::move(spare),
      .stream_index = stream->index(),
      .out_width = static_cast<int>(self->width_),
      .out_height = static_cast<int>(self->height_),
      .out_format = out_format,
      .picture_limit = std::nullopt,
  };
  return std::pair{std::move(self), std::move(state)};
}

support::Result<std::unique_ptr<VideoDecoder>> VideoDecoder::create(const std::string& path,
                                                                    AVPixelFormat out_format,
                                                                    DecoderOptions options) {
  auto [self, state] = TRY(prepare(path, out_format, std::move(options)));
  self->thread_ =
      TRY(support::spawn_named_thread("video-decoder", [state = std::move(state)]() mutable { state(); }));
  return std::move(self);
}

support::Result<void> VideoDecoder::check_file(const std::string& path, AVPixelFormat out_format,
                                               int picture_limit, DecoderOptions options) {
  auto [self, state] = TRY(prepare(path, out_format, std::move(options)));
  state.picture_limit = std::max(picture_limit, 1);
  return state.run();
}

void VideoDecoder::set_target(std::int64_t timestamp) {
  {
    std::lock_guard lock(control_->lock);
    control_->target = timestamp;
  }
  control_->wake.notify_one();
}

VideoDecoder::~VideoDecoder() {
  if (!thread_.joinable()) return;
  set_target(kStopTarget);
  thread_.join();
}

}  // namespace video
