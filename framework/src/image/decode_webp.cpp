/*
 * Turns WebP bytes into tightly packed RGBA8 with libwebp's advanced API. The header is read first
 * so that the size can be refused before any pixel is decoded; the library then decodes into a
 * buffer of its own, which is copied out row by row and freed on leaving.
 */
#include <webp/decode.h>

#include "image/decoders.h"

namespace framework::detail {

support::Result<Decoded> decode_webp(std::span<const std::uint8_t> data, const ImageSizeCheck& admit) {
  WebPDecoderConfig config;
  // Fails when the libwebp headers and the linked library disagree on the ABI.
  if (!WebPInitDecoderConfig(&config)) return support::fail("invalid WebP: decoder version mismatch");
  VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA)
    return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
  if (status != VP8_STATUS_OK)
    return std::unexpected(support::Error("invalid WebP: bad header", support::ErrorKind::InvalidData));
  int w = config.input.width, h = config.input.height;
  TRY(check_image_size(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), admit));
  // The header alone can declare 16384 x 4096: the decoder sets its output aside only
  // once the picture's own headers have been read, and does not fill it in advance.
  config.output.colorspace = MODE_RGBA;
  status = WebPDecode(data.data(), data.size(), &config);
  // Declared right after the decode so that the error returns below also free the library's
  // buffer. The earlier returns have no output to free.
  struct Free {
    WebPDecBuffer* b;
    ~Free() { WebPFreeDecBuffer(b); }
  } release{&config.output};
  if (status == VP8_STATUS_NOT_ENOUGH_DATA)
    return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
  if (status != VP8_STATUS_OK)
    return std::unexpected(
        support::Error("invalid WebP: the picture does not decode", support::ErrorKind::InvalidData));
  const WebPRGBABuffer& rgba = config.output.u.RGBA;
  const std::size_t row = std::size_t(w) * 4;
  Decoded out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.rgba.reserve(row * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    // The library's rows are stride bytes apart, which may be more than the width * 4 bytes of
    // pixels, so each row is copied alone.
    const std::uint8_t* src = rgba.rgba + std::size_t(y) * std::size_t(rgba.stride);
    out.rgba.insert(out.rgba.end(), src, src + row);
  }
  return out;
}

}  // namespace framework::detail
