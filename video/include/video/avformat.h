#pragma once
// Demuxing: the format context and the streams it holds.
//
// Every open goes through one whitelist. Containers are limited to the ones the program
// reads, and the protocols to what the source needs: local files get the "file" protocol
// only, memory sources none at all. Demuxers that open further inputs (playlists, concat
// scripts, image sequences) are never on the list, so a crafted file cannot make FFmpeg
// read other files or reach the network.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "video/error.h"
#include "video/ffmpeg.h"

namespace video {

// Which demuxers an open accepts.
enum class Containers : std::uint8_t {
  // mp3, ogg, wav, flac, aac, mov/mp4/m4a, matroska/webm
  Audio,
  // the audio containers plus avi, flv and mpegts
  Media,
};

// The comma-separated demuxer names of a whitelist, as FFmpeg matches them.
const char* container_whitelist(Containers containers) noexcept;

// A stream of a FormatContext; not owned, valid while its context lives.
class Stream {
 public:
  explicit Stream(AVStream* stream) : stream_(stream) {}
  int index() const noexcept { return stream_->index; }
  AVRational time_base() const noexcept { return stream_->time_base; }
  std::int64_t duration() const noexcept { return stream_->duration; }
  AVRational r_frame_rate() const noexcept { return stream_->r_frame_rate; }
  const AVCodecParameters* parameters() const noexcept { return stream_->codecpar; }
  AVMediaType codec_type() const noexcept { return stream_->codecpar->codec_type; }
  AVCodecID codec_id() const noexcept { return stream_->codecpar->codec_id; }
  AVStream* raw() const noexcept { return stream_; }

 private:
  AVStream* stream_;
};

class Packet;

class FormatContext {
 public:
  // avformat_alloc_context; AllocFailed when it gives nothing.
  static support::Result<FormatContext> create();

  FormatContext(FormatContext&& other) noexcept;
  FormatContext& operator=(FormatContext&& other) noexcept;
  FormatContext(const FormatContext&) = delete;
  FormatContext& operator=(const FormatContext&) = delete;
  ~FormatContext();

  // Opens a local file the program wrote itself, as "file:" + path. A path holding a NUL
  // character is a programming error.
  support::Result<void> open_input(const std::string& path, Containers containers = Containers::Media);
  // Opens bytes held in memory, read through a 65536-byte buffer and probed without a
  // file name.
  support::Result<void> open_memory(std::vector<std::uint8_t> bytes,
                                    Containers containers = Containers::Audio);

  support::Result<void> find_stream_info();
  std::vector<Stream> streams() const;
  // True when a packet was read, false at the end of the input.
  support::Result<bool> read_frame(Packet& packet);
  support::Result<void> seek(int stream_index, std::int64_t timestamp, int flags);

  AVFormatContext* raw() const noexcept { return ctx_; }

 private:
  struct MemoryInput;
  explicit FormatContext(AVFormatContext* ctx);
  support::Result<void> open_whitelisted(const char* url, const char* protocols, Containers containers);
  void release() noexcept;

  AVFormatContext* ctx_ = nullptr;
  bool opened_ = false;
  std::unique_ptr<MemoryInput> memory_;
};

}  // namespace video
