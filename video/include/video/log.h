#pragma once
// FFmpeg's own messages, routed into the program's log instead of standard error.

#include <string_view>

#include "log/log.h"

namespace video {

// The log target of FFmpeg's messages.
inline constexpr std::string_view kFfmpegLogTarget = "ffmpeg";

// Installs the callback once (every open does it first): FFmpeg's messages become DEBUG
// events of "ffmpeg", its warnings and errors WARN events, except the known harmless ones,
// which stay at DEBUG. Messages above FFmpeg's own level (av_log_set_level) are dropped.
void route_ffmpeg_log();

// The level one FFmpeg message of `av_level` takes (exposed for tests).
tarvo_log::Level ffmpeg_log_level(int av_level, std::string_view message);

}  // namespace video
