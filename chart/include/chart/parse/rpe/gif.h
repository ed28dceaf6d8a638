#pragma once
// Animated GIF line textures: every frame composited into a full RGBA picture, with its
// delay. The framework's GIF reader composites the frames (disposal methods, transparency);
// the limits here bound it so that a small file cannot make the decoder set aside more
// than the frames could really need.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "framework/image.h"
#include "support/error.h"

#include "engine/fs.h"

namespace chart::parse {

struct GifFrame {
  framework::Image image;  // the whole logical screen after this frame, RGBA
  std::uint32_t delay_ms = 0;
};
using GifFrameList = std::vector<GifFrame>;

// Decoded bytes one gif may take in all: frames x width x height x 4.
inline constexpr std::uint64_t MAX_GIF_DECODE_BYTES = 50'000'000;
// Decoded image bytes one chart may hold in all.
inline constexpr std::uint64_t MAX_CHART_IMAGE_BYTES = std::uint64_t{1} << 30;

// What one chart's decoded images may take together; the conversion charges every
// decoded picture against it. Safe to charge from several threads.
class ImageBudget {
 public:
  explicit ImageBudget(std::uint64_t limit = MAX_CHART_IMAGE_BYTES) : limit_(limit) {}

  // Takes `bytes` from what is left, or fails naming `path` and leaves the rest untouched.
  support::Result<void> charge(std::uint64_t bytes, std::string_view path);
  std::uint64_t used() const;
  std::uint64_t limit() const { return limit_; }

 private:
  mutable std::mutex mutex_;
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
};

// Decodes all frames on the calling thread, each drawn over the screen as the frames
// before it left it (parts of a frame beyond the screen are cut off). More than
// `max_bytes` of frames (counted before each frame is composited), a header giflib cannot
// read, a cut file or a file without frames fails. With a budget, the frames are charged
// to it as they come (an error then names `path`).
support::Result<GifFrameList> decode_gif_frames_now(std::span<const std::uint8_t> bytes,
                                                    ImageBudget* budget = nullptr, std::string_view path = {},
                                                    std::uint64_t max_bytes = MAX_GIF_DECODE_BYTES);

// The same as a job of the runtime's blocking pool, logging "decoding gif" (debug) first.
// The budget must outlive the job.
asio::awaitable<support::Result<GifFrameList>> decode_gif_frames(engine::fs::Bytes bytes,
                                                                 ImageBudget* budget = nullptr,
                                                                 std::string path = {});

// Decoded gifs of one chart by path, so that lines naming one gif decode it (and charge
// the budget) once. Read and decoded through the chart's file system and the blocking
// pool; a failure is the read's or the decoder's error, unchanged, and is not kept.
class GifCache {
 public:
  explicit GifCache(ImageBudget& budget) : budget_(&budget) {}

  asio::awaitable<support::Result<std::shared_ptr<const GifFrameList>>> load(engine::fs::FileSystem& fs,
                                                                             std::string path);
  std::size_t size() const;

 private:
  ImageBudget* budget_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const GifFrameList>, std::less<>> gifs_;
};

}  // namespace chart::parse
