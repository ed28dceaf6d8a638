/*
 * Decodes GIFs into full-screen RGBA frames with their delays and keeps the results by path.
 * GifCache::load answers from its map or reads the file and passes the bytes to a blocking job,
 * where decode_gif_frames_now composes the frames on one canvas. Sizes are held to a limit per GIF
 * and, when a budget is given, charged to its running total. A failed read or decode returns its
 * error and stores nothing.
 */
#include "chart/parse/rpe/gif.h"

#include <utility>

#include "framework/gif.h"

#include "support/runtime.h"

#include "log/log.h"

namespace chart::parse {

using support::Result;

namespace {

constexpr std::string_view TARGET = "quil::parse::rpe";

}  // namespace

Result<void> ImageBudget::charge(std::uint64_t bytes, std::string_view path) {
  std::lock_guard lock(mutex_);
  // Comparing with the remainder avoids the overflow that used_ + bytes could have; this needs
  // used_ to stay within limit_. A refused charge leaves the total unchanged.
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

Result<GifFrameList> decode_gif_frames_now(std::span<const std::uint8_t> bytes, ImageBudget* budget,
                                           std::string_view path, std::uint64_t max_bytes) {
  framework::GifReader gif = TRY(framework::GifReader::open(bytes));
  const std::uint64_t sw = gif.screen_width();
  const std::uint64_t sh = gif.screen_height();
  if (sw == 0 || sh == 0) return support::failf(support::ErrorKind::InvalidData, "invalid GIF: empty screen");
  if (sw > framework::MAX_IMAGE_SIDE || sh > framework::MAX_IMAGE_SIDE)
    return support::failf(support::ErrorKind::InvalidData, "invalid GIF: screen of {} x {} is too large", sw,
                          sh);
  const std::uint64_t frame_bytes = sw * sh * 4;

  GifFrameList frames;
  framework::GifCanvas canvas(static_cast<std::uint32_t>(sw), static_cast<std::uint32_t>(sh));
  for (;;) {
    const bool more = TRY(gif.next_frame());
    if (!more) break;
    const std::uint64_t fw = static_cast<std::uint64_t>(gif.frame().width);
    const std::uint64_t fh = static_cast<std::uint64_t>(gif.frame().height);
    // Frames beyond the screen are cut to it, but their pixels still arrive: one far
    // larger than the budget could only be refused later at greater cost.
    if (fw * fh * 4 > max_bytes)
      return support::failf(support::ErrorKind::InvalidData, "invalid GIF: frame of {} x {} is too large", fw,
                            fh);
    // Counts the frame about to be stored, before its pixels are read. A 100 x 100 screen takes
    // 40000 bytes a frame, so a limit of 100000 admits two frames and refuses the third.
    if ((frames.size() + 1) * frame_bytes > max_bytes) {
      return support::failf(support::ErrorKind::TooLarge, "gif frames would take more than {} bytes",
                            max_bytes);
    }
    TRY(gif.read_pixels());
    if (budget) TRY(budget->charge(frame_bytes, path));
    canvas.draw(gif);

    GifFrame& f = frames.emplace_back();
    f.image.width = static_cast<std::uint16_t>(sw);
    f.image.height = static_cast<std::uint16_t>(sh);
    // A GIF frame may cover only part of the screen and build on what is there, so the whole
    // canvas is copied and then kept for the next frame.
    f.image.bytes.assign(canvas.rgba().begin(), canvas.rgba().end());
    f.delay_ms = gif.frame().delay_ms;
  }
  if (frames.empty())
    return support::failf(support::ErrorKind::InvalidData, "invalid GIF: no image in the file");
  return frames;
}

asio::awaitable<Result<GifFrameList>> decode_gif_frames(engine::fs::Bytes bytes, ImageBudget* budget,
                                                        std::string path) {
  QUIL_DEBUG(TARGET, "decoding gif");
  // The job owns the bytes and the path, but holds the budget only by pointer, so the budget must
  // outlive the decoding.
  auto job = [bytes = std::move(bytes), budget, path = std::move(path)] {
    return decode_gif_frames_now(bytes, budget, path);
  };
  auto out = co_await support::run_blocking(std::move(job));
  co_return out;
}

asio::awaitable<Result<std::shared_ptr<const GifFrameList>>> GifCache::load(engine::fs::FileSystem& fs,
                                                                            std::string path) {
  {
    // The lock ends with this block and is not held across the awaits below.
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
  // Two loads of one path may both miss and decode it. The first to arrive here stays in the map,
  // while the later one still returns its own frames.
  gifs_.emplace(std::move(path), shared);
  co_return shared;
}

std::size_t GifCache::size() const {
  std::lock_guard lock(mutex_);
  return gifs_.size();
}

}  // namespace chart::parse
