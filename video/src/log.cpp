#include "video/log.h"

#include <array>
#include <mutex>

#include "video/ffmpeg.h"

namespace video {

namespace {

// Said on every play of some Ogg and MP3 files when a decoder drops its priming samples,
// with no consequence for what is heard.
constexpr std::array<std::string_view, 1> kHarmless{"Could not update timestamps for discarded samples"};

void on_ffmpeg_log(void* avcl, int level, const char* format, va_list args) {
  if (level > av_log_get_level()) return;
  // FFmpeg writes its context's name in front as its own printer does; a message may come
  // in pieces, each of which is logged as it is.
  std::array<char, 1024> line{};
  int prefix = 1;
  va_list copy;
  va_copy(copy, args);
  av_log_format_line2(avcl, level, format, copy, line.data(), static_cast<int>(line.size()), &prefix);
  va_end(copy);
  std::string_view text(line.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return;
  tarvo_log::log_bridge(kFfmpegLogTarget, ffmpeg_log_level(level, text), text);
}

}  // namespace

tarvo_log::Level ffmpeg_log_level(int av_level, std::string_view message) {
  if (av_level > AV_LOG_WARNING) return tarvo_log::Level::Debug;
  for (std::string_view harmless : kHarmless)
    if (message.find(harmless) != std::string_view::npos) return tarvo_log::Level::Debug;
  return tarvo_log::Level::Warn;
}

void route_ffmpeg_log() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(on_ffmpeg_log); });
}

}  // namespace video
