#include <algorithm>

#include "framework/gif.h"
#include "framework/image.h"
#include "image/decoders.h"

namespace framework::detail {

namespace {

// Screens up to this many pixels (4 MiB of canvas) are kept whatever their first frame.
constexpr std::uint64_t kSmallScreen = 1 << 20;
constexpr std::uint64_t kMaxScreenPerFrame = 64;

}  // namespace

// Only the first frame is decoded, on a transparent canvas of the logical screen size.
support::Result<Decoded> decode_gif(std::span<const std::uint8_t> data, const ImageSizeCheck& admit) {
  GifReader gif = TRY(GifReader::open(data));
  const bool found = TRY(gif.next_frame());
  if (!found)
    return std::unexpected(
        support::Error("invalid GIF: no image in the file", support::ErrorKind::InvalidData));
  const GifFrameInfo& frame = gif.frame();
  std::uint32_t sw = gif.screen_width();
  std::uint32_t sh = gif.screen_height();
  if (sw == 0 || sh == 0) {
    sw = static_cast<std::uint32_t>(std::max(0, frame.left + frame.width));
    sh = static_cast<std::uint32_t>(std::max(0, frame.top + frame.height));
  }
  TRY(check_image_size(sw, sh));
  if (frame.width > static_cast<int>(MAX_IMAGE_SIDE) || frame.height > static_cast<int>(MAX_IMAGE_SIDE))
    return std::unexpected(support::Error("invalid GIF: bad frame size", support::ErrorKind::InvalidData));
  // The logical screen costs memory but no data: a few bytes can declare 8192 x 8192
  // around a one-pixel frame. Encoders write a first frame that covers most of the
  // screen; one far smaller than its screen (a picture trimmed without resetting its
  // page) is decoded on its own, without the empty screen around it.
  std::int64_t left = frame.left, top = frame.top;
  const std::uint64_t screen_area = std::uint64_t{sw} * sh;
  const std::uint64_t frame_area = std::uint64_t(frame.width) * std::uint64_t(frame.height);
  if (screen_area > kSmallScreen && screen_area > kMaxScreenPerFrame * frame_area) {
    sw = static_cast<std::uint32_t>(frame.width);
    sh = static_cast<std::uint32_t>(frame.height);
    left = top = 0;
  }

  if (admit) TRY(admit(sw, sh));
  // The frame's pixels are decoded before the canvas is set aside.
  TRY(gif.read_pixels());
  Decoded out;
  out.width = sw;
  out.height = sh;
  out.rgba.assign(std::size_t{sw} * sh * 4, 0);
  gif.paint(out.rgba, sw, sh, left, top);
  return out;
}

}  // namespace framework::detail
