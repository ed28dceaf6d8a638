#pragma once
// Decoders: the decoder lookup, the codec context and the pixel-format choice hook.

#include <cstdint>

#include "video/error.h"
#include "video/ffmpeg.h"

namespace video {

class Frame;
class Packet;

// avcodec_find_decoder; DecoderNotFound with the id when FFmpeg has none.
support::Result<const AVCodec*> find_decoder(AVCodecID codec_id);

class CodecContext {
 public:
  struct Options {
    // Route the decoder's pixel-format choice through the process-wide hook, which picks
    // `preferred_pixel_format` when the decoder offers it.
    bool use_format_hook = false;
    std::int32_t preferred_pixel_format = -1;
    // 0 lets FFmpeg choose.
    int thread_count = 0;
  };

  static support::Result<CodecContext> create(const AVCodec* codec, const AVCodecParameters* parameters,
                                              Options options);

  CodecContext(CodecContext&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}
  CodecContext& operator=(CodecContext&& other) noexcept;
  CodecContext(const CodecContext&) = delete;
  CodecContext& operator=(const CodecContext&) = delete;
  ~CodecContext();

  // A null packet starts draining.
  support::Result<void> send_packet(const Packet* packet);
  // True for a frame, false when the decoder needs more input; the decoder's end of
  // stream is the error EndOfFile.
  support::Result<bool> receive_frame(Frame& frame);
  void flush();

  int width() const noexcept { return ctx_->width; }
  int height() const noexcept { return ctx_->height; }
  AVPixelFormat pixel_format() const noexcept { return ctx_->pix_fmt; }
  AVCodecContext* raw() const noexcept { return ctx_; }

 private:
  explicit CodecContext(AVCodecContext* ctx) : ctx_(ctx) {}
  AVCodecContext* ctx_ = nullptr;
};

}  // namespace video
