#pragma once

// Encoders behind Image::export_png for the formats other than PNG. Each takes tightly packed
// RGBA8 rows in the order they are to be stored and gives the bytes of the file.

#include <cstdint>
#include <span>
#include <vector>

#include "support/error.h"

namespace framework::detail {

// Baseline JPEG; the alpha channel is dropped, as the format has none.
support::Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgba,
                                                       std::uint32_t width, std::uint32_t height);
// Lossless WebP, alpha kept.
support::Result<std::vector<std::uint8_t>> encode_webp(std::span<const std::uint8_t> rgba,
                                                       std::uint32_t width, std::uint32_t height);

}  // namespace framework::detail
