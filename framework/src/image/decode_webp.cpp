#include <webp/decode.h>

#include "image/decoders.h"

namespace framework::detail {

support::Result<Decoded> decode_webp(std::span<const std::uint8_t> data) {
  int w = 0, h = 0;
  if (!WebPGetInfo(data.data(), data.size(), &w, &h))
    return std::unexpected(support::Error("invalid WebP: bad header", support::ErrorKind::InvalidData));
  TRY(check_image_size(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
  Decoded out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  if (!WebPDecodeRGBAInto(data.data(), data.size(), out.rgba.data(), out.rgba.size(), w * 4))
    return std::unexpected(
        support::Error("invalid WebP: the picture does not decode", support::ErrorKind::InvalidData));
  return out;
}

}  // namespace framework::detail
