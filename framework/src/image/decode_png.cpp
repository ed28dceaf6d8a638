// PNG through libpng's row API. The simplified API was given up because it treats 16-bit
// samples as linear light and gamma-encodes them when narrowing; PNG samples are already
// encoded, so 16-bit values are only rescaled to 8 bits here.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "image/decoders.h"

namespace framework::detail {

namespace {

struct PngInput {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  bool truncated = false;
  char message[200] = {};
};

extern "C" void png_read_mem(png_structp png, png_bytep out, png_size_t len) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (len > in->data.size() - in->pos) {
    in->truncated = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(out, in->data.data() + in->pos, len);
  in->pos += len;
}

extern "C" void png_on_error(png_structp png, png_const_charp msg) {
  auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
  std::snprintf(in->message, sizeof in->message, "%s", msg ? msg : "unknown error");
  // The image data ending before the last row is a truncated file, whatever the chunk
  // layout around it.
  if (msg && std::strstr(msg, "Not enough image data")) in->truncated = true;
  png_longjmp(png, 1);
}

extern "C" void png_on_warning(png_structp png, png_const_charp msg) {
  // libpng only warns when the compressed stream ends before the last row; the rows after
  // it would be left undefined.
  if (msg && std::strstr(msg, "Not enough image data")) {
    static_cast<PngInput*>(png_get_error_ptr(png))->truncated = true;
    png_error(png, msg);
  }
}

// Chunks whose decompression would cost work for nothing: the picture is used as stored,
// without colour management or text.
constexpr png_byte kSkippedChunks[] = {'i', 'C', 'C', 'P', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                       't', 'E', 'X', 't', 0, 'e', 'X', 'I', 'f', 0, 's', 'P', 'L', 'T', 0};

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

// Everything with a destructor lives outside the setjmp frame, so the long jump back from
// libpng's error handler skips none.
support::Result<Decoded> decode_png(std::span<const std::uint8_t> data, const ImageSizeCheck& admit) {
  PngInput in{data};
  PngReader r;
  Decoded out;
  support::Result<void> size_ok;
  std::unique_ptr<std::uint8_t[]> interlaced;
  std::vector<png_bytep> rows;

  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, png_on_error, png_on_warning);
  if (!r.png) return support::fail("invalid PNG: out of memory");
  r.info = png_create_info_struct(r.png);
  if (!r.info) return support::fail("invalid PNG: out of memory");
  if (setjmp(png_jmpbuf(r.png))) {
    if (in.truncated)
      return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
    return std::unexpected(
        support::Error(fmt::format("invalid PNG: {}", in.message), support::ErrorKind::InvalidData));
  }
  png_set_read_fn(r.png, &in, png_read_mem);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 5);
  png_read_info(r.png, r.info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  size_ok = check_image_size(width, height, admit);
  if (!size_ok) return std::unexpected(std::move(size_ok.error()));
  // Deflate expands its input at most 1032 times, so a file shorter than the filtered rows
  // divided by that cannot hold the picture, whatever its chunks say.
  const int channels = png_get_channels(r.png, r.info);
  const std::uint64_t filtered =
      std::uint64_t{height} *
      (1 + (std::uint64_t{width} * std::uint64_t(channels) * std::uint64_t(depth) + 7) / 8);
  if (filtered / 1032 > data.size()) {
    in.truncated = true;
    png_error(r.png, "the image data is too short for the picture");
  }

  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  bool has_alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0;
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(r.png);
    has_alpha = true;
  }
  if (depth == 16) png_set_scale_16(r.png);
  if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
  if (!has_alpha) png_set_add_alpha(r.png, 0xFFFF, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);

  const std::size_t row_bytes = std::size_t{width} * 4;
  if (png_get_rowbytes(r.png, r.info) != row_bytes) png_error(r.png, "unexpected row layout");
  const std::size_t total = row_bytes * height;
  out.width = width;
  out.height = height;
  if (passes == 1) {
    // Capacity only: pages are touched as rows really decode, so a header that promises
    // more than the data holds costs no more memory than the rows it delivers.
    out.rgba.reserve(total);
    for (png_uint_32 y = 0; y < height; ++y) {
      out.rgba.resize(out.rgba.size() + row_bytes);
      png_read_row(r.png, out.rgba.data() + out.rgba.size() - row_bytes, nullptr);
    }
  } else {
    // Interlaced passes revisit every row; the buffer is not zero-filled for the same
    // reason as above.
    interlaced = std::make_unique_for_overwrite<std::uint8_t[]>(total);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = interlaced.get() + y * row_bytes;
    png_read_image(r.png, rows.data());
  }
  png_read_end(r.png, nullptr);
  if (interlaced) out.rgba.assign(interlaced.get(), interlaced.get() + total);
  return out;
}

}  // namespace framework::detail
