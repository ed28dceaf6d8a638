/*
 * Packs RGBA8 rows into JPEG or WebP bytes held in memory. Both encoders let the library allocate
 * the output, copy it into a vector and free the original; library failures come back as error
 * results.
 */
#include "image/encoders.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>

namespace framework::detail {

namespace {

// pub has to stay the first member: libjpeg hands back a pointer to it, and the error handler
// casts that to the whole struct.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg expects this handler not to return, so it saves the message text and jumps back to
// encode_jpeg.
extern "C" void on_jpeg_encode_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Replaces the default handler, which would print warnings to stderr.
extern "C" void on_jpeg_encode_message(j_common_ptr, int) {}

}  // namespace

// Nothing with a destructor lives between setjmp and the library calls, so the long jump
// back from the error handler skips none; the output buffer is the library's own.
support::Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgba,
                                                       std::uint32_t width, std::uint32_t height,
                                                       int quality) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_jpeg_encode_error;
  err.pub.emit_message = on_jpeg_encode_message;
  err.message[0] = 0;
  // Zero on the direct call; a library error later lands here again with 1, the message already
  // filled in.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return support::failf("cannot encode JPEG: {}", err.message);
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  // The input layout must be set before jpeg_set_defaults, which picks its settings from the
  // colour space. Four components let the rows go in without stripping alpha first.
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // rgba must hold width * height * 4 bytes. The const_cast is there because the library's row
    // type is not const; it only reads the row.
    auto* row = const_cast<JSAMPLE*>(rgba.data() + std::size_t{cinfo.next_scanline} * width * 4);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

support::Result<std::vector<std::uint8_t>> encode_webp(std::span<const std::uint8_t> rgba,
                                                       std::uint32_t width, std::uint32_t height) {
  // The limit also keeps the int casts and the width * 4 stride below in range.
  if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
    return support::failf("cannot encode WebP: {}x{} is larger than the format allows", width, height);
  std::uint8_t* buffer = nullptr;
  // The library's default lossless settings may change the colour of fully transparent pixels;
  // visible ones are exact.
  const std::size_t size = WebPEncodeLosslessRGBA(
      rgba.data(), static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4), &buffer);
  if (size == 0) {
    WebPFree(buffer);
    return support::failf("cannot encode WebP");
  }
  std::vector<std::uint8_t> out(buffer, buffer + size);
  WebPFree(buffer);
  return out;
}

}  // namespace framework::detail
