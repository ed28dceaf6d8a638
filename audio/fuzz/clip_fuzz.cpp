// AudioClip::create on arbitrary bytes: it must end with a clip or an error, never crash,
// and a clip holds only finite samples within the frame cap.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/clip.h"
#include "video/ffmpeg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto clip = audio::AudioClip::create(std::vector<std::uint8_t>(data, data + size));
  if (!clip) return 0;
  if (clip->sample_rate() == 0 || clip->sample_rate() > audio::kMaxClipSampleRate) std::abort();
  if (clip->frame_count() > audio::kMaxClipFrames) std::abort();
  for (const auto& f : clip->frames()) {
    if (!std::isfinite(f.left) || !std::isfinite(f.right)) std::abort();
  }
  return 0;
}
