#include <webp/decode.h>

#include <memory>

#include "image/decoders.h"

namespace framework::detail {

support::Result<Decoded> decode_webp(std::span<const std::uint8_t> data) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return support::fail("invalid WebP: decoder version mismatch");
  VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA)
    return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
  if (status != VP8_STATUS_OK)
    return std::unexpected(support::Error("invalid WebP: bad header", support::ErrorKind::InvalidData));
  int w = config.input.width, h = config.input.height;
  TRY(check_image_size(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
  const std::size_t size = std::size_t(w) * std::size_t(h) * 4;
  // The header alone can declare 16384 x 4096; the buffer is left unfilled so that only
  // the rows the data really decodes take memory.
  auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.get();
  config.output.u.RGBA.stride = w * 4;
  config.output.u.RGBA.size = size;
  status = WebPDecode(data.data(), data.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA)
    return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
  if (status != VP8_STATUS_OK)
    return std::unexpected(
        support::Error("invalid WebP: the picture does not decode", support::ErrorKind::InvalidData));
  Decoded out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.rgba.assign(pixels.get(), pixels.get() + size);
  return out;
}

}  // namespace framework::detail
