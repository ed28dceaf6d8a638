/*
 * Reads a GIF from memory one frame at a time and composes the frames on a canvas. For each frame
 * the caller runs next_frame, then read_pixels, then paints directly or through GifCanvas::draw.
 * The order matters because the pixel data lies in the stream between one descriptor and the next
 * record. The reader holds one frame's indices at a time, while the canvas carries the picture and
 * the last frame's disposal from draw to draw.
 */
#include "framework/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace framework {

namespace {

// The span is borrowed: the bytes given to GifReader::open must outlive the reader.
struct Source {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

// giflib's read callback. Near the end it gives fewer bytes than asked, which giflib reports as a
// failed read; pos never passes the end of the data.
int read_mem(GifFileType* gif, GifByteType* buf, int len) {
  auto* s = static_cast<Source*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), s->data.size() - s->pos);
  if (n > 0) std::memcpy(buf, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<int>(n);
}

std::unexpected<support::Error> invalid(std::string_view what) {
  return support::fail(fmt::format("invalid GIF: {}", what), support::ErrorKind::InvalidData);
}

std::unexpected<support::Error> gif_error(int code) {
  // Short reads and a data stream that stops before the last pixel both mean the file was
  // cut; giflib reports them like any other fault.
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
    return support::fail("truncated image", support::ErrorKind::InvalidData);
  const char* msg = GifErrorString(code);
  return invalid(msg ? msg : "unknown error");
}

// Calls fn(y, x0, x1) for each row of the rectangle that lies on a width x height picture.
template <typename Fn>
void for_rows_on(std::int64_t left, std::int64_t top, std::int64_t w, std::int64_t h, std::uint32_t width,
                 std::uint32_t height, Fn&& fn) {
  // Works in 64 bits so that a negative offset or a sum beyond the picture can be clipped without
  // overflow. A rectangle wholly above or below leaves y0 >= y1 and the loop does not run.
  const std::int64_t x0 = std::max<std::int64_t>(left, 0), y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(left + w, width);
  const std::int64_t y1 = std::min<std::int64_t>(top + h, height);
  if (x0 >= x1) return;  // wholly beside the picture
  for (std::int64_t y = y0; y < y1; ++y)
    fn(static_cast<std::size_t>(y), static_cast<std::size_t>(x0), static_cast<std::size_t>(x1));
}

}  // namespace

// gif is declared after source, so it is closed first, while the source it points to still exists.
struct GifReader::File {
  struct Closer {
    void operator()(GifFileType* g) const {
      int e = 0;
      DGifCloseFile(g, &e);
    }
  };
  Source source;
  std::unique_ptr<GifFileType, Closer> gif;
};

// The special members are defined here because File is complete only in this file. A move hands
// over the heap File, so the address giflib holds stays good; a moved-from reader must not be
// used.
GifReader::GifReader(std::unique_ptr<File> file) : file_(std::move(file)) {}
GifReader::GifReader(GifReader&&) noexcept = default;
GifReader& GifReader::operator=(GifReader&&) noexcept = default;
GifReader::~GifReader() = default;

support::Result<GifReader> GifReader::open(std::span<const std::uint8_t> bytes) {
  // giflib keeps a pointer to the source, so it lives on the heap with the handle.
  auto file = std::make_unique<File>();
  file->source = Source{bytes, 0};
  int err = 0;
  // DGifOpen already reads the header through read_mem, so the source has to be filled in before
  // this call.
  file->gif.reset(DGifOpen(&file->source, read_mem, &err));
  if (!file->gif) return gif_error(err);
  return GifReader(std::move(file));
}

std::uint32_t GifReader::screen_width() const {
  return file_->gif->SWidth > 0 ? static_cast<std::uint32_t>(file_->gif->SWidth) : 0;
}

std::uint32_t GifReader::screen_height() const {
  return file_->gif->SHeight > 0 ? static_cast<std::uint32_t>(file_->gif->SHeight) : 0;
}

// Walks the records up to the next image descriptor. True means a frame is ready for read_pixels,
// false that the file has ended, in which case frame_ still describes the frame before.
support::Result<bool> GifReader::next_frame() {
  GifFileType* gif = file_->gif.get();
  // Gathers the settings from extensions ahead of the descriptor; starting afresh keeps one
  // frame's delay or transparency from leaking into the next.
  GifFrameInfo next;
  // Points at a table giflib owns and may replace with the next descriptor, so it is dropped
  // first. With it null, paint does nothing.
  colours_ = nullptr;
  pixels_.clear();
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return gif_error(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return gif_error(gif->Error);
      // ext[0] is the block's length; four bytes are needed for flags, two delay bytes and the
      // transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        // Bits 2 to 4 of the flags. Values other than 2 and 3 mean Keep.
        const int disposal = (ext[1] >> 2) & 7;
        next.disposal = disposal == 2   ? GifDisposal::Clear
                        : disposal == 3 ? GifDisposal::Restore
                                        : GifDisposal::Keep;
        // -1 stands for no transparent colour, as no pixel index can equal it.
        next.transparent = (ext[1] & 1) ? ext[4] : -1;
        // The delay is stored low byte first in hundredths of a second: bytes 10 and 0 give 100
        // ms.
        next.delay_ms = (static_cast<std::uint32_t>(ext[2]) | static_cast<std::uint32_t>(ext[3]) << 8) * 10;
      }
      // The remaining sub-blocks have to be read to the end, or the next record type would be
      // taken from the middle of this extension.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return gif_error(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_error(gif->Error);
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return invalid("bad frame size");
    next.left = desc.Left;
    next.top = desc.Top;
    next.width = desc.Width;
    next.height = desc.Height;
    frame_ = next;
    // A frame's own table wins over the shared one; if neither exists, read_pixels refuses the
    // frame.
    colours_ = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    interlaced_ = desc.Interlace;
    return true;
  }
}

support::Result<void> GifReader::read_pixels() {
  GifFileType* gif = file_->gif.get();
  if (!colours_) return invalid("no colour table");
  rows_.clear();
  // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
  // 6, then 1, 3, 5, 7, 9.
  if (interlaced_) {
    static constexpr int start[] = {0, 4, 2, 1};
    static constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = start[pass]; row < frame_.height; row += step[pass]) rows_.push_back(row);
  } else {
    for (int row = 0; row < frame_.height; ++row) rows_.push_back(row);
  }
  // Rows are kept in the order they arrive, each given room only once the one before it
  // has come.
  const std::size_t width = static_cast<std::size_t>(frame_.width);
  pixels_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // A file that declares a huge frame but holds little data fails before much is allocated. The
    // resize may move the buffer, so the row pointer is worked out afresh each time.
    pixels_.resize(pixels_.size() + width);
    if (DGifGetLine(gif, pixels_.data() + i * width, frame_.width) == GIF_ERROR) {
      pixels_.clear();
      return gif_error(gif->Error);
    }
  }
  return {};
}

// Puts the frame's top left corner at left, top, which the caller chooses. Pixels that are
// transparent or beyond the colour table leave the target as it was; a target too small for width
// x height is not touched.
void GifReader::paint(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                      std::int64_t left, std::int64_t top) const {
  const auto* map = static_cast<const ColorMapObject*>(colours_);
  if (!map || pixels_.empty() || rgba.size() < std::size_t{width} * height * 4) return;
  const std::size_t fw = static_cast<std::size_t>(frame_.width);
  const std::int64_t x0 = std::max<std::int64_t>(left, 0);
  // With left -3, a frame 10 wide and a picture 5 wide, x runs from 0 to 4 and reads row[3] to
  // row[7].
  const std::int64_t x1 = std::min<std::int64_t>(left + frame_.width, width);
  if (x0 >= x1) return;  // wholly beside the picture
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // The i-th stored row belongs at rows_[i], which undoes the interlacing.
    const std::int64_t y = top + rows_[i];
    if (y < 0 || y >= static_cast<std::int64_t>(height)) continue;
    const GifPixelType* row = pixels_.data() + i * fw;
    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x0)) * 4;
    for (std::int64_t x = x0; x < x1; ++x, p += 4) {
      const int idx = row[x - left];
      if (idx == frame_.transparent || idx >= map->ColorCount) continue;
      p[0] = map->Colors[idx].Red;
      p[1] = map->Colors[idx].Green;
      p[2] = map->Colors[idx].Blue;
      p[3] = 255;
    }
  }
}

// Call once per frame, in file order, after read_pixels: first the last frame is undone, then a
// copy is saved if this one will need undoing, then it is painted.
void GifCanvas::draw(const GifReader& reader) {
  const std::size_t bytes = std::size_t{width_} * height_ * 4;
  // The canvas starts as transparent black and is allocated at the first draw.
  if (canvas_.empty()) canvas_.assign(bytes, 0);
  // Undo the frame before as it asked.
  if (drawn_ && last_.disposal == GifDisposal::Clear) {
    for_rows_on(last_.left, last_.top, last_.width, last_.height, width_, height_,
                [&](std::size_t y, std::size_t x0, std::size_t x1) {
                  std::memset(canvas_.data() + (y * width_ + x0) * 4, 0, (x1 - x0) * 4);
                });
  } else if (drawn_ && last_.disposal == GifDisposal::Restore && !saved_.empty()) {
    // A swap is enough, because saved_ is overwritten or cleared just below.
    canvas_.swap(saved_);
  }
  const GifFrameInfo& frame = reader.frame();
  if (frame.disposal == GifDisposal::Restore) {
    // Taken after the undo and before the paint, so it is the picture this frame must give way to.
    saved_ = canvas_;
  } else {
    saved_.clear();
  }
  reader.paint(canvas_, width_, height_, frame.left, frame.top);
  last_ = frame;
  drawn_ = true;
}

}  // namespace framework
