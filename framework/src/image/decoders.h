#pragma once

// Decoders behind Image::from_file_with_format. Each checks the header's size against the
// limits before allocating and produces tightly packed RGBA8 rows from the top.

#include <cstdint>
#include <span>
#include <vector>

#include "framework/image.h"
#include "support/error.h"

namespace framework::detail {

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Refuses empty pictures and pictures over the side or pixel limits.
support::Result<void> check_image_size(std::uint64_t width, std::uint64_t height);
// The same, then the caller's own check of the size the decoder will produce.
support::Result<void> check_image_size(std::uint64_t width, std::uint64_t height,
                                       const ImageSizeCheck& admit);

support::Result<Decoded> decode_png(std::span<const std::uint8_t> data, const ImageSizeCheck& admit);
support::Result<Decoded> decode_jpeg(std::span<const std::uint8_t> data, const ImageSizeCheck& admit);
support::Result<Decoded> decode_gif(std::span<const std::uint8_t> data, const ImageSizeCheck& admit);
support::Result<Decoded> decode_webp(std::span<const std::uint8_t> data, const ImageSizeCheck& admit);
support::Result<Decoded> decode_bmp(std::span<const std::uint8_t> data, const ImageSizeCheck& admit);
support::Result<Decoded> decode_tga(std::span<const std::uint8_t> data, const ImageSizeCheck& admit);

}  // namespace framework::detail
