// The painter's commands and their conversion into the draw list.

#include <gmock/gmock.h>

#include <cmath>

#include "toolkit_fixture.h"

using namespace tktest;
using ::testing::ElementsAreArray;

namespace {

const Texture2D TEX_A{window::Texture{7, 4, 4, window::TextureFormat::RGBA8}};
const Texture2D TEX_B{window::Texture{8, 4, 4, window::TextureFormat::RGBA8}};

PaintCommand clip_cmd(std::optional<Rect> r) { return cmd::Clip{r}; }
PaintCommand fill(Rect r) { return cmd::Rectangle{WHITE, std::nullopt, r, {}}; }
PaintCommand raw(Texture2D t) { return cmd::RawTexture{{0, 0, 4, 4}, t}; }

struct CallShape {
  bool textured;
  std::optional<Rect> clip;
  std::size_t vertices;
};

// Pushes the commands in order into one list that starts empty, so each command meets the call
// left open by those before it. A list opens with an untextured, unclipped call, which stays
// without vertices if nothing is drawn into it.
std::vector<CallShape> shape(const std::vector<PaintCommand>& commands) {
  std::vector<UiDrawCall> list;
  for (const PaintCommand& c : commands) push_command(list, c);
  std::vector<CallShape> out;
  for (const UiDrawCall& call : list)
    out.push_back({call.texture.has_value(), call.clip, call.vertices.size()});
  return out;
}

}  // namespace

TEST(DrawList, CommandsShareCallsUntilATextureOrClipChanges) {
  const Rect a{0, 0, 10, 10}, b{5, 5, 10, 10};
  // NaN differs from itself, so two clips written alike compare unequal and the second still opens
  // its own call.
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::vector<PaintCommand> commands;
    std::vector<CallShape> want;
  };
  // Two fills of 4 vertices under equal clips give one call of 8. After a raw texture the
  // rectangle opens a third call and does not go back to the first, untextured one, since that
  // would draw it beneath the texture.
  for (const Case& c : {
           Case{"equal clips share a call",
                {clip_cmd(a), fill(a), clip_cmd(a), fill(a)},
                {{false, std::nullopt, 0}, {false, a, 8}}},
           Case{"a different clip opens a call",
                {clip_cmd(a), fill(a), clip_cmd(b), fill(a)},
                {{false, std::nullopt, 0}, {false, a, 4}, {false, b, 4}}},
           Case{"a NaN clip never equals",
                {clip_cmd(Rect{nan, 0, 1, 1}), clip_cmd(Rect{nan, 0, 1, 1})},
                {{false, std::nullopt, 0}, {false, Rect{nan, 0, 1, 1}, 0}, {false, Rect{nan, 0, 1, 1}, 0}}},
           Case{"a raw texture then a rectangle: three calls",
                {raw(TEX_A), fill(a)},
                {{false, std::nullopt, 0}, {true, std::nullopt, 4}, {false, std::nullopt, 4}}},
           Case{"the same texture twice shares its call, the clip carries over",
                {clip_cmd(a), raw(TEX_A), raw(TEX_A), raw(TEX_B)},
                {{false, std::nullopt, 0}, {false, a, 0}, {true, a, 8}, {true, a, 4}}},
           Case{"a zero-length line appends nothing",
                {cmd::Line{{}, WHITE, {3, 3}, {3, 3}}},
                {{false, std::nullopt, 0}}},
       }) {
    SCOPED_TRACE(c.name);
    auto got = shape(c.commands);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].textured, c.want[i].textured) << i;
      EXPECT_EQ(got[i].vertices, c.want[i].vertices) << i;
      // Only the presence of a clip is compared, as comparing the rectangles would fail for the
      // NaN case even when both hold the same numbers.
      EXPECT_EQ(got[i].clip.has_value(), c.want[i].clip.has_value()) << i;
    }
  }
}

TEST(DrawList, ACallIsSplitBeforeItsReserveWouldPassTheLimits) {
  // Filled rectangles add 4 vertices and 6 indices and reserve 10: the index limit stops
  // the call at 665 of them (3990 + 10 > 3999). A sprite reserves nothing and still fits.
  struct Case {
    int rectangles;
    bool then_sprite;
    bool textured;  // one texture every time: its call is bounded the same way
    std::vector<std::size_t> indices_per_call;
  };
  // With 664 rectangles a call holds 3984 indices, and 3984 + 10 still fits; at 3990 the next
  // would need 4000, so the 666th opens a call with its own 6. The sprite's 54 are nine cells of
  // 6. The textured case starts with 0 for the plain call that the first texture leaves empty.
  for (const Case& c : {Case{665, false, false, {3990}}, Case{666, false, false, {3990, 6}},
                        Case{665, true, false, {3990 + 54}}, Case{666, false, true, {0, 3990, 6}}}) {
    std::vector<UiDrawCall> list;
    for (int i = 0; i < c.rectangles; ++i) push_command(list, c.textured ? raw(TEX_A) : fill({0, 0, 1, 1}));
    if (c.then_sprite) push_command(list, cmd::Sprite{std::nullopt, std::nullopt, {0, 0, 3, 3}, {}, WHITE});
    std::vector<std::size_t> got;
    for (const UiDrawCall& call : list) got.push_back(call.indices.size());
    EXPECT_EQ(got, c.indices_per_call) << c.rectangles;
    // Indices count from the start of their own call. If the 666th rectangle kept counting from
    // 2660, its indices would point far beyond the 4 vertices of its call.
    for (const UiDrawCall& call : list)
      for (std::uint16_t i : call.indices) ASSERT_LT(i, call.vertices.size());
  }
}

TEST(DrawList, ANineSliceSpriteIsAFourByFourGridInColumnOrder) {
  std::vector<UiDrawCall> list;
  // Each margin has a different size, so that mixed-up sides show: left 1, right 2, bottom 3, top
  // 4. The columns then fall at 10, 10 + 1, 110 − 2 and 110, the rows at 20, 20 + 4, 70 − 3 and
  // 70.
  push_command(list, cmd::Sprite{EdgeInsets{1, 2, 3, 4},
                                 EdgeInsets{0.1f, 0.2f, 0.3f, 0.4f},
                                 {10, 20, 100, 50},
                                 {0.5f, 0.5f, 0.25f, 0.25f},
                                 WHITE});
  ASSERT_EQ(list.size(), 1u);
  const UiDrawCall& call = list[0];
  ASSERT_EQ(call.vertices.size(), 16u);
  const float xs[] = {10, 11, 108, 110}, ys[] = {20, 24, 67, 70};
  // The margins are taken from the source's outer edges without clamping: the source ends at 0.75,
  // so the right inner column is 0.75 − 0.2 = 0.55, left of the left inner one at 0.6.
  const float us[] = {0.5f, 0.6f, 0.55f, 0.75f}, vs[] = {0.5f, 0.9f, 0.45f, 0.75f};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      const UiVertex& v = call.vertices[static_cast<std::size_t>(4 * c + r)];
      EXPECT_EQ(v.position.x, xs[c]) << c << "," << r;
      EXPECT_EQ(v.position.y, ys[r]) << c << "," << r;
      EXPECT_FLOAT_EQ(v.uv.x, us[c]);
      EXPECT_FLOAT_EQ(v.uv.y, vs[r]);
    }
  // A cell whose upper left vertex is n gives the triangles n, n+1, n+4 and n+1, n+4, n+5. The
  // numbers 3, 7 and 11 start no cell, being the bottom ends of their columns.
  const std::uint16_t want[54] = {0, 1, 4,  1, 4,  5,  1, 2,  5,  2,  5,  6,  2,  3,  6,  3,  6,  7,
                                  4, 5, 8,  5, 8,  9,  5, 6,  9,  6,  9,  10, 6,  7,  10, 7,  10, 11,
                                  8, 9, 12, 9, 12, 13, 9, 10, 13, 10, 13, 14, 10, 11, 14, 11, 14, 15};
  EXPECT_THAT(call.indices, ElementsAreArray(want));
}

TEST(DrawList, LinesAndOutlinesHaveTheirShapes) {
  std::vector<UiDrawCall> list;
  push_command(list, cmd::Line{{}, WHITE, {0, 0}, {10, 0}});
  push_command(list, cmd::Rectangle{std::nullopt, WHITE, {0, 0, 10, 6}, {}});
  // The reference is taken after both pushes, because a push can grow the vector and move its
  // calls.
  const UiDrawCall& call = list[0];
  ASSERT_EQ(call.vertices.size(), 4u + 16u);
  // A horizontal line one pixel thick: half a pixel above and below.
  EXPECT_EQ(call.vertices[0].position, (Vec3{0, 0.5f, 0}));
  EXPECT_EQ(call.vertices[1].position, (Vec3{0, -0.5f, 0}));
  EXPECT_EQ(call.vertices[3].position, (Vec3{10, -0.5f, 0}));
  EXPECT_EQ(std::vector<std::uint16_t>(call.indices.begin(), call.indices.begin() + 6),
            (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
  // The outline's right and left sides leave the corners to the top and bottom.
  EXPECT_EQ(call.vertices[4 + 4].position, (Vec3{9, 1, 0}));
  // The first 4 skips the line and the second the outline's first side. What follows is the right
  // side, with x from 9 to 10 and y only from 1 to 5 of the full height of 6.
  EXPECT_EQ(call.vertices[4 + 4 + 2].position, (Vec3{10, 5, 0}));
}

TEST(DrawList, OffsetMovesEveryKindAndScalesClips) {
  // The scale multiplies the offset, not the rectangle: x = 10 + 3 × 2 = 16, y = 10 + 4 × 2 = 18,
  // size unchanged. A recorded clip is already in physical pixels while the offset is logical.
  const PaintCommand moved = offset(cmd::Clip{Rect{10, 10, 5, 5}}, 3, 4, 2.0f);
  EXPECT_EQ(std::get<cmd::Clip>(moved).rect, (Rect{16, 18, 5, 5}));
  EXPECT_EQ(std::get<cmd::Glyph>(offset(cmd::Glyph{{1, 1, 2, 2}, {}, WHITE}, 3, 4)).dest, (Rect{4, 5, 2, 2}));
  EXPECT_EQ(std::get<cmd::Line>(offset(cmd::Line{{}, WHITE, {1, 1}, {2, 2}}, 3, 4)).end, (Vec2{5, 6}));
  EXPECT_EQ(std::get<cmd::Triangle>(offset(cmd::Triangle{{}, WHITE, {0, 0}, {1, 0}, {0, 1}}, 3, 4)).c,
            (Vec2{3, 5}));
  EXPECT_FALSE(std::get<cmd::Clip>(offset(cmd::Clip{}, 3, 4)).rect);
}

// ---- The painter -------------------------------------------------------------------------------

class PainterTest : public ToolkitTest {
 protected:
  Painter& painter() { return ui->root_window.painter; }
  const std::vector<PaintCommand>& commands() { return painter().commands(); }
  float advance(char32_t c) {
    ui->font->cache_glyph(c, 16);
    return ui->font->character(c, 16).advance;
  }
  std::vector<cmd::Glyph> glyphs() {
    std::vector<cmd::Glyph> out;
    for (const PaintCommand& c : commands())
      if (auto* g = std::get_if<cmd::Glyph>(&c)) out.push_back(*g);
    return out;
  }
};

TEST_F(PainterTest, AClipThatMissesTheCurrentOneReplacesIt) {
  painter().set_dpi_scale(2.0f);
  painter().clip_rect({0, 0, 100, 100});
  // Intersects with the clip in force: 50 to 100 remains on both axes. The command recorded holds
  // that result times the scale of 2, not the rectangle passed in.
  painter().clip_rect({50, 50, 100, 100});
  EXPECT_EQ(painter().current_clip(), (Rect{50, 50, 50, 50})) << "overlapping clips intersect";
  painter().clip_rect({200, 200, 10, 10});
  EXPECT_EQ(painter().current_clip(), (Rect{200, 200, 10, 10})) << "a disjoint clip replaces";
  painter().clip(std::nullopt);
  EXPECT_FALSE(painter().current_clip());
  ASSERT_EQ(commands().size(), 4u);
  EXPECT_EQ(std::get<cmd::Clip>(commands()[1]).rect, (Rect{100, 100, 100, 100}))
      << "recorded in physical pixels";
  EXPECT_FALSE(std::get<cmd::Clip>(commands()[3]).rect);
}

TEST_F(PainterTest, ShapesOutsideTheClipAreNotRecorded) {
  painter().clip_rect({0, 0, 10, 10});
  // Rectangles are tested with their edges included, so x = 10 still meets a clip ending at 10 and
  // x = 11 does not. Line ends are stricter: (10, 10) counts as outside.
  painter().draw_rect({10, 10, 5, 5}, std::nullopt, WHITE);  // touches a corner: kept
  painter().draw_rect({11, 0, 5, 5}, std::nullopt, WHITE);
  painter().draw_line(20, 20, 5, 5, WHITE);    // one end inside: kept
  painter().draw_line(20, 20, 10, 10, WHITE);  // the right and bottom edges are outside
  painter().draw_raw_texture({-20, 0, 5, 5}, TEX_A);
  painter().draw_sprite({0, 0, 1, 1}, 0, WHITE, std::nullopt);
  ASSERT_EQ(commands().size(), 4u);
  EXPECT_TRUE(std::holds_alternative<cmd::Rectangle>(commands()[1]));
  EXPECT_TRUE(std::holds_alternative<cmd::Line>(commands()[2]));
  EXPECT_TRUE(std::holds_alternative<cmd::Sprite>(commands()[3]));
}

TEST_F(PainterTest, TextStartsAtTruncatedPositionsAndClippedGlyphsStillAdvance) {
  // Truncation goes toward zero: −0.5 starts at 0, where rounding down would give −1.
  for (auto [x, start] : {std::pair{10.7f, 10.0f}, {-0.5f, 0.0f}}) {
    painter().reset();
    painter().draw_text("A", x, 50, std::nullopt, *ui->font, 16);
    ASSERT_EQ(glyphs().size(), 1u);
    EXPECT_EQ(glyphs()[0].dest.x, start + static_cast<float>(ui->font->character(U'A', 16).offset_x)) << x;
    EXPECT_EQ(glyphs()[0].color, BLACK);
  }

  // A clip that hides the first glyph: the second is still placed after its advance.
  painter().reset();
  const float first = advance(U'W');
  painter().clip_rect({first + 1, 0, 100, 100});
  const TextResult r = painter().draw_text("WA", 0, 50, std::nullopt, *ui->font, 16);
  ASSERT_EQ(glyphs().size(), 1u);
  EXPECT_EQ(glyphs()[0].dest.x, first + static_cast<float>(ui->font->character(U'A', 16).offset_x));
  EXPECT_TRUE(r.found);
  // The result carries the advance of A alone, without that of the hidden W.
  EXPECT_EQ(r.advance, advance(U'A'));

  // Text whose fixed box misses the clip is not even looked at.
  painter().reset();
  painter().clip_rect({0, 0, 10, 10});
  EXPECT_FALSE(painter().draw_text("A", 500, 500, std::nullopt, *ui->font, 16).found);
  EXPECT_TRUE(glyphs().empty());
}

TEST_F(PainterTest, InvalidUtf8BytesDrawAsTheReplacementCharacter) {
  // The literal is cut in two because a hex escape takes in each hex digit that follows, and b is
  // one.
  painter().draw_text(
      "a\xff"
      "b",
      0, 20, std::nullopt, *ui->font, 16);
  const auto bad = glyphs();
  painter().reset();
  painter().draw_text(
      "a\xEF\xBF\xBD"
      "b",
      0, 20, std::nullopt, *ui->font, 16);
  const auto good = glyphs();
  ASSERT_EQ(bad.size(), good.size());
  ASSERT_EQ(bad.size(), 3u);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(bad[i].dest, good[i].dest);
    EXPECT_EQ(bad[i].uv, good[i].uv);
  }
}

TEST_F(PainterTest, ElementSizeAddsBothMarginsToTheText) {
  const WidgetSkin& s = ui->default_skin;
  const float text = ui->font->measure_text("Hello", 16, 1, 1, 1).width;
  // The extra is the sum of the two opposite margins on each axis. The combo box shows the axes
  // apart, with 15 across and 2 down; an image counts with its own 4 × 4 pixels instead of a text
  // size.
  EXPECT_EQ(painter().element_size(s.label, std::string_view("Hello")), (Vec2{text + 4, 16 + 4}));
  EXPECT_EQ(painter().element_size(s.combo_box, std::string_view("Hello")), (Vec2{text + 15, 16 + 2}));
  EXPECT_EQ(painter().element_size(s.button, TEX_A), (Vec2{4 + 4, 4 + 4}));
}

TEST_F(PainterTest, ElementBackgroundsAreSpritesOrFills) {
  const WidgetSkin& s = ui->default_skin;
  painter().draw_element_background(s.window, {0, 0, 50, 50}, FLAG_FOCUSED);
  painter().draw_element_background(s.button, {0, 0, 50, 50}, FLAG_FOCUSED | FLAG_HOVERED);
  ASSERT_EQ(commands().size(), 2u);
  const auto& sprite = std::get<cmd::Sprite>(commands()[0]);
  EXPECT_EQ(sprite.margins, (EdgeInsets{1, 1, 1, 1}));
  // The same margin of one pixel appears twice: in pixels for the target, and as a share of the
  // atlas width for the source.
  EXPECT_FLOAT_EQ(sprite.margins_uv->left, 1.0f / static_cast<float>(ui->atlas->peek().width()));
  const auto& rect = std::get<cmd::Rectangle>(commands()[1]);
  EXPECT_EQ(rect.fill, s.button.color_hovered);
  EXPECT_FALSE(rect.outline);
}
