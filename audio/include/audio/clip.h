#pragma once
// Decoded sounds: whole files decoded up front into stereo 32-bit float frames at their own
// rate, shared by reference between the players and the offset analysis.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/error.h"

namespace audio {

struct StereoFrame {
  float left = 0.0f;
  float right = 0.0f;
  bool operator==(const StereoFrame&) const = default;
};

// Checks at entry for every decoded sound.
inline constexpr std::uint32_t kMaxClipSampleRate = 768000;
// 512 MiB of frames, 25 minutes at 44.1 kHz.
inline constexpr std::size_t kMaxClipFrames = std::size_t{1} << 26;

class AudioClip {
 public:
  // Decodes a whole encoded file (mp3, ogg, wav, flac, aac, m4a, matroska/webm audio).
  static support::Result<AudioClip> create(std::vector<std::uint8_t> bytes);
  static AudioClip from_frames(std::vector<StereoFrame> frames, std::uint32_t sample_rate);

  std::span<const StereoFrame> frames() const noexcept { return *frames_; }
  std::size_t frame_count() const noexcept { return frames_->size(); }
  std::uint32_t sample_rate() const noexcept { return sample_rate_; }
  // Seconds.
  double duration() const noexcept {
    return static_cast<double>(frames_->size()) / static_cast<double>(sample_rate_);
  }

 private:
  AudioClip(std::shared_ptr<const std::vector<StereoFrame>> frames, std::uint32_t rate)
      : frames_(std::move(frames)), sample_rate_(rate) {}
  std::shared_ptr<const std::vector<StereoFrame>> frames_;
  std::uint32_t sample_rate_;
};

// The conversion step of decoding: one channel becomes (s, s); otherwise channels 0 and 1
// make the frame and further channels are ignored. All channels hold the same count.
void append_frames(std::vector<StereoFrame>& frames, std::span<const std::span<const float>> channels);

// The first audio stream of a local media file the program wrote itself, resampled to
// stereo at 44,100 Hz; nothing when the file has no audio stream. FFmpeg failures come as
// their AVError texts.
support::Result<std::optional<AudioClip>> decode_audio_with_ffmpeg(const std::string& path);

}  // namespace audio
