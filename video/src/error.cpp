/*
 * Turns FFmpeg status codes into AVError values, and those into the support::Error that the
 * wrappers return. from_code picks the kind, display writes the text, and to_error attaches the
 * AVError itself so that a caller can still branch on its kind.
 */
#include "video/error.h"

#include <fmt/format.h>

#include "support/utf8.h"
#include "video/ffmpeg.h"

namespace video {

namespace {
// The message in its debug form, None or Some("...") with quotes and backslashes escaped:
// an absent message stays apart from an empty one, and a message with line breaks stays on
// one line of the log.
std::string debug_form(const std::optional<std::string>& message) {
  if (!message) return "None";
  std::string out = "Some(\"";
  for (char c : *message) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += "\")";
  return out;
}

}  // namespace

AVError AVError::from_code(std::int32_t code) {
  // These two codes get kinds of their own because a caller may take them as signals in the flow
  // of decoding, not as failures.
  if (code == AVERROR_EOF) return end_of_file();
  if (code == AVERROR(EAGAIN)) return try_again();
  char buffer[64] = {};
  std::optional<std::string> message;
  // For an unknown code av_strerror returns a negative value and the message stays absent, so
  // display ends in None. AVERROR_INVALIDDATA reads: AVError #-1094995529: Some("Invalid data
  // found when processing input").
  if (av_strerror(code, buffer, sizeof buffer) == 0) message = support::utf8_lossy(buffer);
  return ffmpeg(code, std::move(message));
}

std::string AVError::display() const {
  switch (kind_) {
    case Kind::AllocFailed:
      return "failed to allocate";
    case Kind::NoVideoStream:
      return "no video stream found";
    case Kind::TryAgain:
      return "try again";
    case Kind::DecoderNotFound:
      return fmt::format("decoder not found for codec id {}", codec_id_);
    case Kind::EndOfFile:
      return "end of file";
    case Kind::Ffmpeg:
      return fmt::format("AVError #{}: {}", code_, debug_form(message_));
    case Kind::Io:
      return "IO error: " + message_.value_or("");
  }
  return "";
}

support::Error AVError::to_error() const {
  support::Error e(display(), kind_ == Kind::Io ? support::ErrorKind::Io : support::ErrorKind::Other);
  if (kind_ == Kind::Ffmpeg && code_ == AVERROR_INVALIDDATA) e.set_kind(support::ErrorKind::InvalidData);
  return std::move(e).attach(*this);
}

// Only zero passes. A call that returns a positive count on success has to test the sign itself,
// as SwrContext::convert does.
support::Result<void> check_status(int status) {
  if (status == 0) return {};
  return std::unexpected(AVError::from_code(status).to_error());
}

}  // namespace video
