#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <jerror.h>

#include "image/decoders.h"

namespace framework::detail {

namespace {

// Real encoders write 10 to 20 scans (progressive colour pictures); every scan costs a pass
// over all blocks of its components, so a file made of thousands of tiny scans would keep
// the decoder busy for minutes.
constexpr int kMaxScans = 100;

enum class Stop { None, Error, Truncated, TooManyScans };

struct ErrorManager {
  jpeg_error_mgr pub;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  Stop stop = Stop::None;
  char message[JMSG_LENGTH_MAX];
};

ErrorManager* manager(j_common_ptr cinfo) { return reinterpret_cast<ErrorManager*>(cinfo->err); }

extern "C" void on_jpeg_error(j_common_ptr cinfo) {
  ErrorManager* err = manager(cinfo);
  (*cinfo->err->format_message)(cinfo, err->message);
  err->stop = Stop::Error;
  std::longjmp(err->jump, 1);
}

// libjpeg only warns when the data runs out and then makes up the rest of the picture
// (grey); a truncated file is an error here.
extern "C" void on_jpeg_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
    manager(cinfo)->stop = Stop::Truncated;
    std::longjmp(manager(cinfo)->jump, 1);
  }
}

extern "C" void on_jpeg_progress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    manager(cinfo)->stop = Stop::TooManyScans;
    std::longjmp(manager(cinfo)->jump, 1);
  }
}

// Huffman-coded data spends at least one bit on every block of every scanned component,
// so data shorter than that cannot hold the picture; refusing it up front spares the
// whole-picture coefficient buffer of multi-scan files.
bool too_short_for_blocks(const jpeg_decompress_struct& cinfo, std::size_t bytes) {
  if (cinfo.arith_code) return false;
  std::uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    blocks += std::uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks;
  return std::uint64_t{bytes} * 8 < blocks;
}

}  // namespace

// Everything with a destructor is declared before setjmp, so the long jump back from the
// library's error handler skips no destructor.
support::Result<Decoded> decode_jpeg(std::span<const std::uint8_t> data, const ImageSizeCheck& admit) {
  Decoded out;
  support::Result<void> size_ok;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_jpeg_error;
  err.pub.emit_message = on_jpeg_message;
  err.progress = {};
  err.progress.progress_monitor = on_jpeg_progress;
  err.message[0] = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    switch (err.stop) {
      case Stop::Truncated:
        return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
      case Stop::TooManyScans:
        return std::unexpected(support::Error(fmt::format("invalid JPEG: more than {} scans", kMaxScans),
                                              support::ErrorKind::InvalidData));
      default:
        return std::unexpected(
            support::Error(fmt::format("invalid JPEG: {}", err.message), support::ErrorKind::InvalidData));
    }
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &err.progress;
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  size_ok = check_image_size(cinfo.image_width, cinfo.image_height, admit);
  if (!size_ok) {
    jpeg_destroy_decompress(&cinfo);
    return std::unexpected(std::move(size_ok.error()));
  }
  if (too_short_for_blocks(cinfo, data.size())) {
    jpeg_destroy_decompress(&cinfo);
    return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  const std::size_t row_bytes = std::size_t{out.width} * 4;
  // Capacity only; rows are added as they decode.
  out.rgba.reserve(row_bytes * out.height);
  while (cinfo.output_scanline < cinfo.output_height) {
    out.rgba.resize(out.rgba.size() + row_bytes);
    JSAMPROW row = out.rgba.data() + out.rgba.size() - row_bytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

}  // namespace framework::detail
