#pragma once
// Decoding with a frame limit that tests can lower.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/clip.h"

namespace audio::detail {

support::Result<AudioClip> decode_clip(std::vector<std::uint8_t> bytes, std::size_t max_frames);
support::Result<std::optional<AudioClip>> decode_media_audio(const std::string& path, std::size_t max_frames);

}  // namespace audio::detail
