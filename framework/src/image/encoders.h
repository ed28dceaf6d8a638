#pragma once

// Encoders behind Image::export_png for the formats other than PNG. Each takes tightly packed
// RGBA8 rows in the order they are to be stored and gives the bytes of the file.

#include <cstdint>
#include <span>
#include <vector>

#include "support/error.h"

namespace framework::detail {

// Baseline JPEG of quality 1 to 100 (90 by default: the quality the picture editors most
// often default to, small files with no visible blocks); the alpha channel is dropped, as the
// format has none.
inline constexpr int kDefaultJpegQuality = 90;
support::Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgba,
                                                       std::uint32_t width, std::uint32_t height,
                                                       int quality = kDefaultJpegQuality);
// Lossless WebP, alpha kept.
support::Result<std::vector<std::uint8_t>> encode_webp(std::span<const std::uint8_t> rgba,
                                                       std::uint32_t width, std::uint32_t height);

}  // namespace framework::detail
