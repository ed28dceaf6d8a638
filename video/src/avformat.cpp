#include "video/avformat.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

#include "support/panic.h"
#include "support/utf8_text.h"
#include "video/frame.h"
#include "video/log.h"

namespace video {

namespace {
constexpr int kMemoryBufferSize = 65536;

// The most FFmpeg may allocate at once, process-wide: above the largest buffer a playable
// file needs (an RGBA picture of 4096x4096 is 64 MiB), far below what a few bytes that
// declare a huge chunk would have it zero.
constexpr std::size_t kMaxFfmpegAllocation = std::size_t{128} << 20;

void cap_ffmpeg_allocations() {
  static std::once_flag once;
  std::call_once(once, [] { av_max_alloc(kMaxFfmpegAllocation); });
}

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// The chunks of a RIFF text from `begin` to `end`: every chunk but the sample data must fit
// in the bytes there are (FFmpeg allocates and zeroes what a LIST/INFO entry declares),
// and a LIST chunk's entries are checked the same way. The data chunk's size is often
// left unwritten by streaming recorders and is only read, never allocated.
support::Result<void> check_riff_chunks(const std::vector<std::uint8_t>& bytes, std::size_t begin,
                                        std::size_t end, int depth) {
  std::size_t at = begin;
  while (end - at >= 8) {
    const std::uint8_t* head = bytes.data() + at;
    const std::string_view id(reinterpret_cast<const char*>(head), 4);
    const std::uint64_t size = le32(head + 4);
    at += 8;
    if (id == "data") return {};
    if (size > end - at)
      return std::unexpected(
          AVError::io(fmt::format("damaged WAV: its \"{}\" chunk declares {} bytes, {} remain",
                                  support::escaped_excerpt(id), size, end - at))
              .to_error());
    if (id == "LIST" && depth == 0 && size >= 4) TRY(check_riff_chunks(bytes, at + 4, at + size, depth + 1));
    at += size + (size & 1);  // chunks are padded to an even length
    if (at > end) break;
  }
  return {};
}

// Only what a RIFF WAVE text declares is checked; every other container goes to FFmpeg as
// it is. A big-endian RIFX WAVE is refused here by name: FFmpeg's answer to one would only
// say that the data is invalid.
support::Result<void> check_declared_sizes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFX", 4) == 0 &&
      std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    return support::fail("big-endian (RIFX) WAV files are not supported", support::ErrorKind::Unsupported);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return {};
  return check_riff_chunks(bytes, 12, bytes.size(), 0);
}

}  // namespace

const char* container_whitelist(Containers containers) noexcept {
  // FFmpeg matches any of a demuxer's names ("mov,mp4,m4a,3gp,3g2,mj2") against the list.
  switch (containers) {
    case Containers::Audio:
      return "mp3,ogg,wav,flac,aac,mov,mp4,m4a,matroska,webm";
    case Containers::Media:
      return "mp3,ogg,wav,flac,aac,mov,mp4,m4a,matroska,webm,avi,flv,mpegts";
  }
  return "";
}

// The bytes of a memory source and the AVIO context that reads them.
struct FormatContext::MemoryInput {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
  AVIOContext* io = nullptr;

  ~MemoryInput() {
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  static int read(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<MemoryInput*>(opaque);
    std::size_t left = self->bytes.size() - self->position;
    if (left == 0) return AVERROR_EOF;
    std::size_t n = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
    std::memcpy(buffer, self->bytes.data() + self->position, n);
    self->position += n;
    return static_cast<int>(n);
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(self->bytes.size());
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        base = 0;
        break;
      case SEEK_CUR:
        base = static_cast<std::int64_t>(self->position);
        break;
      case SEEK_END:
        base = size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (offset > size || offset < -size) return AVERROR(EINVAL);
    std::int64_t target = base + offset;
    if (target < 0 || target > size) return AVERROR(EINVAL);
    self->position = static_cast<std::size_t>(target);
    return target;
  }
};

FormatContext::FormatContext(AVFormatContext* ctx) : ctx_(ctx) {}

support::Result<FormatContext> FormatContext::create() {
  AVFormatContext* ctx = avformat_alloc_context();
  if (!ctx) return std::unexpected(AVError::alloc_failed().to_error());
  return FormatContext(ctx);
}

FormatContext::FormatContext(FormatContext&& other) noexcept
    : ctx_(std::exchange(other.ctx_, nullptr)),
      opened_(std::exchange(other.opened_, false)),
      memory_(std::move(other.memory_)) {}

FormatContext& FormatContext::operator=(FormatContext&& other) noexcept {
  if (this != &other) {
    release();
    ctx_ = std::exchange(other.ctx_, nullptr);
    opened_ = std::exchange(other.opened_, false);
    memory_ = std::move(other.memory_);
  }
  return *this;
}

FormatContext::~FormatContext() { release(); }

void FormatContext::release() noexcept {
  if (ctx_) {
    if (opened_) {
      avformat_close_input(&ctx_);
    } else {
      avformat_free_context(ctx_);
    }
    ctx_ = nullptr;
  }
  opened_ = false;
  // A custom AVIO context is not freed by FFmpeg; it goes after the context that used it.
  memory_.reset();
}

support::Result<void> FormatContext::open_whitelisted(const char* url, const char* protocols,
                                                      Containers containers) {
  support::check(ctx_ != nullptr && !opened_, "format context opened twice");
  cap_ffmpeg_allocations();
  route_ffmpeg_log();
  ctx_->protocol_whitelist = av_strdup(protocols);
  ctx_->format_whitelist = av_strdup(container_whitelist(containers));
  if (!ctx_->protocol_whitelist || !ctx_->format_whitelist)
    return std::unexpected(AVError::alloc_failed().to_error());
  // Nothing the container says may widen the lists for the inputs it opens itself.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", protocols, 0);
  av_dict_set(&options, "format_whitelist", container_whitelist(containers), 0);
  int status = avformat_open_input(&ctx_, url, nullptr, &options);
  av_dict_free(&options);
  if (status < 0) {
    // avformat_open_input frees the context on failure; a fresh one keeps this handle usable.
    ctx_ = avformat_alloc_context();
    memory_.reset();
    return std::unexpected(AVError::from_code(status).to_error());
  }
  opened_ = true;
  return {};
}

support::Result<void> FormatContext::open_input(const std::string& path, Containers containers) {
  support::check(path.find('\0') == std::string::npos, "path contains a NUL character");
  const std::string url = "file:" + path;
  return open_whitelisted(url.c_str(), "file", containers);
}

support::Result<void> FormatContext::open_memory(std::vector<std::uint8_t> bytes, Containers containers) {
  support::check(ctx_ != nullptr && !opened_, "format context opened twice");
  if (auto checked = check_declared_sizes(bytes); !checked) return checked;
  auto memory = std::make_unique<MemoryInput>();
  memory->bytes = std::move(bytes);
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kMemoryBufferSize));
  if (!buffer) return std::unexpected(AVError::alloc_failed().to_error());
  memory->io = avio_alloc_context(buffer, kMemoryBufferSize, 0, memory.get(), &MemoryInput::read, nullptr,
                                  &MemoryInput::seek);
  if (!memory->io) {
    av_free(buffer);
    return std::unexpected(AVError::alloc_failed().to_error());
  }
  ctx_->pb = memory->io;
  ctx_->flags |= AVFMT_FLAG_CUSTOM_IO;
  memory_ = std::move(memory);
  // No protocol at all: the bytes come through the AVIO context, and a demuxer that tries
  // to open anything else is refused.
  return open_whitelisted("", "", containers);
}

support::Result<void> FormatContext::find_stream_info() {
  int status = avformat_find_stream_info(ctx_, nullptr);
  if (status < 0) return std::unexpected(AVError::from_code(status).to_error());
  return {};
}

std::vector<Stream> FormatContext::streams() const {
  std::vector<Stream> out;
  out.reserve(ctx_->nb_streams);
  for (unsigned i = 0; i < ctx_->nb_streams; ++i) out.emplace_back(ctx_->streams[i]);
  return out;
}

support::Result<bool> FormatContext::read_frame(Packet& packet) {
  int status = av_read_frame(ctx_, packet.raw());
  if (status == 0) return true;
  if (status == AVERROR_EOF) return false;
  return std::unexpected(AVError::from_code(status).to_error());
}

support::Result<void> FormatContext::seek(int stream_index, std::int64_t timestamp, int flags) {
  int status = av_seek_frame(ctx_, stream_index, timestamp, flags);
  if (status < 0) return std::unexpected(AVError::from_code(status).to_error());
  return {};
}

}  // namespace video
