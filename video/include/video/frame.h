#pragma once
// Frames, packets and the image scaler.

#include <cstdint>
#include <utility>
#include <vector>

#include "video/error.h"
#include "video/ffmpeg.h"

namespace video {

class Frame {
 public:
  static support::Result<Frame> create();
  Frame(Frame&& other) noexcept : frame_(std::exchange(other.frame_, nullptr)) {}
  Frame& operator=(Frame&& other) noexcept;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame();

  // After the caller has set width, height and format.
  support::Result<void> get_buffer();
  // Clears `out` and appends the first width bytes of each of the height rows.
  void copy_plane(int plane, std::vector<std::uint8_t>& out) const;
  // The same for a subsampled chroma plane: ceil(width / 2) bytes of ceil(height / 2) rows.
  void copy_half_plane(int plane, std::vector<std::uint8_t>& out) const;

  AVFrame* raw() const noexcept { return frame_; }
  AVFrame* operator->() const noexcept { return frame_; }

 private:
  explicit Frame(AVFrame* frame) : frame_(frame) {}
  void copy_rows(int plane, int width, int height, std::vector<std::uint8_t>& out) const;
  AVFrame* frame_ = nullptr;
};

class Packet {
 public:
  static support::Result<Packet> create();
  Packet(Packet&& other) noexcept : packet_(std::exchange(other.packet_, nullptr)) {}
  Packet& operator=(Packet&& other) noexcept;
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  ~Packet();

  void unref() noexcept { av_packet_unref(packet_); }
  int stream_index() const noexcept { return packet_->stream_index; }
  AVPacket* raw() const noexcept { return packet_; }

 private:
  explicit Packet(AVPacket* packet) : packet_(packet) {}
  AVPacket* packet_ = nullptr;
};

// How the scaler samples: bicubic for video frames, a 3-lobe Lanczos for still pictures
// shrunk a long way, where bicubic aliases.
enum class ScaleFilter { Bicubic, Lanczos };

class SwsContext {
 public:
  // No pre- or post-filters.
  static support::Result<SwsContext> create(int src_width, int src_height, AVPixelFormat src_format,
                                            int dst_width, int dst_height, AVPixelFormat dst_format,
                                            ScaleFilter filter = ScaleFilter::Bicubic);
  SwsContext(SwsContext&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}
  SwsContext& operator=(SwsContext&& other) noexcept;
  SwsContext(const SwsContext&) = delete;
  SwsContext& operator=(const SwsContext&) = delete;
  ~SwsContext();

  // Scales the whole source height into the destination's planes.
  void scale(const Frame& source, Frame& destination);

 private:
  explicit SwsContext(struct ::SwsContext* ctx) : ctx_(ctx) {}
  struct ::SwsContext* ctx_ = nullptr;
};

}  // namespace video
