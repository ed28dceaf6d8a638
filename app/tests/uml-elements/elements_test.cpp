// The drawing elements one by one: text, rectangles, images, buttons and collections as
// they land in the batcher, their kind errors, and what they do with numbers that are not
// finite.

#include <algorithm>
#include <cmath>
#include <limits>

#include "fixture.h"
#include "ui/text.h"

namespace umltest {
namespace {

// The bounds start inside out, at plus and minus infinity, so the first vertex sets all four. The
// initializers read x0, which therefore has to stay the first member. With no vertices the bounds
// stay infinite, so check the count before using them.
struct Extent {
  float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
  float x1 = -x0, y1 = -x0;
  std::size_t vertices = 0;
};

// Takes the box around the vertices of all draw calls together, so it suits pages that draw a
// single shape or text.
Extent extent_of(const std::vector<framework::QuadGl::DrawCallView>& calls) {
  Extent e;
  for (const auto& c : calls) {
    for (const auto& v : c.vertices) {
      e.x0 = std::min(e.x0, v.position[0]);
      e.y0 = std::min(e.y0, v.position[1]);
      e.x1 = std::max(e.x1, v.position[0]);
      e.y1 = std::max(e.y1, v.position[1]);
      ++e.vertices;
    }
  }
  return e;
}

// The texture id tells which painter drew a text. Only the number leaves the function, and the
// borrow of the slot ends on return.
std::uint32_t cache_texture_of(ui::PainterSlot& slot) {
  auto borrow = slot.borrow();
  return borrow.get()->cache_texture().raw.texture;
}

// Long enough to be more than 0.6 wide at size 1, which the width tests rely on.
constexpr const char* kLongText = "The quick brown fox jumps over the lazy dog near the river bank";

TEST_F(ElementsTest, TextIsAnchoredWhereThePageSaysAndReportsItsInk) {
  Uml doc = parse("p(id: a, x: 0.5, y: 0.2, ax: 0.5, ay: 0.5, size: 1) {Centred title}");
  ASSERT_TRUE(frame(doc));
  const Rect a = rect(doc, "a");
  // With ax and ay at 0.5 the point (x, y) is the middle of the text, so half the size is added to
  // the reported corner to get back to it.
  EXPECT_NEAR(a.x + a.w / 2, 0.5f, 1e-4f);
  EXPECT_NEAR(a.y + a.h / 2, 0.2f, 1e-4f);
  EXPECT_GT(a.w, 0.1f);
  const Extent ink = extent_of(calls());
  ASSERT_GT(ink.vertices, 0u);
  // The drawn vertices are held to 0.01 where the reported rectangle is held to 0.0001, since
  // glyph quads need not fill the measured box exactly.
  EXPECT_NEAR((ink.x0 + ink.x1) / 2, 0.5f, 0.01f);
  EXPECT_GE(ink.x0, a.x - 0.01f);
  EXPECT_LE(ink.x1, a.x + a.w + 0.01f);
}

TEST_F(ElementsTest, MaxWidthCutsOneLineOrWrapsSeveral) {
  // In the format string the doubled braces stand for literal ones, so the text ends up between
  // single braces as the page syntax wants it.
  Uml free = parse(fmt::format("p(id: a, size: 1) {{{}}}", kLongText));
  Uml cut = parse(fmt::format("p(id: a, size: 1, mw: 0.3) {{{}}}", kLongText));
  Uml wrapped = parse(fmt::format("p(id: a, size: 1, mw: 0.3, ml: true) {{{}}}", kLongText));
  ASSERT_TRUE(frame(free));
  ASSERT_TRUE(frame(cut));
  ASSERT_TRUE(frame(wrapped));
  const Rect f = rect(free, "a"), c = rect(cut, "a"), w = rect(wrapped, "a");
  // Makes sure the text is over twice the limit of 0.3, as otherwise the cut and wrapped pages
  // might show no difference.
  ASSERT_GT(f.w, 0.6f);
  EXPECT_LE(c.w, 0.3f + 1e-4f);
  EXPECT_GT(c.w, 0.2f);  // cut at the width, not dropped
  EXPECT_NEAR(c.h, f.h, 1e-4f);
  EXPECT_LE(w.w, 0.3f + 1e-4f);
  // Text of more than twice the permitted width takes about three lines, and two lines would stay
  // below 2.5 times the single height.
  EXPECT_GT(w.h, 2.5f * f.h);
}

TEST_F(ElementsTest, TextIdsChooseThePainterAndNameTheRectangle) {
  const std::uint32_t plain = h.ui_host.painter->cache_texture().raw.texture;
  const std::uint32_t bold = cache_texture_of(ui::bold_painter_slot());
  // The texture ids are compared below to tell the painters apart, so the two have to differ for
  // the rows to mean anything.
  ASSERT_NE(plain, bold);
  struct Row {
    const char* page;
    std::uint32_t texture;
  };
  // The game-style font's slot is empty here, so "kvl" falls back to the context's painter.
  for (const Row& row : {Row{"p(id: bold) {Heavy}", bold}, Row{"p(id: kvl) {Game}", plain},
                         Row{"p(id: other) {Plain}", plain}, Row{"p {Plain}", plain}}) {
    SCOPED_TRACE(row.page);
    Uml doc = parse(row.page);
    ASSERT_TRUE(frame(doc));
    auto drawn = calls();
    // The loop below would pass without checking a thing if the text had drawn nothing.
    ASSERT_FALSE(drawn.empty());
    for (const auto& c : drawn) EXPECT_EQ(c.texture.texture, row.texture);
  }
  Uml doc = parse("p(id: bold, x: 0.1) {Heavy}\nlet right = bold.x + bold.w");
  ASSERT_TRUE(frame(doc));
  // The id that picks the bold painter still names the rectangle: right is 0.1 plus the width, so
  // it passes 0.1 only if the text was measured.
  EXPECT_GT(number(doc, "right"), 0.1f);
}

TEST_F(ElementsTest, SmallRadiiArePlainAndLargerOnesRoundInsideTheRectangle) {
  struct Row {
    const char* rad;
    bool rounded;
  };
  for (const Row& row :
       {Row{"0.00001", false}, Row{"0/0", false}, Row{"-1", false}, Row{"0.01", true}, Row{"5", true}}) {
    SCOPED_TRACE(row.rad);
    Uml doc = parse(fmt::format("r(r: [0.1, 0.2, 0.4, 0.1], rad: {}, c: \"#ff0000\")", row.rad));
    ASSERT_TRUE(frame(doc));
    const Extent e = extent_of(calls());
    if (row.rounded) {
      // A plain rectangle is one quad of four vertices, so a higher count is the sign of rounded
      // corners.
      EXPECT_GT(e.vertices, 4u);
    } else {
      EXPECT_EQ(e.vertices, 4u);
    }
    // A radius above half the shorter side is held to it, so the shape stays the rectangle.
    EXPECT_NEAR(e.x0, 0.1f, 1e-4f);
    // For the radius of 5 the shorter side is 0.1, so the radius comes down to 0.05 and the right
    // edge stays at 0.1 + 0.4 = 0.5.
    EXPECT_NEAR(e.x1, 0.5f, 1e-4f);
    EXPECT_NEAR(e.y0, 0.2f, 1e-4f);
    EXPECT_NEAR(e.y1, 0.3f, 1e-4f);
    for (const auto& c : calls())
      for (const auto& v : c.vertices) {
        EXPECT_EQ(v.color[0], 255);
        EXPECT_EQ(v.color[1], 0);
      }
  }
}

TEST_F(ElementsTest, AnImageThatCannotLoadDrawsNothingWarnsOnceAndKeepsItsPlace) {
  Uml doc =
      parse(fmt::format("img(id: pic, url: \"{}/img/missing.png\", r: [0.1, 0.1, 0.5, 0.25])", api.origin()));
  wait_for_jobs(doc);
  for (int i = 0; i < 3; ++i) {
    auto size = frame(doc);
    ASSERT_TRUE(size);
    EXPECT_EQ(rect(doc, "pic"), (Rect{0.1f, 0.1f, 0.5f, 0.25f}));
    // The picture still counts towards the page's size although it draws nothing: 0.1 + 0.5 puts
    // its right edge at 0.6.
    EXPECT_FLOAT_EQ(size->width, 0.6f);
    EXPECT_EQ(extent_of(calls()).vertices, 0u);
    h.advance(0.1f);
  }
  EXPECT_EQ(warnings("failed to load image"), 1u);
  // A failed load is not tried again by later frames, so the service sees one request over all
  // three.
  EXPECT_EQ(api.requests_to("/img/missing.png").size(), 1u);
}

TEST_F(ElementsTest, AServedImageIsReportedBeforeItLoadsAndDrawnWithItsTextureAfter) {
  const std::string url = serve_image("a.png", png_bytes(h.root_dir, 8, 4, {0, 0, 1, 1}));
  Uml doc = parse(fmt::format("img(id: pic, url: \"{}\", r: [0, 0, 0.4, 0.2], t: \"fit\")", url));
  // Drawn without waiting for the load. Only the rectangle is checked at this point, because it
  // holds whether or not the picture has already arrived.
  ASSERT_TRUE(frame(doc));
  EXPECT_EQ(rect(doc, "pic"), (Rect{0, 0, 0.4f, 0.2f}));
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  auto drawn = calls();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].vertices.size(), 4u);
  // Shapes without a picture use the white texture, so another id shows that the loaded picture is
  // bound.
  EXPECT_NE(drawn[0].texture.texture, h.quad().white_texture().texture);
  EXPECT_EQ(warnings("failed to load image"), 0u);
}

TEST_F(ElementsTest, AButtonClicksOnlyWhenTheTouchEndsInside) {
  Uml doc = parse("btn(id: b, r: [0.1, 0.1, 0.2, 0.2], action: \"exit\")");
  ASSERT_TRUE(frame(doc));
  // The first value is the time of the last click, -1 before there is one, and the second is the
  // number of clicks.
  EXPECT_EQ(button(doc, "b"), (ButtonState{-1.0f, 0, false}));

  std::optional<std::string> action;
  // Start inside, end outside: nothing.
  EXPECT_FALSE(support::must(
      touch(doc, tt::PageHarness::touch(framework::TouchPhase::Started, {0.2f, 0.2f}), action), "t"));
  ASSERT_TRUE(frame(doc));
  EXPECT_FLOAT_EQ(number(doc, "b.t"), 1.0f);  // held
  EXPECT_FALSE(support::must(
      touch(doc, tt::PageHarness::touch(framework::TouchPhase::Ended, {0.5f, 0.5f}), action), "t"));
  EXPECT_FALSE(action);
  ASSERT_TRUE(frame(doc));
  // Letting go outside puts the button back into the state it had before the press, with no click
  // counted.
  EXPECT_EQ(button(doc, "b"), (ButtonState{-1.0f, 0, false}));

  // A time other than zero lets the check of b.last tell the click's time from a default.
  h.advance(2.5f);
  EXPECT_TRUE(tap(doc, {0.2f, 0.2f}, action));
  EXPECT_EQ(action, "exit");
  ASSERT_TRUE(frame(doc));
  EXPECT_EQ(button(doc, "b"), (ButtonState{2.5f, 1, false}));
  EXPECT_FLOAT_EQ(number(doc, "b.count"), 1.0f);
  EXPECT_FLOAT_EQ(number(doc, "b.last"), 2.5f);
}

TEST_F(ElementsTest, APressIsLeftForLaterElementsAndAClickWithoutActionEmptiesTheSlot) {
  Uml doc = parse("btn(id: a, r: [0, 0, 1, 1])\nbtn(id: b, r: [0, 0, 1, 1], action: \"join\")");
  ASSERT_TRUE(frame(doc));
  // Starts with old text in the slot, so the test can see that a click on a button without an
  // action clears it.
  std::optional<std::string> action = "left over";
  // Both see the press; the first one takes the click.
  EXPECT_FALSE(support::must(
      touch(doc, tt::PageHarness::touch(framework::TouchPhase::Started, {0.5f, 0.5f}), action), "t"));
  ASSERT_TRUE(frame(doc));
  EXPECT_FLOAT_EQ(number(doc, "a.t"), 1.0f);
  EXPECT_FLOAT_EQ(number(doc, "b.t"), 1.0f);
  EXPECT_TRUE(support::must(
      touch(doc, tt::PageHarness::touch(framework::TouchPhase::Ended, {0.5f, 0.5f}), action), "t"));
  EXPECT_FALSE(action);
  ASSERT_TRUE(frame(doc));
  EXPECT_EQ(button(doc, "a").count, 1u);
  // The end of the touch was consumed by the first button, so the second counts no click and its
  // "join" never reaches the slot.
  EXPECT_EQ(button(doc, "b").count, 0u);
}

TEST_F(ElementsTest, LetsAndTransformsGiveValuesLaterStatementsRead) {
  h.advance(1.5f);
  Uml doc = parse("let w = 2 * t\n#>rot(id: turned, angle: 1)\nr(id: q, r: [w, 0, 0.1, 0.1])\n#>pop");
  ASSERT_TRUE(frame(doc));
  // t is the clock's 1.5, so w is 2 * 1.5 = 3, and the rectangle further down reads that as its x.
  EXPECT_FLOAT_EQ(number(doc, "w"), 3.0f);
  // The rectangle sits under a rotation, yet its variable holds the numbers written on the page
  // and not the turned position.
  EXPECT_FLOAT_EQ(rect(doc, "q").x, 3.0f);
  // A transform has no id and widens nothing.
  EXPECT_FALSE(doc.get_var("turned"));
}

TEST_F(ElementsTest, KindErrorsNameWhatWasExpected) {
  struct Row {
    const char* page;
    const char* error;
  };
  const Row rows[] = {
      {"p(x: [0, 0, 1, 1]) {a}", "expected float"},
      {"p(mw: [0, 0, 1, 1]) {a}", "expected float"},
      {"r(r: 1)", "expected rect"},
      {"r(r: [0, 0, 1, 1], rad: [0, 0, 1, 1])", "expected float"},
      {"img(url: \"https://a.example/x.png\", r: 2)", "expected rect"},
      {"btn(r: 3)", "expected rect"},
      {"col(cid: 1, r: 1)", "expected rect"},
      {"col(cid: 1, r: [0, 0, 1, 1], rh: [0, 0, 1, 1])", "expected float"},
      {"p(x: nothing) {a}", "variable not found: nothing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    // The helper panics when a page does not parse, so each of these pages has to parse, and its
    // error comes out of the render.
    Uml doc = parse(row.page);
    auto size = frame(doc);
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error().message(), row.error);
  }
}

TEST_F(ElementsTest, NumbersThatAreNotFiniteDrawNothingAndReportAsTheyAre) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* page;
    Rect reported;
  };
  // Finite input can overflow too: a shift of 3e38 on a y of 3e38 gives 6e38, beyond the largest
  // float, so the moved rectangle draws nothing while its own numbers are reported unchanged.
  const Row rows[] = {
      {"p(id: a, x: 1/0, y: 0.2) {x}", {inf, 0.2f, 0, 0}},
      {"p(id: a, x: 0.1, y: 0.2, size: 0) {x}", {0.1f, 0.2f, 0, 0}},
      {"p(id: a, x: 0.1, y: 0.2, size: -1) {x}", {0.1f, 0.2f, 0, 0}},
      {"p(id: a, x: 0.1, y: 0.2, size: 1/0) {x}", {0.1f, 0.2f, 0, 0}},
      {"r(id: a, r: [0, 0, 1/0, 0.1])", {0, 0, inf, 0.1f}},
      {"img(id: a, url: \"https://a.example/x.png\", r: [0, -1/0, 0.1, 0.1])", {0, -inf, 0.1f, 0.1f}},
      {"#>tr(dx: 1/0)\nr(id: a, r: [0, 0, 0.1, 0.1])\n#>pop", {0, 0, 0.1f, 0.1f}},
      {"#>tr(dy: 3e38)\nr(id: a, r: [0, 3e38, 0.1, 0.1])\n#>pop", {0, 3e38f, 0.1f, 0.1f}},
      {"#>mat(x00: 1, x11: 1, x21: 1, x02: 0)\nr(id: a, r: [-1, 0, 2, 0.1])\n#>pop", {-1, 0, 2, 0.1f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    Uml doc = parse(row.page);
    // Such numbers are no error: the render succeeds, and the element is merely left out of the
    // batch.
    ASSERT_TRUE(frame(doc));
    EXPECT_EQ(extent_of(calls()).vertices, 0u);
    EXPECT_EQ(rect(doc, "a"), row.reported);
  }
  // Kept out of the table because NaN is not equal to itself, so comparing whole rectangles would
  // fail even for the right result.
  Uml nan_text = parse("p(id: a, x: 0/0) {x}");
  ASSERT_TRUE(frame(nan_text));
  EXPECT_TRUE(std::isnan(rect(nan_text, "a").x));
  EXPECT_EQ(extent_of(calls()).vertices, 0u);
}

TEST_F(ElementsTest, AMaximumWidthThatIsNotPositiveAndFiniteMeansNone) {
  Uml free = parse(fmt::format("p(id: a) {{{}}}", kLongText));
  ASSERT_TRUE(frame(free));
  const float width = rect(free, "a").w;
  for (const char* mw : {"0", "-0.3", "1/0", "0/0"}) {
    SCOPED_TRACE(mw);
    // Wrapping is switched on so that a limit taken at face value would show up as a narrower
    // text.
    Uml doc = parse(fmt::format("p(id: a, mw: {}, ml: true) {{{}}}", mw, kLongText));
    ASSERT_TRUE(frame(doc));
    EXPECT_FLOAT_EQ(rect(doc, "a").w, width);
  }
}

TEST_F(ElementsTest, AButtonWhoseRectangleBreaksStopsTakingTouches) {
  Uml doc = parse("btn(id: b, r: [0, 0, 0.2 / k, 0.2], action: \"exit\")");
  ASSERT_TRUE(frame(doc, {{"k", 1}}));
  std::optional<std::string> action;
  EXPECT_TRUE(tap(doc, {0.1f, 0.1f}, action));
  // The button learns its new rectangle only through a render, so this frame has to come before
  // the tap. With k at 1 the width was 0.2 and the tap at 0.1 hit.
  ASSERT_TRUE(frame(doc, {{"k", 0}}));  // 0.2 / 0 is not finite
  // The first tap left "exit" in the slot, which would hide what the second one does.
  action.reset();
  EXPECT_FALSE(tap(doc, {0.1f, 0.1f}, action));
  EXPECT_FALSE(action);
}

TEST_F(ElementsTest, PageActionsOpenOnlyWebLinks) {
  struct Row {
    const char* text;
    std::size_t kind;  // index in PageAction
  };
  const Row rows[] = {
      {"exit", 1},
      {"join", 2},
      {"open:https://a.example/x", 3},
      {"open:http://a.example", 3},
      {"open:file:///x", 0},
      {"open:javascript:x", 0},
      {"open:tarvo://import?src=https://a.example/c.zip", 0},
      {"open:", 0},
      {"open:https://a b", 0},
      {"open:https:///nohost", 0},
      {"OPEN:https://a.example", 0},
      {"exit ", 0},
      {"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Index 0 stands for no action, 1 for exit, 2 for join and 3 for a link to open. The match is
    // exact: a trailing space or capital letters give 0.
    EXPECT_EQ(page_action(row.text).index(), row.kind);
  }
  EXPECT_EQ(std::get<action::Open>(page_action("open:https://a.example/x")).url, "https://a.example/x");
  // Each refused link is logged once; other texts are not links and pass quietly.
  EXPECT_EQ(warnings("refused page action"), 6u);
}

}  // namespace
}  // namespace umltest
