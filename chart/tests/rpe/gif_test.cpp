/*
 * Encodes small GIFs in memory with giflib, then checks how the chart's decoder composites them,
 * what it refuses and how its cache shares them. Frame descriptions go through make_gif to become
 * bytes, which reach the decoder directly in the first two tests and through an in-memory file
 * system and GifCache in the last. Decoded frames are compared as RGBA pixels, and failures as the
 * text of their error chain. The cache test needs an entered runtime, because its load is a
 * coroutine polled to its end.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "builders_harness.h"
#include "chart/parse/rpe/gif.h"
#include "extra_harness.h"

using namespace engine;
using namespace chart;
using chart::parse::GifFrameList;
using rpe_builders_test::chain;

namespace {

// Palette indices: 0 black, 1 red, 2 green, 3 blue.
struct FrameSpec {
  // Left and top count from the screen's top left corner, and the rectangle may reach past the
  // screen or lie beside it.
  int left = 0, top = 0, width = 0, height = 0;
  // Must hold width * height entries, since make_gif copies that many without checking.
  std::vector<std::uint8_t> pixels;  // indices, rows top first
  int disposal = 1;
  // A palette index that leaves the screen untouched; -1 means the frame has none.
  int transparent = -1;
  // In hundredths of a second, written as 16 bits, so 0 to 65535.
  int delay_cs = 0;
};

// giflib's write callback: UserData is the first argument of EGifOpen, here the output buffer.
// Returning less than len would tell giflib that the write failed.
int put_bytes(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<engine::fs::Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

// The buffer must stay in place until the file is closed, as giflib appends to it through a
// pointer.
engine::fs::Bytes make_gif(int width, int height, const std::vector<FrameSpec>& frames) {
  engine::fs::Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, put_bytes, &err);
  EXPECT_TRUE(gif);
  // Selects GIF89a, the version that defines the graphics control extension written before each
  // image.
  EGifSetGifVersion(gif, true);
  const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 2, 0, map), GIF_OK);
  for (const FrameSpec& f : frames) {
    // Packed as disposal from bit 2 up and the transparency flag in bit 0, then the delay with its
    // low byte first, then the transparent index. Disposal 2, transparent 3 and a delay of 20 give
    // 9, 20, 0, 3.
    GifByteType gce[4] = {static_cast<GifByteType>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)),
                          static_cast<GifByteType>(f.delay_cs & 0xff),
                          static_cast<GifByteType>(f.delay_cs >> 8),
                          static_cast<GifByteType>(f.transparent >= 0 ? f.transparent : 0)};
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), GIF_OK);
    // EGifPutLine takes a mutable line and may mask its pixels, so each row is copied out of the
    // const frame.
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    for (int y = 0; y < f.height; ++y) {
      std::memcpy(row.data(), f.pixels.data() + std::size_t(y) * std::size_t(f.width), row.size());
      EXPECT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
    }
  }
  // Writes the trailer and frees gif, so the bytes are complete only from here on.
  EXPECT_EQ(EGifCloseFile(gif, &err), GIF_OK);
  // giflib made its own copy of the palette for the screen, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba NONE{0, 0, 0, 0}, RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255};

// The frame's pixels, rows top first.
std::vector<Rgba> pixels(const chart::parse::GifFrame& f) {
  std::vector<Rgba> out;
  for (std::size_t i = 0; i + 3 < f.image.bytes.size(); i += 4)
    out.push_back({f.image.bytes[i], f.image.bytes[i + 1], f.image.bytes[i + 2], f.image.bytes[i + 3]});
  return out;
}

FrameSpec full_red(int w, int h) {
  return FrameSpec{0, 0, w, h, std::vector<std::uint8_t>(std::size_t(w * h), 1), 1, -1, 10};
}

}  // namespace

// Every frame is the whole screen after it: transparent pixels keep what was there,
// disposal 2 clears the frame's rectangle before the next, disposal 3 puts the picture
// back as it was before the frame; parts beyond the screen are cut off.
TEST(Gif, FramesAreComposited) {
  // Frame 1 paints only x = 1, its second pixel being transparent, yet disposal 2 then clears both
  // x = 1 and x = 2. Frame 3's green at x = 2 is undone to that cleared state, not to red. Of
  // frame 4's four pixels only the one at (3, 1) is on the screen.
  const engine::fs::Bytes bytes =
      make_gif(4, 2,
               {full_red(4, 2), FrameSpec{1, 0, 2, 1, {2, 3}, 2, 3, 20}, FrameSpec{0, 1, 1, 1, {3}, 0, -1, 0},
                FrameSpec{2, 0, 1, 1, {2}, 3, -1, 5}, FrameSpec{3, 1, 2, 2, {3, 3, 3, 3}, 1, -1, 5},
                // Wholly beside the screen, and cleared afterwards.
                FrameSpec{9, 0, 2, 1, {2, 2}, 2, -1, 5}, FrameSpec{0, 0, 1, 1, {2}, 1, -1, 5}});
  auto frames = chart::parse::decode_gif_frames_now(bytes);
  ASSERT_TRUE(frames) << chain(frames);
  ASSERT_EQ(frames->size(), 7u);
  for (const auto& f : *frames) {
    EXPECT_EQ(f.image.width, 4);
    EXPECT_EQ(f.image.height, 2);
  }
  EXPECT_EQ(pixels((*frames)[0]), (std::vector<Rgba>{RED, RED, RED, RED, RED, RED, RED, RED}));
  EXPECT_EQ(pixels((*frames)[1]), (std::vector<Rgba>{RED, GREEN, RED, RED, RED, RED, RED, RED}));
  // Cleared pixels have alpha 0; they don't take the screen's background, index 0, which would be
  // opaque black.
  EXPECT_EQ(pixels((*frames)[2]), (std::vector<Rgba>{RED, NONE, NONE, RED, BLUE, RED, RED, RED}));
  EXPECT_EQ(pixels((*frames)[3]), (std::vector<Rgba>{RED, NONE, GREEN, RED, BLUE, RED, RED, RED}));
  EXPECT_EQ(pixels((*frames)[4]), (std::vector<Rgba>{RED, NONE, NONE, RED, BLUE, RED, RED, BLUE}));
  EXPECT_EQ(pixels((*frames)[5]), pixels((*frames)[4]));
  EXPECT_EQ(pixels((*frames)[6]), (std::vector<Rgba>{GREEN, NONE, NONE, RED, BLUE, RED, RED, BLUE}));
  std::vector<std::uint32_t> delays;
  for (const auto& f : *frames) delays.push_back(f.delay_ms);
  // Hundredths of a second become milliseconds, 10 to 100, and a delay of 0 stays 0.
  EXPECT_EQ(delays, (std::vector<std::uint32_t>{100, 200, 0, 50, 50, 50, 50}));
}

// Broken files and files that would decode to too much are refused before their frames
// are kept; the chart's budget names the file that went over it.
TEST(Gif, RefusalsAndLimits) {
  const engine::fs::Bytes three = make_gif(4, 2, {full_red(4, 2), full_red(4, 2), full_red(4, 2)});
  // Eight bytes are more than the one-byte trailer, so the last image itself is incomplete.
  const engine::fs::Bytes cut(three.begin(), three.begin() + static_cast<std::ptrdiff_t>(three.size() - 8));
  const engine::fs::Bytes none = make_gif(4, 2, {});
  // The single frame has one pixel, but a composited frame is the whole screen: 4000 * 4000 * 4 =
  // 64000000 bytes, over the limit of 50000000.
  const engine::fs::Bytes huge_screen = make_gif(4000, 4000, {FrameSpec{0, 0, 1, 1, {1}}});
  struct Case {
    const char* name;
    engine::fs::Bytes bytes;
    std::uint64_t max_bytes;
    std::string want;
  };
  const Case cases[] = {
      {"cut", cut, chart::parse::MAX_GIF_DECODE_BYTES, "truncated image"},
      {"not a gif", engine::fs::Bytes{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       chart::parse::MAX_GIF_DECODE_BYTES, "invalid GIF: "},
      {"no frames", none, chart::parse::MAX_GIF_DECODE_BYTES, "invalid GIF: no image in the file"},
      {"over the frame bytes", three, 2 * 4 * 2 * 4, "gif frames would take more than 64 bytes"},
      {"a screen beyond the bytes", huge_screen, chart::parse::MAX_GIF_DECODE_BYTES,
       "gif frames would take more than 50000000 bytes"},
  };
  for (const Case& c : cases) {
    const std::string got = chain(chart::parse::decode_gif_frames_now(c.bytes, nullptr, {}, c.max_bytes));
    // Only the start is compared, which leaves the detail after "invalid GIF: " open.
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.name << ": " << got;
  }
  // Three frames of 32 bytes take exactly 96, so reaching the limit is allowed and only passing it
  // is refused.
  EXPECT_TRUE(chart::parse::decode_gif_frames_now(three, nullptr, {}, 3 * 4 * 2 * 4));

  // Room for two 32-byte frames and one byte more. The third frame is refused while the first two
  // stay charged, leaving 64 used: 2 more bytes are refused without being counted, and 1 still
  // fits.
  chart::parse::ImageBudget budget(2 * 4 * 2 * 4 + 1);
  EXPECT_EQ(chain(chart::parse::decode_gif_frames_now(three, &budget, "lines/a.gif")),
            "decoded images of the chart would take more than 65 bytes at lines/a.gif");
  EXPECT_EQ(chain(budget.charge(2, "b.png")),
            "decoded images of the chart would take more than 65 bytes at b.png");
  EXPECT_TRUE(budget.charge(1, "c.png"));
}

namespace {

// The second load starts only once the first has finished, so it meets a filled cache. A failed
// first load ends the task with its error. The path is held by value in the coroutine, while cache
// and fs must outlive it.
support::FrameTask<
    support::Result<std::pair<std::shared_ptr<const GifFrameList>, std::shared_ptr<const GifFrameList>>>>
load_twice(chart::parse::GifCache& cache, engine::fs::FileSystem& fs, std::string path) {
  auto load1 = cache.load(fs, path);
  auto first = co_await std::move(load1);
  auto a = CO_TRY(std::move(first));
  auto load2 = cache.load(fs, path);
  auto second = co_await std::move(load2);
  auto b = CO_TRY(std::move(second));
  co_return std::pair{a, b};
}

}  // namespace

// Lines naming one gif share its frames: it is read, decoded and charged once. Decoding
// runs on the blocking pool.
TEST(Gif, DecodedGifsAreSharedByPath) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  extra_test::MemoryFs fs;
  fs.shared->files["a.gif"] = make_gif(4, 2, {full_red(4, 2), full_red(4, 2)});
  chart::parse::ImageBudget budget;
  chart::parse::GifCache cache(budget);
  auto r = extra_test::run_frames(load_twice(cache, fs, "a.gif"));
  ASSERT_TRUE(r) << chain(r);
  // Compares the shared pointers, so both loads must give the very same list, not just equal
  // frames.
  EXPECT_EQ(r->first, r->second);
  EXPECT_EQ(r->first->size(), 2u);
  EXPECT_EQ(fs.shared->reads, (std::vector<std::string>{"a.gif"}));
  // Two frames of 32 bytes; charging the second load as well would give 128.
  EXPECT_EQ(budget.used(), 2u * 4 * 2 * 4);
  EXPECT_EQ(cache.size(), 1u);

  // A failure is passed on and not kept.
  auto missing = extra_test::run_frames(load_twice(cache, fs, "b.gif"));
  EXPECT_EQ(chain(missing), "No such file or directory: b.gif");
  EXPECT_EQ(cache.size(), 1u);
}
