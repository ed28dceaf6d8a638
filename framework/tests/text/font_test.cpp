#include <gtest/gtest.h>

#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

#include "framework/context.h"
#include "framework/font.h"
#include "support/panic.h"

using namespace framework;

namespace {

std::string fixture(const char* name) { return std::string(TARVO_TEST_DATA) + "/" + name; }

std::vector<std::uint8_t> font_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The built-in default font: the tests need no font installed on the machine.
Font load(std::shared_ptr<SharedAtlas> atlas = std::make_shared<SharedAtlas>(Atlas())) {
  auto f = Font::load_from_bytes(std::move(atlas), builtin_font_bytes());
  if (!f) ADD_FAILURE() << f.error().display();
  return std::move(*f);
}

}  // namespace

TEST(Font, LoadingGarbageIsAFontError) {
  std::vector<std::uint8_t> junk(100, 7);
  auto f = Font::load_from_bytes(std::make_shared<SharedAtlas>(Atlas()), junk);
  ASSERT_FALSE(f);
  EXPECT_TRUE(f.error().display().starts_with("FontError("));
  EXPECT_EQ(f.error().kind(), support::ErrorKind::InvalidData);
  ASSERT_NE(f.error().payload<FontError>(), nullptr);
  EXPECT_FALSE(f.error().payload<FontError>()->message.empty());
}

TEST(Font, GlyphCacheIsKeyedByCharacterAndPixelSize) {
  auto atlas = std::make_shared<SharedAtlas>(Atlas());
  Font font = load(atlas);
  font.cache_glyph(U'A', 20);
  font.cache_glyph(U'A', 20);
  font.cache_glyph(U'A', 40);
  EXPECT_EQ(font.cached_count(), 2u);
  const CharacterInfo& small = font.character(U'A', 20);
  const CharacterInfo& big = font.character(U'A', 40);
  EXPECT_NE(small.sprite_id, big.sprite_id);
  EXPECT_NEAR(big.advance, 2 * small.advance, 1e-3);
  EXPECT_GT(small.advance, 5.0f);
  // The sprites are in the shared atlas at their rasterised sizes: twice the pixel size,
  // twice as tall (give or take the pixel that rounding adds).
  auto r = atlas->peek().get(big.sprite_id);
  auto r_small = atlas->peek().get(small.sprite_id);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r_small);
  EXPECT_GT(r_small->h, 0.0f);
  EXPECT_NEAR(r->h, 2 * r_small->h, 1.01f);
  EXPECT_LE(r->h, font.ascent(40) + 1.0f);
  EXPECT_EQ(big.offset_y, 0);  // 'A' sits on the baseline
  // A character the font lacks uses the missing glyph, cached under that character.
  font.cache_glyph(U'\uE000', 20);
  EXPECT_TRUE(font.has_cached(U'\uE000', 20));
  EXPECT_GT(font.character(U'\uE000', 20).advance, 0.0f);
  EXPECT_THROW(font.character(U'B', 20), support::Panic);
}

TEST(Font, MeasureTextPinsWidthHeightAndBaseline) {
  Font font = load();
  TextDimensions empty = font.measure_text("", 16, 1, 1, 1);
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_EQ(empty.height, 0.0f);
  EXPECT_EQ(empty.offset_y, 0.0f);

  TextDimensions hello = font.measure_text("Hello", 20, 1, 1, 1);
  float advances = 0;
  for (char32_t c : U"Hello") {
    if (c) advances += font.character(c, 20).advance;
  }
  EXPECT_FLOAT_EQ(hello.width, advances);
  // The box reaches the top of the tallest letter, which lies within the font's own ascent
  // and above half of it; no descender in "Hello".
  EXPECT_GT(hello.offset_y, font.ascent(20) / 2);
  EXPECT_LE(hello.offset_y, font.ascent(20) + 1.0f);
  EXPECT_NEAR(hello.height, hello.offset_y, 1.01f);  // round letters overshoot by a pixel

  TextDimensions low = font.measure_text("gy", 20, 1, 1, 1);
  EXPECT_GT(low.height, low.offset_y);  // descenders reach below the baseline

  // DPI 2: rasterised at 40 pixels, measured in logical pixels.
  TextDimensions hi = font.measure_text("Hello", 20, 1, 1, 2);
  EXPECT_TRUE(font.has_cached(U'H', 40));
  EXPECT_NEAR(hi.width, hello.width, 0.05f);
  EXPECT_NEAR(hi.height, hello.height, 1.0f);

  TextDimensions scaled = font.measure_text("Hello", 20, 2, 3, 1);
  EXPECT_FLOAT_EQ(scaled.width, 2 * hello.width);
  EXPECT_NEAR(scaled.height, 3 * hello.height, 1e-3);
}

TEST(Font, PixelSizeAndSharedAtlasBorrow) {
  EXPECT_EQ(font_pixel_size(16, 2), 32);
  EXPECT_EQ(font_pixel_size(13, 1.5f), 20);  // ceil(19.5)
  EXPECT_EQ(font_pixel_size(-4, 1), 0);
  EXPECT_EQ(font_pixel_size(70000, 1), 65535);

  SharedAtlas shared{Atlas()};
  auto first = shared.borrow_mut();
  EXPECT_THROW(shared.borrow_mut(), support::Panic);
}

TEST(Font, AGlyphTooLargeForTheAtlasKeepsItsAdvanceButIsNotDrawn) {
  auto atlas = std::make_shared<SharedAtlas>(Atlas(FilterMode::Linear, 1024));
  Font font = load(atlas);
  // A size whose ascent alone is larger than the atlas.
  std::uint16_t size = 1500;
  while (font.ascent(size) < 1100) size += 500;
  testing::internal::CaptureStderr();
  font.cache_glyph(U'W', size);
  std::string warning = testing::internal::GetCapturedStderr();
  const CharacterInfo& w = font.character(U'W', size);
  EXPECT_FALSE(w.in_atlas);
  EXPECT_GT(w.advance, 0.0f);
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
  TextDimensions d = font.measure_text("W", size, 1, 1, 1);
  EXPECT_FLOAT_EQ(d.width, w.advance);
}

// The fixture's "A" is a full-em square outline with a 13x10 one-bit bitmap embedded for
// 20 pixels per em. Glyphs always come from the outline: the embedded strike is packed
// eight pixels a byte and would be read past its rows as 8-bit coverage.
TEST(Font, EmbeddedBitmapStrikesAreIgnoredForTheOutline) {
  auto atlas = std::make_shared<SharedAtlas>(Atlas());
  auto font = Font::load_from_bytes(atlas, font_bytes(fixture("square-with-1bit-strike.ttf")));
  ASSERT_TRUE(font) << font.error().display();
  font->cache_glyph(U'A', 20);
  const CharacterInfo& a = font->character(U'A', 20);
  ASSERT_TRUE(a.in_atlas);
  auto rect = atlas->peek().get(a.sprite_id);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->w, 20.0f);
  EXPECT_EQ(rect->h, 20.0f);
  EXPECT_NEAR(a.advance, 20.0f, 0.01f);
}

// The fixture's "A" is a square 2000 em wide: about 30000 pixels a side at 15 pixels per
// em, gigabytes as a bitmap. It cannot go into any atlas, so it must not be rendered; the
// address space is capped a little above what the process holds to show it is not.
TEST(Font, AGlyphLargerThanAnyAtlasIsNotRendered) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space beyond any cap";
#else
  auto atlas = std::make_shared<SharedAtlas>(Atlas());
  auto font = Font::load_from_bytes(atlas, font_bytes(fixture("huge-square.ttf")));
  ASSERT_TRUE(font) << font.error().display();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto capped = [&] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    ::testing::internal::CaptureStderr();
    font->cache_glyph(U'A', 15);
    const CharacterInfo& a = font->character(U'A', 15);
    std::exit(!a.in_atlas && a.advance > 14.9f && a.advance < 15.1f ? 0 : 1);
  };
  EXPECT_EXIT(capped(), ::testing::ExitedWithCode(0), "");
#endif
}
