#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/core/line.h"

using namespace chart::core;

namespace {

constexpr GifMillis MAX = std::numeric_limits<GifMillis>::max();

// Textures told apart by id; no GL object behind them.
engine::SharedTexture tex(std::uint32_t id) {
  return engine::SharedTexture::create(framework::Texture2D{window::Texture{id, 4, 4}});
}

GifFrames gif(std::vector<GifMillis> durations) {
  std::vector<std::pair<GifMillis, engine::SharedTexture>> f;
  for (std::size_t i = 0; i < durations.size(); ++i)
    f.emplace_back(durations[i], tex(static_cast<std::uint32_t>(i + 1)));
  return GifFrames(std::move(f));
}

std::uint32_t id_at(const GifFrames& g, GifMillis ms) {
  const engine::SharedTexture* t = g.frame_at_time(ms);
  return t ? t->id() : 0;
}

std::uint32_t id_at_progress(const GifFrames& g, float p) {
  const engine::SharedTexture* t = g.frame_at_progress(p);
  return t ? t->id() : 0;
}

}  // namespace

// Frames of 100, 0 and 50 ms: the zero-length frame is never shown and time loops.
TEST(GifFrames, FrameAtTime) {
  const GifFrames g = gif({100, 0, 50});
  EXPECT_EQ(g.total, 150u);
  struct Case {
    GifMillis ms;
    std::uint32_t frame;
  };
  const GifMillis huge = (GifMillis{1} << 100) + 30;  // 2^100 mod 150 = 76, so 106 into the loop
  const Case cases[] = {{0, 1},   {99, 1},  {100, 3},  {149, 3},
                        {150, 1}, {250, 3}, {huge, 3}, {MAX, 3}};  // MAX: 105
  for (const Case& c : cases)
    EXPECT_EQ(id_at(g, c.ms), c.frame) << static_cast<unsigned long long>(c.ms % 150);
}

// Progress scales the total as a 32-bit float and saturates: NaN and negative progress
// give the start, infinity the largest time.
TEST(GifFrames, FrameAtProgress) {
  const GifFrames g = gif({100, 0, 50});
  struct Case {
    float progress;
    std::uint32_t frame;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // 150 x 0.8 = 120 ms; infinity gives 2^128 - 1 ms (105 into the loop); 150 x 1e30 as a
  // float is 150000004977...ms, 96 into the loop.
  const Case cases[] = {{0.0f, 1},          {0.5f, 1}, {0.8f, 3}, {1.0f, 1}, {-1.0f, 1},
                        {std::nanf(""), 1}, {-inf, 1}, {inf, 3},  {1e30f, 1}};
  for (const Case& c : cases) EXPECT_EQ(id_at_progress(g, c.progress), c.frame) << c.progress;

  EXPECT_EQ(gif_millis_from(inf), MAX);
  EXPECT_EQ(gif_millis_from(std::numeric_limits<float>::max()),
            static_cast<GifMillis>(std::numeric_limits<float>::max()));
  EXPECT_EQ(gif_millis_from(0.99f), 0u);
  EXPECT_EQ(gif_millis_from(-0.0f), 0u);
}

// A gif without delays shows its first frame whatever the time; one without frames has
// nothing to show; durations that overflow saturate instead of wrapping.
TEST(GifFrames, DegenerateGifs) {
  const GifFrames zero = gif({0, 0});
  EXPECT_EQ(zero.total, 0u);
  for (GifMillis ms : {GifMillis{0}, GifMillis{7}, MAX}) EXPECT_EQ(id_at(zero, ms), 1u);
  EXPECT_EQ(id_at_progress(zero, std::numeric_limits<float>::infinity()), 1u);

  const GifFrames none = gif({});
  EXPECT_EQ(none.frame_at_time(5), nullptr);
  EXPECT_EQ(none.frame_at_progress(0.5f), nullptr);
  EXPECT_EQ(GifFrames().frame_at_time(0), nullptr);

  const GifFrames wide = gif({MAX, 5});
  EXPECT_EQ(wide.total, MAX);
  EXPECT_EQ(id_at(wide, MAX - 1), 1u);
}
