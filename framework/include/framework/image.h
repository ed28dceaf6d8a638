#pragma once
// CPU-side RGBA8 pictures: decoding the supported formats with header limits checked first,
// filling, cutting and updating pixels, and writing PNG.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/color.h"
#include "support/error.h"

namespace framework {

enum class ImageFormat { Png, Jpeg, Gif, WebP, Bmp, Tga };

// Limits checked on the header before any pixel storage is allocated.
inline constexpr std::uint32_t MAX_IMAGE_SIDE = 16384;
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = std::uint64_t{1} << 26;

// Asked once a decoder has read the picture's size from its header, before any pixel is
// decoded or any pixel storage set aside: an error refuses the picture with that error.
using ImageSizeCheck = std::function<support::Result<void>(std::uint32_t width, std::uint32_t height)>;

// The format recognised from the leading bytes, if any (TGA has no signature).
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> data);

// A CPU-side RGBA8 picture, rows from the top, 4 bytes per pixel.
struct Image {
  std::vector<std::uint8_t> bytes;
  std::uint16_t width = 0;
  std::uint16_t height = 0;

  // Decodes PNG, JPEG, GIF (first frame), WebP, BMP or TGA into RGBA8. Without a format
  // the format is sniffed from the data. Undecodable or oversized pictures are errors, and
  // so is a size that `admit` (when given) refuses.
  static support::Result<Image> from_file_with_format(std::span<const std::uint8_t> data,
                                                      std::optional<ImageFormat> format,
                                                      const ImageSizeCheck& admit = {});

  static Image gen_image_color(std::uint16_t width, std::uint16_t height, Color color);
  static Image empty() { return {}; }

  Image sub_image(Rect rect) const;
  void update(std::span<const Color> colors);

  // Writes the picture with the rows in reverse order (bottom row first), in the format the
  // path's extension names: ".png" (8-bit RGBA), ".jpg"/".jpeg" (alpha dropped) or ".webp"
  // (lossless, alpha kept), in any case. Another extension is an Unsupported error.
  support::Result<void> export_png(const std::string& path) const;

  std::size_t len() const { return bytes.size(); }
};

// The picture as a baseline JPEG file of `quality` (1 to 100), rows from the top, alpha
// dropped; the encoder export_png uses for ".jpg".
support::Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, int quality);

}  // namespace framework
