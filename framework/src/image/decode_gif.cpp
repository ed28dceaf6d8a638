#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/image.h"
#include "image/decoders.h"

namespace framework::detail {

namespace {

struct Reader {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

int read_mem(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<Reader*>(gif->UserData);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), r->data.size() - r->pos);
  if (n > 0) std::memcpy(buf, r->data.data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int e = 0;
    DGifCloseFile(g, &e);
  }
};

std::unexpected<support::Error> gif_error(int code) {
  // Short reads and a data stream that stops before the last pixel both mean the file was
  // cut; giflib reports them like any other fault.
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
    return std::unexpected(support::Error("truncated image", support::ErrorKind::InvalidData));
  const char* msg = GifErrorString(code);
  return std::unexpected(support::Error(fmt::format("invalid GIF: {}", msg ? msg : "unknown error"),
                                        support::ErrorKind::InvalidData));
}

// Screens up to this many pixels (4 MiB of canvas) are kept whatever their first frame.
constexpr std::uint64_t kSmallScreen = 1 << 20;
constexpr std::uint64_t kMaxScreenPerFrame = 64;

}  // namespace

// Only the first frame is decoded, on a transparent canvas of the logical screen size.
support::Result<Decoded> decode_gif(std::span<const std::uint8_t> data) {
  Reader reader{data, 0};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_mem, &err));
  if (!gif) return gif_error(err);

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_error(gif->Error);
    if (type == TERMINATE_RECORD_TYPE)
      return std::unexpected(
          support::Error("invalid GIF: no image in the file", support::ErrorKind::InvalidData));
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return gif_error(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return gif_error(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error(gif->Error);
    const GifImageDesc& desc = gif->Image;
    std::uint32_t sw = gif->SWidth > 0 ? static_cast<std::uint32_t>(gif->SWidth) : 0;
    std::uint32_t sh = gif->SHeight > 0 ? static_cast<std::uint32_t>(gif->SHeight) : 0;
    if (sw == 0 || sh == 0) {
      sw = static_cast<std::uint32_t>(std::max(0, desc.Left + desc.Width));
      sh = static_cast<std::uint32_t>(std::max(0, desc.Top + desc.Height));
    }
    TRY(check_image_size(sw, sh));
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > static_cast<int>(MAX_IMAGE_SIDE) ||
        desc.Height > static_cast<int>(MAX_IMAGE_SIDE))
      return std::unexpected(support::Error("invalid GIF: bad frame size", support::ErrorKind::InvalidData));
    // The logical screen costs memory but no data: a few bytes can declare 8192 x 8192
    // around a one-pixel frame. Encoders write a first frame that covers most of the
    // screen; one far smaller than its screen (a picture trimmed without resetting its
    // page) is decoded on its own, without the empty screen around it.
    int left = desc.Left, top = desc.Top;
    std::uint64_t screen_area = std::uint64_t{sw} * sh;
    std::uint64_t frame_area = std::uint64_t(desc.Width) * std::uint64_t(desc.Height);
    if (screen_area > kSmallScreen && screen_area > kMaxScreenPerFrame * frame_area) {
      sw = static_cast<std::uint32_t>(desc.Width);
      sh = static_cast<std::uint32_t>(desc.Height);
      left = top = 0;
    }
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
      return std::unexpected(support::Error("invalid GIF: no colour table", support::ErrorKind::InvalidData));

    // The frame's lines are decoded before the canvas is set aside, so a frame that
    // promises more than its data holds fails having cost only the lines it delivered.
    // Interlaced lines are kept in the order they arrive and placed afterwards.
    const std::size_t width = static_cast<std::size_t>(desc.Width);
    std::vector<int> rows;
    if (desc.Interlace) {
      static constexpr int start[] = {0, 4, 2, 1};
      static constexpr int step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < desc.Height; row += step[pass]) rows.push_back(row);
    } else {
      for (int row = 0; row < desc.Height; ++row) rows.push_back(row);
    }
    std::vector<GifPixelType> lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      lines.resize(lines.size() + width);
      if (DGifGetLine(gif.get(), lines.data() + i * width, desc.Width) == GIF_ERROR)
        return gif_error(gif->Error);
    }

    Decoded out;
    out.width = sw;
    out.height = sh;
    out.rgba.assign(std::size_t{sw} * sh * 4, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      int y = top + rows[i];
      if (y < 0 || y >= static_cast<int>(sh)) continue;
      const GifPixelType* line = lines.data() + i * width;
      for (std::size_t c = 0; c < width; ++c) {
        int x = left + static_cast<int>(c);
        if (x < 0 || x >= static_cast<int>(sw)) continue;
        int idx = line[c];
        if (idx == transparent || idx >= map->ColorCount) continue;
        std::uint8_t* p = out.rgba.data() + (std::size_t(y) * sw + std::size_t(x)) * 4;
        p[0] = map->Colors[idx].Red;
        p[1] = map->Colors[idx].Green;
        p[2] = map->Colors[idx].Blue;
        p[3] = 255;
      }
    }
    return out;
  }
}

}  // namespace framework::detail
