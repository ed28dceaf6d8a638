/*
 * Checks where the atlas places sprites, how it grows and when it refuses one. Test sprites are
 * filled with a single byte value of their own, so reading a pixel back at an id's rectangle shows
 * whether that sprite is still intact after later insertions and growth.
 */
#include <gtest/gtest.h>

#include "framework/atlas.h"

using framework::Atlas;
using framework::Image;
using framework::Rect;

namespace {
Image solid(std::uint16_t w, std::uint16_t h, std::uint8_t v) {
  Image img = Image::gen_image_color(w, h, {0, 0, 0, 0});
  for (auto& b : img.bytes) b = v;
  return img;
}
// Four bytes per pixel, row by row; the first channel is enough because solid sets the four alike.
std::uint8_t pixel(const Atlas& a, Rect r, int dx = 0, int dy = 0) {
  return a.image().bytes[((std::size_t(r.y) + dy) * a.width() + std::size_t(r.x) + dx) * 4];
}
}  // namespace

TEST(AtlasPacking, RowsAndMargins) {
  Atlas atlas;
  atlas.cache_sprite(1, solid(10, 10, 1));
  EXPECT_EQ(atlas.get(1), (Rect{2, 0, 10, 10}));
  // The width of 10 plus 4 gives 14, and the next sprite starts 2 further on, at 16.
  EXPECT_EQ(atlas.cursor_x(), 14u);
  atlas.cache_sprite(2, solid(10, 10, 2));
  EXPECT_EQ(atlas.get(2), (Rect{16, 0, 10, 10}));
  EXPECT_TRUE(atlas.dirty());

  // cursor_x + w == W opens a new row: first sprite at x = 2, the next at w + 4.
  Atlas row;
  row.cache_sprite(1, solid(500, 20, 1));  // cursor_x = 504
  row.cache_sprite(2, solid(8, 5, 2));     // 504 + 8 == 512: new row
  EXPECT_EQ(row.get(2), (Rect{2, 24, 8, 5}));
  row.cache_sprite(3, solid(3, 3, 3));
  EXPECT_EQ(row.get(3), (Rect{12, 24, 3, 3}));
  EXPECT_EQ(pixel(row, *row.get(2)), 2);

  EXPECT_EQ(atlas.get_uv_rect(1), (Rect{2.0f / 512, 0, 10.0f / 512, 10.0f / 512}));
  EXPECT_FALSE(atlas.get_uv_rect(99));
  EXPECT_EQ(atlas.new_unique_id(), 100001u);
  EXPECT_EQ(atlas.new_unique_id(), 100002u);
}

TEST(AtlasPacking, GrowsUntilTallOrWideSpritesFitAndKeepsEarlierPixels) {
  Atlas atlas;
  atlas.cache_sprite(7, solid(10, 10, 7));
  atlas.cache_sprite(8, solid(20, 1500, 8));  // 512 -> 1024 -> 2048
  EXPECT_EQ(atlas.width(), 2048u);
  EXPECT_EQ(atlas.height(), 2048u);
  ASSERT_TRUE(atlas.get(7));
  // Reads the far corner of the first sprite after the growth: rows copied with the old width
  // would misplace it.
  EXPECT_EQ(pixel(atlas, *atlas.get(7), 9, 9), 7);
  EXPECT_EQ(pixel(atlas, *atlas.get(8), 19, 1499), 8);

  // A sprite wider than the row grows the atlas instead of overrunning it.
  Atlas wide;
  wide.cache_sprite(1, solid(600, 4, 1));
  EXPECT_EQ(wide.width(), 1024u);
  Rect r = *wide.get(1);
  EXPECT_LE(r.x + r.w, 1024.0f);
  EXPECT_EQ(pixel(wide, r, 599, 3), 1);
}

TEST(AtlasPacking, SpritesPastTheCapAreRefusedAndNothingChanges) {
  Atlas atlas(framework::FilterMode::Linear, 1024);
  atlas.cache_sprite(1, solid(10, 10, 1));
  EXPECT_FALSE(atlas.cache_sprite(2, solid(1023, 4, 2)));  // needs 1023 + 2 > 1024
  EXPECT_FALSE(atlas.contains(2));
  EXPECT_TRUE(atlas.cache_sprite(3, solid(900, 900, 3)));
  EXPECT_EQ(atlas.width(), 1024u);
  // Two 900 squares fit neither side by side nor one above the other in 1024, so the refusal must
  // leave the size and both stored sprites as they were.
  EXPECT_FALSE(atlas.cache_sprite(4, solid(900, 900, 4)));  // would need 2048
  EXPECT_EQ(atlas.width(), 1024u);
  EXPECT_EQ(pixel(atlas, *atlas.get(1)), 1);
  EXPECT_EQ(pixel(atlas, *atlas.get(3)), 3);
}
