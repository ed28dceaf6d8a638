/*
 * Owns FFmpeg's frames, packets and scaling contexts, each freed with its wrapper and left null by
 * a move. A decoded Frame passes through SwsContext::scale into a destination whose buffers
 * get_buffer has allocated, and the copy methods pack planes without row padding.
 */
#include "video/frame.h"

#include <cstring>

#include "support/panic.h"

namespace video {

support::Result<Frame> Frame::create() {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return std::unexpected(AVError::alloc_failed().to_error());
  return Frame(frame);
}

Frame& Frame::operator=(Frame&& other) noexcept {
  if (this != &other) {
    // Without the self test this would free the frame about to be kept. A moved-from frame holds
    // null, which av_frame_free accepts.
    av_frame_free(&frame_);
    frame_ = std::exchange(other.frame_, nullptr);
  }
  return *this;
}

Frame::~Frame() { av_frame_free(&frame_); }

// Width, height and format must be set first, since they decide the buffer sizes. Alignment 0 lets
// FFmpeg choose, so rows may be padded.
support::Result<void> Frame::get_buffer() { return check_status(av_frame_get_buffer(frame_, 0)); }

void Frame::copy_rows(int plane, int width, int height, std::vector<std::uint8_t>& out) const {
  support::check(plane >= 0 && plane <= 7, "plane index out of range");
  const int line = frame_->linesize[plane];
  support::check(line != 0, "chunk size must be non-zero");
  // Also rules out the negative line sizes FFmpeg uses for pictures stored bottom up.
  support::check(line >= width, "line size smaller than the row");
  out.clear();
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const std::uint8_t* src = frame_->data[plane];
  for (int row = 0; row < height; ++row) {
    std::memcpy(out.data() + static_cast<std::size_t>(row) * width,
                src + static_cast<std::ptrdiff_t>(row) * line, static_cast<std::size_t>(width));
  }
}

void Frame::copy_plane(int plane, std::vector<std::uint8_t>& out) const {
  copy_rows(plane, frame_->width, frame_->height, out);
}

// Rounds up so that an odd edge keeps its last sample: 101x75 gives 51x38.
void Frame::copy_half_plane(int plane, std::vector<std::uint8_t>& out) const {
  copy_rows(plane, (frame_->width + 1) / 2, (frame_->height + 1) / 2, out);
}

support::Result<Packet> Packet::create() {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return std::unexpected(AVError::alloc_failed().to_error());
  return Packet(packet);
}

Packet& Packet::operator=(Packet&& other) noexcept {
  if (this != &other) {
    av_packet_free(&packet_);
    packet_ = std::exchange(other.packet_, nullptr);
  }
  return *this;
}

Packet::~Packet() { av_packet_free(&packet_); }

support::Result<SwsContext> SwsContext::create(int src_width, int src_height, AVPixelFormat src_format,
                                               int dst_width, int dst_height, AVPixelFormat dst_format,
                                               ScaleFilter filter) {
  // The Lanczos width parameter defaults to 3 lobes.
  const int flags = filter == ScaleFilter::Lanczos ? SWS_LANCZOS : SWS_BICUBIC;
  auto* ctx = sws_getContext(src_width, src_height, src_format, dst_width, dst_height, dst_format, flags,
                             nullptr, nullptr, nullptr);
  if (!ctx) return std::unexpected(AVError::alloc_failed().to_error());
  return SwsContext(ctx);
}

SwsContext& SwsContext::operator=(SwsContext&& other) noexcept {
  if (this != &other) {
    sws_freeContext(ctx_);
    ctx_ = std::exchange(other.ctx_, nullptr);
  }
  return *this;
}

SwsContext::~SwsContext() { sws_freeContext(ctx_); }

// The source must have the size and format given to create, and the destination's buffers must
// already exist.
void SwsContext::scale(const Frame& source, Frame& destination) {
  sws_scale(ctx_, source->data, source->linesize, 0, source->height, destination->data,
            destination->linesize);
}

}  // namespace video
