#include <png.h>

#include <cstring>

#include "image/decoders.h"

namespace framework::detail {

support::Result<Decoded> decode_png(std::span<const std::uint8_t> data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    std::string msg = image.message;
    png_image_free(&image);
    return std::unexpected(
        support::Error(fmt::format("invalid PNG: {}", msg), support::ErrorKind::InvalidData));
  }
  if (auto ok = check_image_size(image.width, image.height); !ok) {
    png_image_free(&image);
    return std::unexpected(std::move(ok.error()));
  }
  image.format = PNG_FORMAT_RGBA;
  Decoded out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string msg = image.message;
    png_image_free(&image);
    return std::unexpected(
        support::Error(fmt::format("invalid PNG: {}", msg), support::ErrorKind::InvalidData));
  }
  return out;
}

}  // namespace framework::detail
