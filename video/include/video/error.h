#pragma once
// AVError: the error of every FFmpeg operation of the program.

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
  // The program's generic error value, with the display text as its message.
  support::Error to_error() const;

  bool operator==(const AVError&) const = default;

 private:
  explicit AVError(Kind kind) : kind_(kind) {}
  Kind kind_;
  int codec_id_ = 0;
  std::int32_t code_ = 0;
  std::optional<std::string> message_;
};

template <class T>
using AvResult = std::expected<T, AVError>;

// 0 is success; any other status becomes its AVError.
AvResult<void> check_status(int status);

// Converts an FFmpeg result into the program's generic one.
template <class T>
support::Result<T> to_result(AvResult<T> r) {
  if (!r) return std::unexpected(r.error().to_error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

}  // namespace video

// TRY for functions that return an AvResult.
#define AV_TRY(...)                                                                      \
  ({                                                                                     \
    auto&& tarvo_av_try_result_ = (__VA_ARGS__);                                         \
    if (!tarvo_av_try_result_)                                                           \
      return std::unexpected<::video::AVError>(std::move(tarvo_av_try_result_).error()); \
    std::move(tarvo_av_try_result_).value();                                             \
  })
