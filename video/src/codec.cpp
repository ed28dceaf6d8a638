/*
 * Wraps an FFmpeg decoding context from opening to freeing. Packets go in through send_packet and
 * pictures come out through receive_frame, which is called until it yields false before the next
 * packet is sent. Contexts that want a particular pixel format share one process-wide cell, and
 * its lock, while they open.
 */
#include "video/codec.h"

#include <atomic>
#include <mutex>

#include "video/frame.h"

namespace video {

namespace {
// The hook has no user pointer: the preferred format lives in one process-wide cell,
// written under one lock by each context that asks for the hook. Every user of the
// program asks for the same format.
std::atomic<std::int32_t> preferred_format{AV_PIX_FMT_NONE};
std::mutex hook_lock;

// FFmpeg ends the offered list with AV_PIX_FMT_NONE, so a preference still at that value never
// matches and the library's own choice applies.
AVPixelFormat format_hook(AVCodecContext* ctx, const AVPixelFormat* offered) {
  const auto preferred = static_cast<AVPixelFormat>(preferred_format.load());
  for (const AVPixelFormat* p = offered; *p != AV_PIX_FMT_NONE; ++p) {
    if (*p == preferred) return preferred;
  }
  return avcodec_default_get_format(ctx, offered);
}
}  // namespace

support::Result<const AVCodec*> find_decoder(AVCodecID codec_id) {
  const AVCodec* codec = avcodec_find_decoder(codec_id);
  if (!codec) return std::unexpected(AVError::decoder_not_found(static_cast<int>(codec_id)).to_error());
  return codec;
}

support::Result<CodecContext> CodecContext::create(const AVCodec* codec, const AVCodecParameters* parameters,
                                                   Options options) {
  AVCodecContext* raw = avcodec_alloc_context3(codec);
  if (!raw) return std::unexpected(AVError::alloc_failed().to_error());
  // Takes ownership at once, so the error returns below free the context.
  CodecContext ctx(raw);
  if (int status = avcodec_parameters_to_context(raw, parameters); status < 0)
    return std::unexpected(AVError::from_code(status).to_error());
  if (options.thread_count > 0) raw->thread_count = options.thread_count;
  std::unique_lock<std::mutex> lock;
  if (options.use_format_hook) {
    // Held until create returns, so no other context can store its format while this one opens.
    lock = std::unique_lock(hook_lock);
    preferred_format.store(options.preferred_pixel_format);
    raw->get_format = &format_hook;
  }
  if (int status = avcodec_open2(raw, codec, nullptr); status < 0)
    return std::unexpected(AVError::from_code(status).to_error());
  return ctx;
}

CodecContext& CodecContext::operator=(CodecContext&& other) noexcept {
  if (this != &other) {
    avcodec_free_context(&ctx_);
    ctx_ = std::exchange(other.ctx_, nullptr);
  }
  return *this;
}

CodecContext::~CodecContext() { avcodec_free_context(&ctx_); }

// A null packet starts draining: the codec hands out its remaining pictures, then reports end of
// file until flush resets it.
support::Result<void> CodecContext::send_packet(const Packet* packet) {
  return check_status(avcodec_send_packet(ctx_, packet ? packet->raw() : nullptr));
}

// False means the codec needs another packet; the end of a drain arrives as an error of kind
// EndOfFile.
support::Result<bool> CodecContext::receive_frame(Frame& frame) {
  int status = avcodec_receive_frame(ctx_, frame.raw());
  if (status == 0) return true;
  if (status == AVERROR(EAGAIN)) return false;
  return std::unexpected(AVError::from_code(status).to_error());
}

void CodecContext::flush() { avcodec_flush_buffers(ctx_); }

}  // namespace video
