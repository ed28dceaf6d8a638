#pragma once
// AVError: what an FFmpeg operation of the program failed with, carried as the payload of
// its support::Error.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "support/error.h"

namespace video {

class AVError {
 public:
  enum class Kind : std::uint8_t {
    AllocFailed,
    NoVideoStream,
    TryAgain,
    DecoderNotFound,
    EndOfFile,
    Ffmpeg,
    Io
  };

  static AVError alloc_failed() { return AVError(Kind::AllocFailed); }
  static AVError no_video_stream() { return AVError(Kind::NoVideoStream); }
  static AVError try_again() { return AVError(Kind::TryAgain); }
  static AVError decoder_not_found(int codec_id) {
    AVError e(Kind::DecoderNotFound);
    e.codec_id_ = codec_id;
    return e;
  }
  static AVError end_of_file() { return AVError(Kind::EndOfFile); }
  static AVError ffmpeg(std::int32_t code, std::optional<std::string> message) {
    AVError e(Kind::Ffmpeg);
    e.code_ = code;
    e.message_ = std::move(message);
    return e;
  }
  // An input/output error, with that error's text.
  static AVError io(std::string text) {
    AVError e(Kind::Io);
    e.message_ = std::move(text);
    return e;
  }

  // AVERROR_EOF is EndOfFile, AVERROR(EAGAIN) is TryAgain; every other code is Ffmpeg with
  // av_strerror's text, or no text when av_strerror does not know the code.
  static AVError from_code(std::int32_t code);

  Kind kind() const noexcept { return kind_; }
  bool is(Kind kind) const noexcept { return kind_ == kind; }
  // DecoderNotFound: the codec id.
  int codec_id() const noexcept { return codec_id_; }
  // Ffmpeg: the FFmpeg status; otherwise nothing.
  std::optional<std::int32_t> code() const noexcept {
    return kind_ == Kind::Ffmpeg ? std::optional<std::int32_t>(code_) : std::nullopt;
  }
  // Ffmpeg: av_strerror's text; Io: the error's text.
  const std::optional<std::string>& message() const noexcept { return message_; }

  // "failed to allocate", "AVError #-2: Some(\"No such file or directory\")", ...
  std::string display() const;
  // The program's error value: the display text as its message, this record attached.
  support::Error to_error() const;

  bool operator==(const AVError&) const = default;

 private:
  explicit AVError(Kind kind) : kind_(kind) {}
  Kind kind_;
  int codec_id_ = 0;
  std::int32_t code_ = 0;
  std::optional<std::string> message_;
};

// 0 is success; any other status becomes the error of its AVError.
support::Result<void> check_status(int status);

// The AVError an FFmpeg failure carries; null for an error from elsewhere.
inline const AVError* av_error(const support::Error& error) noexcept { return error.payload<AVError>(); }
// Whether `error` is an FFmpeg failure of that kind (the end of a stream, say).
inline bool is_av(const support::Error& error, AVError::Kind kind) noexcept {
  const AVError* av = av_error(error);
  return av && av->is(kind);
}

}  // namespace video
