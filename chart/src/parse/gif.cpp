/*
 * Decodes animated GIFs with giflib into lists of full-screen RGBA pictures. Image data comes from
 * memory through a read callback, and each image is drawn on one canvas that carries over from
 * frame to frame, then copied out. An ImageBudget, guarded by a mutex, sums the decoded bytes and
 * refuses what goes past its limit. The coroutine form runs the decoder on the blocking pool, and
 * GifCache puts file loading in front of it and shares finished lists by path.
 */
#include "chart/parse/rpe/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/runtime.h"

#include "log/log.h"

namespace quil::parse {

using support::Result;

namespace {

constexpr std::string_view TARGET = "quil::parse::rpe";

struct Reader {
  std::span<const std::uint8_t> data;
  // Never passes data.size(); read_mem subtracts it from the size and would wrap around otherwise.
  std::size_t pos = 0;
};

// Hands out what is left and no more: with 10 bytes remaining, a request for 16 returns 10 and the
// next one 0. giflib takes a short count as a failed read, which gif_error reports as a truncated
// image.
int read_mem(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), r->data.size() - r->pos);
  // memcpy must not get a null pointer even for zero bytes, which an empty span could hold.
  if (n > 0) std::memcpy(buf, r->data.data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// Lets the unique_ptr release the giflib handle on every way out of the decoder; the error code of
// closing is dropped.
struct GifCloser {
  void operator()(GifFileType* g) const {
    int e = 0;
    DGifCloseFile(g, &e);
  }
};

std::unexpected<support::Error> invalid(std::string_view what) {
  return support::fail(fmt::format("invalid GIF: {}", what), support::ErrorKind::InvalidData);
}

std::unexpected<support::Error> gif_error(int code) {
  // Short reads and a data stream that stops before the last pixel both mean the file was
  // cut; giflib reports them like any other fault.
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
    return support::fail("truncated image", support::ErrorKind::InvalidData);
  // giflib returns null for a code it has no text for.
  const char* msg = GifErrorString(code);
  return invalid(msg ? msg : "unknown error");
}

// What the graphics control extension before an image says about it.
struct Control {
  int disposal = 0;  // 0, 1: keep; 2: clear to transparent; 3: back to the picture before
  // -1 stands for no transparent colour and can match no pixel, as indices run from 0 to 255.
  int transparent = -1;
  std::uint32_t delay_ms = 0;
};

}  // namespace

// Compares with what is left instead of adding first, so a huge size cannot overflow the sum and
// used_ stays within limit_. With a limit of 100 and 90 used, 10 more fit, while 11 are refused
// and leave the total at 90.
Result<void> ImageBudget::charge(std::uint64_t bytes, std::string_view path) {
  std::lock_guard lock(mutex_);
  if (bytes > limit_ - used_) {
    return support::failf(support::ErrorKind::TooLarge,
                          "decoded images of the chart would take more than {} bytes at {}", limit_, path);
  }
  used_ += bytes;
  return {};
}

std::uint64_t ImageBudget::used() const {
  std::lock_guard lock(mutex_);
  return used_;
}

// Walks the file record by record. A graphics control extension sets up the next image; an image
// is decoded, the frame before it undone, and the new one drawn and copied out. Any error discards
// the frames made so far. The budget may be null, while max_bytes applies in either case.
Result<GifFrameList> decode_gif_frames_now(std::span<const std::uint8_t> bytes, ImageBudget* budget,
                                           std::string_view path, std::uint64_t max_bytes) {
  Reader reader{bytes, 0};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_mem, &err));
  if (!gif) return gif_error(err);

  const std::uint64_t sw = gif->SWidth > 0 ? static_cast<std::uint64_t>(gif->SWidth) : 0;
  const std::uint64_t sh = gif->SHeight > 0 ? static_cast<std::uint64_t>(gif->SHeight) : 0;
  if (sw == 0 || sh == 0) return invalid("empty screen");
  if (sw > framework::MAX_IMAGE_SIDE || sh > framework::MAX_IMAGE_SIDE)
    return invalid(fmt::format("screen of {} x {} is too large", sw, sh));
  // Every frame stored covers the whole screen, however small the part its image updates: 100 x 50
  // costs 20000 bytes.
  const std::uint64_t frame_bytes = sw * sh * 4;

  GifFrameList frames;
  std::vector<std::uint8_t> canvas;  // set aside once the first frame's data has arrived
  std::vector<std::uint8_t> saved;   // the picture before a frame that is to be undone
  std::vector<GifPixelType> lines;
  std::vector<int> rows;
  Control control;
  // The disposal of the frame shown last, applied before the next one is drawn.
  int pending_disposal = 0;
  int pending_left = 0, pending_top = 0, pending_w = 0, pending_h = 0;

  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_error(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return gif_error(gif->Error);
      // The first byte is the block's length, the fields follow it.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        // Bits 2 to 4 hold the disposal and bit 0 says whether ext[4] is a transparent index: 9
        // means disposal 2 with transparency.
        control.disposal = (ext[1] >> 2) & 7;
        control.transparent = (ext[1] & 1) ? ext[4] : -1;
        // The delay is stored low byte first in hundredths of a second, so the bytes 44 and 1 give
        // 300, which is 3000 ms.
        control.delay_ms =
            (static_cast<std::uint32_t>(ext[2]) | static_cast<std::uint32_t>(ext[3]) << 8) * 10;
      }
      // The remaining sub-blocks of any extension must be read until giflib returns null, or the
      // next record type would be taken from the middle of this one.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return gif_error(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error(gif->Error);
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return invalid("bad frame size");
    const std::uint64_t fw = static_cast<std::uint64_t>(desc.Width);
    const std::uint64_t fh = static_cast<std::uint64_t>(desc.Height);
    // Frames beyond the screen are cut to it, but their pixels still arrive: one far
    // larger than the budget could only be refused later at greater cost.
    if (fw * fh * 4 > max_bytes) return invalid(fmt::format("frame of {} x {} is too large", fw, fh));
    // Counts the frame about to be made, before its lines are decoded: at 400 bytes a frame and a
    // maximum of 1000, the third is refused.
    if ((frames.size() + 1) * frame_bytes > max_bytes) {
      return support::failf(support::ErrorKind::TooLarge, "gif frames would take more than {} bytes",
                            max_bytes);
    }
    // A frame's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return invalid("no colour table");

    // The lines are decoded before anything is drawn, so a frame that promises more than
    // its data holds fails having cost only the lines it delivered.
    rows.clear();
    // rows[i] is the picture row of the i-th line in the data. An interlaced image of height 10
    // arrives as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (desc.Interlace) {
      static constexpr int start[] = {0, 4, 2, 1};
      static constexpr int step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < desc.Height; row += step[pass]) rows.push_back(row);
    } else {
      for (int row = 0; row < desc.Height; ++row) rows.push_back(row);
    }
    lines.clear();
    const std::size_t width = static_cast<std::size_t>(fw);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Growing may move the buffer, so the target pointer is taken anew after each resize.
      lines.resize(lines.size() + width);
      if (DGifGetLine(gif.get(), lines.data() + i * width, desc.Width) == GIF_ERROR)
        return gif_error(gif->Error);
    }

    // Charged only once all lines have arrived, so a cut-off frame takes nothing from the budget.
    if (budget) TRY(budget->charge(frame_bytes, path));
    // All zero is transparent black, which shows wherever no frame has drawn.
    if (canvas.empty()) canvas.assign(static_cast<std::size_t>(frame_bytes), 0);

    // Calls fn for each row of the rectangle that lies on the screen, with x1 exclusive. The sums
    // are made in 64 bits so they cannot overflow. Left -5 and width 20 on a screen 10 wide give 0
    // to 10.
    auto clip = [&](int left, int top, int w, int h, auto&& fn) {
      const int x0 = std::max(left, 0), y0 = std::max(top, 0);
      const int x1 =
          static_cast<int>(std::min<std::int64_t>(std::int64_t{left} + w, static_cast<std::int64_t>(sw)));
      const int y1 =
          static_cast<int>(std::min<std::int64_t>(std::int64_t{top} + h, static_cast<std::int64_t>(sh)));
      if (x0 >= x1) return;  // wholly beside the screen
      for (int y = y0; y < y1; ++y) fn(y, x0, x1);
    };
    // Undo the frame before as it asked.
    if (pending_disposal == 2) {
      clip(pending_left, pending_top, pending_w, pending_h, [&](int y, int x0, int x1) {
        std::memset(canvas.data() + (std::size_t(y) * sw + std::size_t(x0)) * 4, 0, std::size_t(x1 - x0) * 4);
      });
    } else if (pending_disposal == 3 && !saved.empty()) {
      // The old picture that lands in saved is of no use and is overwritten or cleared just below.
      canvas.swap(saved);
    }
    // Taken after the previous frame is undone and before this one is drawn, so that restoring it
    // removes exactly this frame.
    if (control.disposal == 3) {
      saved = canvas;
    } else {
      saved.clear();
    }

    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int y = desc.Top + rows[i];
      if (y < 0 || y >= static_cast<int>(sh)) continue;
      const GifPixelType* line = lines.data() + i * width;
      for (std::size_t c = 0; c < width; ++c) {
        const std::int64_t x = std::int64_t{desc.Left} + static_cast<std::int64_t>(c);
        if (x < 0 || x >= static_cast<std::int64_t>(sw)) continue;
        const int idx = line[c];
        // Skipped pixels keep what the canvas shows. The second test also keeps an index beyond
        // the table from reading past its colours.
        if (idx == control.transparent || idx >= map->ColorCount) continue;
        std::uint8_t* p = canvas.data() + (std::size_t(y) * sw + std::size_t(x)) * 4;
        p[0] = map->Colors[idx].Red;
        p[1] = map->Colors[idx].Green;
        p[2] = map->Colors[idx].Blue;
        p[3] = 255;
      }
    }

    GifFrame& f = frames.emplace_back();
    f.image.width = static_cast<std::uint16_t>(sw);
    f.image.height = static_cast<std::uint16_t>(sh);
    // A copy, because the next frame is drawn on top of the same canvas.
    f.image.bytes = canvas;
    f.delay_ms = control.delay_ms;

    // Copied out now, since desc refers to giflib's own record, which the next image descriptor
    // overwrites.
    pending_disposal = control.disposal;
    pending_left = desc.Left;
    pending_top = desc.Top;
    pending_w = desc.Width;
    pending_h = desc.Height;
    // A control block counts for one image only; without the reset its delay and transparency
    // would carry over to an image that has none.
    control = Control{};
  }
  if (frames.empty()) return invalid("no image in the file");
  return frames;
}

// The job owns the bytes and the path but holds only a pointer to the budget, which must outlive
// it.
asio::awaitable<Result<GifFrameList>> decode_gif_frames(fs::Bytes bytes, ImageBudget* budget,
                                                        std::string path) {
  QUIL_DEBUG(TARGET, "decoding gif");
  auto job = [bytes = std::move(bytes), budget, path = std::move(path)] {
    return decode_gif_frames_now(bytes, budget, path);
  };
  auto out = co_await support::run_blocking(std::move(job));
  co_return out;
}

asio::awaitable<Result<std::shared_ptr<const GifFrameList>>> GifCache::load(fs::FileSystem& fs,
                                                                            std::string path) {
  {
    // The lock covers the lookup alone and is released before the first await, so a slow load does
    // not block other callers.
    std::lock_guard lock(mutex_);
    if (auto it = gifs_.find(path); it != gifs_.end()) co_return it->second;
  }
  // Awaited things are named first: g++ 12 frees temporaries of a co_await twice.
  auto load = fs.load_file(path);
  auto read = co_await std::move(load);
  if (!read) co_return std::unexpected(std::move(read).error());
  auto decode = decode_gif_frames(std::move(*read), budget_, path);
  auto decoded = co_await std::move(decode);
  if (!decoded) co_return std::unexpected(std::move(decoded).error());
  auto shared = std::make_shared<const GifFrameList>(std::move(*decoded));
  std::lock_guard lock(mutex_);
  // If another load of the same path finished in the meantime, emplace keeps its entry and this
  // caller still gets the list it decoded. Failures are not stored, so a later call tries again.
  gifs_.emplace(std::move(path), shared);
  co_return shared;
}

std::size_t GifCache::size() const {
  std::lock_guard lock(mutex_);
  return gifs_.size();
}

}  // namespace quil::parse
