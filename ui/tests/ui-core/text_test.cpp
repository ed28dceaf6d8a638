/*
 * Checks text from measuring through layout to the glyph quads that reach the batch. A text
 * builder made by Ui::text gathers position, anchor, size and wrapping, and ends in measure,
 * layout or draw; many tests compare two of these endings, since they have to agree. Layout works
 * in pixels, while measure and draw answer in Ui units, of which two span the drawing width. The
 * later tests cover the glyph cache, the slots that lend out painters, font errors and the chart's
 * painter, which draws through the same Ui.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "log/log.h"
#include "ui/chart_painter.h"
#include "ui/text.h"

namespace {

using framework::Rect;
using namespace ui;

// A 1920-pixel-wide window: size 1 is 76.8 pixels.
class TextTest : public uitest::UiTest {
 protected:
  TextTest() : UiTest(1920, 1080) {}
  // The bold font leads here and the main font fills in what it lacks, so section font 0 is bold
  // and font 1 the fallback.
  TextPainter with_fallback() {
    return support::must(
        TextPainter::create(uitest::read_font(uitest::kBoldFont), uitest::read_font(uitest::kMainFont)),
        "painter");
  }
};

TEST_F(TextTest, SizesFollowTheDrawingWidth) {
  Ui ui = make_ui();
  EXPECT_FLOAT_EQ(current_drawing_width(), 1920);
  // Without the baseline switch a line is the pixel size high: 76.8 px = 0.08 units.
  const Rect r = ui.text("Hello").baseline(false).measure();
  // 76.8 pixels x 2 / 1920 gives 0.08.
  EXPECT_NEAR(r.h, 0.08f, 1e-6);
  const TextLayout l = ui.text("Hello").layout(*painter);
  // The layout's width is in pixels, so it needs the same 2 / 1920 factor to match the measured
  // one.
  EXPECT_NEAR(r.w, l.rect.w * 2 / 1920, 1e-6);
  EXPECT_NEAR(ui.text("Hello").size(2).measure().w, 2 * r.w, 1e-5);
}

TEST_F(TextTest, EmptyTextIsOneLineHighAndNoWidth) {
  Ui ui = make_ui();
  const float h = ui.text("x").measure().h;
  const Rect r = ui.text("").pos(0.3f, 0.2f).anchor(0.5f, 0.5f).measure();
  // With no width the horizontal anchor moves nothing and x stays 0.3, while the vertical anchor
  // still lifts the box by half a line.
  EXPECT_EQ(r, (Rect{0.3f, 0.2f - h * 0.5f, 0, h}));
}

TEST_F(TextTest, AnchorsPlaceTheBox) {
  Ui ui = make_ui();
  struct Case {
    float ax, ay;
  };
  const Rect plain = ui.text("Anchor").measure();
  for (const Case c : {Case{0, 0}, Case{0.5f, 0.5f}, Case{1, 0}, Case{1, 1}}) {
    const Rect r = ui.text("Anchor").pos(0.1f, -0.2f).anchor(c.ax, c.ay).measure();
    // The anchor is a fraction of the box, and that point of the box must land on pos. With anchor
    // (1, 1) it is the far corner, with (0, 0) the box's own x and y.
    EXPECT_NEAR(r.x + r.w * c.ax, 0.1f, 1e-6);
    EXPECT_NEAR(r.y + r.h * c.ay, -0.2f, 1e-6);
    EXPECT_NEAR(r.w, plain.w, 1e-6);
  }
}

TEST_F(TextTest, BaselineSwitchDropsTheDescent) {
  Ui ui = make_ui();
  for (bool multiline : {false, true}) {
    const float with = ui.text("Type").multiline(multiline).measure().h;
    const float without = ui.text("Type").multiline(multiline).baseline(false).measure().h;
    // The switch is on by default, so the plain measure is the shorter one.
    EXPECT_GT(without, with) << multiline;
    EXPECT_NEAR(without, 0.08f, 1e-5) << multiline;  // ascent − descent is scaled to the pixel size
  }
}

TEST_F(TextTest, SingleLineIsCutWithAnEllipsisThatMatchesItsWidth) {
  Ui ui = make_ui();
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const Rect full = ui.text(text).measure();
  const Rect cut = ui.text(text).max_width(0.3f).measure();
  EXPECT_LE(cut.w, 0.3f + 1e-6f);
  // The lower bound guards against cutting far more than needed: the result has to use over two
  // thirds of the allowed width.
  EXPECT_GT(cut.w, 0.2f);
  EXPECT_GT(full.w, 0.3f);
  const TextLayout l = ui.text(text).max_width(0.3f).layout(*painter);
  ASSERT_EQ(l.sections.size(), 2u);
  EXPECT_EQ(l.sections[1].text, "\u2026");
  // rfind starting at 0 can match only at the beginning, so this says that the kept part is a
  // prefix of the text.
  EXPECT_EQ(text.rfind(l.sections[0].text, 0), 0u);
  // What is drawn is what was measured: the kept part and the ellipsis side by side.
  const float kept = ui.text(l.sections[0].text).measure().w;
  const float dots = ui.text("\u2026").measure().w;
  EXPECT_NEAR(kept + dots, cut.w, 1e-5);

  // Narrower than the ellipsis itself: uncut, and no width.
  const TextLayout tiny = ui.text(text).max_width(0.001f).layout(*painter);
  ASSERT_EQ(tiny.sections.size(), 1u);
  EXPECT_EQ(tiny.sections[0].text, text);
  EXPECT_EQ(tiny.rect.w, 0);
  // Wide enough: nothing changes.
  EXPECT_EQ(ui.text(text).max_width(2.0f).measure(), full);
}

TEST_F(TextTest, MultilineWrapsAtOpportunitiesOrAnywhere) {
  Ui ui = make_ui();
  // The height of one line, used below as the unit for telling that the paragraph wrapped.
  const float line = ui.text("x").multiline(true).measure().h;
  const Rect para = ui.text("one two three four five six seven").multiline(true).max_width(0.3f).measure();
  EXPECT_LE(para.w, 0.3f + 1e-6f);
  // More than two line heights means that the seven words took at least three lines.
  EXPECT_GT(para.h, 2 * line);
  const Rect two = ui.text("first\nsecond").multiline(true).measure();
  const Rect one = ui.text("first second").multiline(true).measure();
  EXPECT_GT(two.h, one.h);
  // One long word: the line breaker has no opportunity, the any-character one has.
  const std::string word = "Supercalifragilisticexpialidocious";
  // Without a place to break, the word stays whole and runs past the bound; max_width is no hard
  // limit in this mode.
  EXPECT_GT(ui.text(word).multiline(true).max_width(0.2f).measure().w, 0.2f);
  EXPECT_LE(ui.text(word).multiline(true).max_width(0.2f).break_anywhere(true).measure().w, 0.2f + 1e-6f);
}

TEST_F(TextTest, MissingCharactersFallBackWithSpacesInTheMainFont) {
  TextPainter both = with_fallback();
  Ui ui(both);
  const TextLayout l = ui.text("AB \u4e2d\u6587 C").layout(both);
  // The blanks on both sides of the Chinese characters stay with the main font's sections, so the
  // text splits into three runs and not five.
  ASSERT_EQ(l.sections.size(), 3u);
  EXPECT_EQ(l.sections[0].text, "AB ");
  EXPECT_EQ(l.sections[0].font, 0);
  EXPECT_EQ(l.sections[1].text, "\u4e2d\u6587");
  EXPECT_EQ(l.sections[1].font, 1);
  EXPECT_EQ(l.sections[2].text, " C");
  EXPECT_EQ(l.sections[2].font, 0);
  // The fallback glyphs have width; a cut text is drawn in the main font alone.
  EXPECT_GT(ui.text("\u4e2d\u6587").measure_with(both).w, 0.05f);
  const TextLayout cut =
      ui.text("\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587 and more").max_width(0.15f).layout(both);
  // This holds even for the Chinese characters, which the uncut text above took from the fallback.
  for (const TextSection& s : cut.sections) EXPECT_EQ(s.font, 0);
  // A painter without a fallback keeps everything in one section.
  EXPECT_EQ(ui.text("AB \u4e2d").layout(*painter).sections.size(), 1u);
}

TEST_F(TextTest, DrawReturnsTheMeasureAndBatchesGlyphQuadsInsideIt) {
  Ui ui = make_ui();
  ui.dx(0.25f);
  // Measured after dx, yet the rect leaves the shift out; the vertex checks below add the 0.25
  // back.
  const Rect measured = ui.text("Hi there").pos(-0.5f, 0.1f).measure();
  const std::size_t before = batched().size();
  const Rect drawn = ui.text("Hi there").pos(-0.5f, 0.1f).draw();
  EXPECT_EQ(drawn, measured);
  const auto verts = batched();
  // "Hi there" has eight characters, one of them a blank, so 7 quads of 4 vertices make 28.
  ASSERT_EQ(verts.size() - before, 7u * 4u);  // one quad per visible glyph; the blank has none
  auto dc = quad().draw_call(quad().draw_calls_count() - 1);
  EXPECT_EQ(dc.texture, painter->cache_texture().raw);
  for (std::size_t i = before; i < verts.size(); ++i) {
    // The Ui transform applies to the glyphs (not to the returned rect).
    EXPECT_GE(verts[i].position[0], measured.x + 0.25f - 0.01f);
    EXPECT_LE(verts[i].position[0], measured.x + measured.w + 0.25f + 0.01f);
    EXPECT_GE(verts[i].position[1], measured.y - 0.01f);
    EXPECT_LE(verts[i].position[1], measured.y + measured.h + 0.02f);
  }
  // The Ui's alpha scales the glyph colour's alpha.
  ui.alpha = 0.5f;
  ui.text("Hi").color({1, 0, 0, 1}).draw();
  auto last = quad().draw_call(quad().draw_calls_count() - 1);
  // 0.5 x 255 is 127.5, and the conversion to a byte drops the fraction.
  EXPECT_EQ(last.vertices.back().color[3], 127);
  EXPECT_EQ(last.vertices.back().color[0], 255);
}

TEST_F(TextTest, CacheGrowsWithinOneDraw) {
  // The capture has to exist before the draw, since the cache is enlarged and logged during it.
  tarvo_log::LogCapture logs;
  Ui ui = make_ui();
  std::string many;
  for (char32_t c = U'A'; c <= U'Z'; ++c) many += static_cast<char>(c);
  for (char32_t c = U'a'; c <= U'z'; ++c) many += static_cast<char>(c);
  many += "0123456789";
  // Read before drawing, because the draw replaces the texture this width belongs to.
  const std::uint32_t old_side = painter->cache_texture().raw.width;
  // The string holds 62 different characters and is drawn twice over, so the second half asks for
  // glyphs that the first half already needed.
  ui.text(many + many).size(7).draw();  // 537-pixel text: more glyphs than a 2048² cache holds
  EXPECT_GT(painter->cache_texture().raw.width, old_side);
  EXPECT_TRUE(logs.contains(tarvo_log::Level::Debug, "creating cache texture: 4096x4096"));
  // Counts quads bound to the final texture alone. Any glyph left on the smaller one would be
  // missing from the total, so 2 x 62 = 124 shows that the whole text ended up on the enlarged
  // cache.
  std::size_t quads = 0;
  for (std::size_t i = 0; i < quad().draw_calls_count(); ++i)
    if (quad().draw_call(i).texture == painter->cache_texture().raw)
      quads += quad().draw_call(i).vertices.size() / 4;
  EXPECT_EQ(quads, 2 * many.size());
}

TEST_F(TextTest, PainterSlotsAreBorrowedOnce) {
  Ui ui = make_ui();
  PainterSlot slot;
  EXPECT_EQ(ui.text("abc").measure_using(slot), ui.text("abc").measure());  // empty: the Ui's
  slot.install(support::must(TextPainter::create(uitest::read_font(uitest::kBoldFont), std::nullopt), "p"));
  // The slot's bold font gives other widths than the Ui's painter, which tells which of the two
  // was used.
  EXPECT_NE(ui.text("abc").measure_using(slot).w, ui.text("abc").measure().w);
  // The borrow is kept in a named variable so that it is still held when draw_using asks for the
  // same slot; a temporary would have ended by then and no panic would follow.
  PainterSlot::Borrow held = slot.borrow();
  EXPECT_NE(
      support::testing::panic_message([&] { ui.text("abc").draw_using(slot); }).find("already borrowed"),
      std::string::npos);
  EXPECT_TRUE(bold_painter_slot().empty());
  install_bold_painter(
      support::must(TextPainter::create(uitest::read_font(uitest::kBoldFont), std::nullopt), "p"));
  EXPECT_NE(ui.text("abc").measure_using(bold_painter_slot()).w, ui.text("abc").measure().w);
  // This slot is reached through a free function and not owned by the test, so the painter is
  // taken out again; the check for an empty slot above depends on nobody leaving one behind.
  bold_painter_slot().clear();
  EXPECT_TRUE(hud_painter_slot().empty());
}

TEST_F(TextTest, UnreadableFontsAreErrors) {
  const std::vector<std::uint8_t> junk{1, 2, 3, 4};
  auto p = TextPainter::create(junk, std::nullopt);
  ASSERT_FALSE(p);
  // The error carries a FontError payload, so a caller can tell a bad font from other failures.
  EXPECT_TRUE(p.error().payload<framework::FontError>());
  // A bad fallback fails the whole creation, even though the main font could be read.
  EXPECT_FALSE(TextPainter::create(uitest::read_font(uitest::kMainFont), junk));
}

}  // namespace

namespace {

// The chart describes a text as a plain struct, and UiChartPainter has to turn it into the same
// builder calls a caller would write by hand. The expected box is therefore measured through the
// Ui with equal position, anchor and size.
TEST_F(TextTest, TheChartDrawsItsTextAndCirclesThroughTheUi) {
  Ui ui = make_ui();
  UiChartPainter chart(ui);
  const chart::core::ChartUi::Text line{.text = "Hi there",
                                        .position = {-0.5f, 0.1f},
                                        .anchor = {0.5f, 0.5f},
                                        .size = 0.8f,
                                        .color = {0, 1, 0, 1},
                                        .switches = {false, false, false}};
  const Rect want =
      ui.text("Hi there").pos(-0.5f, 0.1f).anchor(0.5f, 0.5f).size(0.8f).baseline(false).measure();
  // batched() returns everything queued so far, so the count taken before each draw marks where
  // the new vertices start.
  const std::size_t before = batched().size();
  chart.draw_text(line);
  const auto verts = batched();
  // Seven visible glyphs of four vertices each, as with a direct draw of this text.
  ASSERT_EQ(verts.size() - before, 7u * 4u);
  for (std::size_t i = before; i < verts.size(); ++i) {
    EXPECT_GE(verts[i].position[0], want.x - 0.01f);
    EXPECT_LE(verts[i].position[0], want.x + want.w + 0.01f);
    // Pure green must arrive as full green and no red, which would catch swapped colour channels.
    EXPECT_EQ(verts[i].color[1], 255);
    EXPECT_EQ(verts[i].color[0], 0);
  }
  const std::size_t text_end = verts.size();
  chart.fill_circle(0.2f, -0.1f, 0.05f, {1, 0, 0, 1});
  const auto circle = batched();
  ASSERT_GT(circle.size(), text_end);
  for (std::size_t i = text_end; i < circle.size(); ++i) {
    // Offsets from the centre (0.2, -0.1), hence the plus sign for y. The bound leaves 0.0001
    // beyond the radius of 0.05 for rounding.
    const float dx = circle[i].position[0] - 0.2f;
    const float dy = circle[i].position[1] + 0.1f;
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), 0.0501f);
  }
}

}  // namespace
