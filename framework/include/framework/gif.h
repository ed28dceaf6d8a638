#pragma once
// GIF files frame by frame over giflib's record reader: the one place that drives giflib.
// Callers choose their own limits between the steps: a frame's rectangle and controls are
// known before its pixels are decoded, and its pixels before anything is drawn, so a file
// that promises more than it holds fails having cost only what it delivered.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "support/error.h"

namespace framework {

// Disposal methods of a frame: what becomes of its rectangle before the next frame.
enum class GifDisposal : std::uint8_t {
  Keep,     // 0 (none given) and 1: the frame stays
  Clear,    // 2: its rectangle becomes transparent
  Restore,  // 3: the picture goes back to what it was before the frame
};

// One frame as its descriptor and the graphics control extension before it say.
struct GifFrameInfo {
  int left = 0, top = 0;      // on the logical screen
  int width = 0, height = 0;  // both at least 1
  GifDisposal disposal = GifDisposal::Keep;
  int transparent = -1;  // the palette index drawn as nothing, or -1
  std::uint32_t delay_ms = 0;
};

class GifReader {
 public:
  // Reads the header and the logical screen. A file giflib cannot open fails "invalid GIF: …",
  // a cut one "truncated image" (InvalidData both).
  static support::Result<GifReader> open(std::span<const std::uint8_t> bytes);

  GifReader(GifReader&&) noexcept;
  GifReader& operator=(GifReader&&) noexcept;
  ~GifReader();

  // The logical screen as declared; either side may be 0.
  std::uint32_t screen_width() const;
  std::uint32_t screen_height() const;

  // Reads the records up to the next image descriptor: true with frame() set, false at the
  // end of the file. A frame without pixels is "invalid GIF: bad frame size", one without a
  // colour table "invalid GIF: no colour table". A control extension applies to the one
  // frame after it.
  support::Result<bool> next_frame();
  const GifFrameInfo& frame() const { return frame_; }

  // Decodes the pixels of the frame next_frame() found (interlaced rows put in place). The
  // rows are kept only as they arrive.
  support::Result<void> read_pixels();

  // Draws the frame's opaque pixels into `rgba` (width x height, 4 bytes a pixel, rows
  // from the top) with the frame's top-left corner at (left, top) of it; what falls outside
  // is cut off.
  void paint(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, std::int64_t left,
             std::int64_t top) const;

 private:
  struct File;
  explicit GifReader(std::unique_ptr<File> file);

  std::unique_ptr<File> file_;
  GifFrameInfo frame_;
  const void* colours_ = nullptr;  // the frame's colour table (giflib's ColorMapObject)
  bool interlaced_ = false;
  std::vector<int> rows_;             // the frame's row of each decoded row, in order of arrival
  std::vector<std::uint8_t> pixels_;  // palette indices, the decoded rows one after another
};

// The pictures of an animation: each frame drawn over what the frames before it left, after
// the disposal of the frame before. The canvas is set aside at the first draw.
class GifCanvas {
 public:
  GifCanvas(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

  // Draws the frame `reader` has just read the pixels of.
  void draw(const GifReader& reader);
  // The whole screen after the last frame drawn (empty before the first).
  std::span<const std::uint8_t> rgba() const { return canvas_; }

 private:
  std::uint32_t width_, height_;
  std::vector<std::uint8_t> canvas_;
  std::vector<std::uint8_t> saved_;  // the picture before a frame that is to be undone
  GifFrameInfo last_;                // the frame drawn last, whose disposal comes next
  bool drawn_ = false;
};

}  // namespace framework
