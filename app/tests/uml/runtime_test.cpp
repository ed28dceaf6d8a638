/*
 * Runs parsed pages through frames, touches, top layers and results, and checks what the fake
 * elements saw and what the canvas holds afterwards. Page bundles document, factory and canvas, so
 * variables, journal and canvas state carry over from one frame to the next within a test. The
 * tests fall into three groups: the life of variables and conditions, the calls that bypass
 * conditions, and the transform stack, which must be unwound when a frame ends, even on an error.
 */
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/uml/uml.h"
#include "fakes.h"

namespace tarvo::uml {
namespace {

using test::FakeCanvas;
using test::RecordingFactory;

// A parsed page with its factory and a canvas to draw on.
struct Page {
  explicit Page(std::string_view text) : doc(Uml::parse(text, factory)) {
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
  }
  // Clears only the render records, so shown() describes the latest frame; touches, tops and
  // canvas changes keep piling up. The one time argument is passed for both clocks.
  support::Result<ContentSize> frame(std::initializer_list<PageVar> vars = {}, float t = 0) {
    factory.journal.renders.clear();
    return doc->render(canvas, t, t, std::span<const PageVar>(vars.begin(), vars.size()));
  }
  std::vector<std::string> shown() const { return factory.journal.rendered_names(); }
  float number(std::string_view name) const { return std::get<float>(*doc->get_var(name)); }

  // Must stay above `doc`: members are initialised in declaration order and `doc` is parsed with
  // this factory. The reverse order on destruction also lets the elements go before the journal
  // they refer to.
  RecordingFactory factory;
  support::Result<Uml> doc;
  FakeCanvas canvas;
};

// A `let` with the name of a global writes its result back for the next frame, so n goes 0, 1, 2,
// 3. Without the global there is no starting value, and the second frame fails just like the
// first.
TEST(UmlRuntime, GlobalsKeepTheirValuesAcrossFrames) {
  Page counter("global n = 0\nlet n = n + 1");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(counter.frame());
  EXPECT_EQ(counter.number("n"), 3.0f);

  Page no_global("let n = n + 1");
  for (int i = 0; i < 2; ++i) {
    auto r = no_global.frame();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "variable not found: n");
  }
}

TEST(UmlRuntime, LaterIdsAreOnlySeenThroughGlobals) {
  Page forward("let a = b.x\nr(id: b, r: [t, 0, 1, 1])");
  for (float t : {1.0f, 2.0f}) {
    auto r = forward.frame({{"t", t}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "variable not found: b");
  }

  // The global gives b a value before it is first drawn, so `a` lags one frame behind: frame 1
  // reads 0 from the global, and frame 2 reads the 1 that frame 1 left in b.
  Page previous("global b = [0, 0, 0, 0]\nlet a = b.x\nr(id: b, r: [t, 0, 1, 1])");
  ASSERT_TRUE(previous.frame({{"t", 1}}));
  EXPECT_EQ(previous.number("a"), 0.0f);
  ASSERT_TRUE(previous.frame({{"t", 2}}));
  EXPECT_EQ(previous.number("a"), 1.0f);
}

TEST(UmlRuntime, EachFrameStartsFromTheGlobalsAndTheCallersVariables) {
  Page page("let a = t\nr(id: box, r: [0, 0, 1, 1])");
  ASSERT_TRUE(page.frame({{"t", 4}, {"version", 7}}));
  EXPECT_EQ(page.number("a"), 4.0f);
  // The caller passed 7, but the document's own value for `version` wins.
  EXPECT_EQ(page.number("version"), 2.0f);
  auto again = page.frame();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "variable not found: t");
  // The second frame stopped at the first statement, before the box was drawn. Finding it here
  // would mean that variables of the first frame had leaked into the second.
  EXPECT_FALSE(page.doc->get_var("box"));
}

TEST(UmlRuntime, ConditionalBranches) {
  // A branch is taken only if its condition is above zero, so -1 and the NaN from 0 / 0 both count
  // as false. After one branch is taken, later ones in the same chain stay hidden even if their
  // condition holds.
  const struct {
    std::string_view page;
    std::vector<std::string> shown;
  } cases[] = {
      {"#>if 0 r(id: a, r: x) #>elif 1 r(id: b, r: x) #>else r(id: c, r: x) #>fi", {"b"}},
      {"#>if 1 r(id: a, r: x) #>elif 1 r(id: b, r: x) #>else r(id: c, r: x) #>fi", {"a"}},
      {"#>if 0 r(id: a, r: x) #>elif 0 r(id: b, r: x) #>else r(id: c, r: x) #>fi", {"c"}},
      {"#>if 0 / 0 r(id: a, r: x) #>else r(id: c, r: x) #>fi", {"c"}},
      {"#>if -1 r(id: a, r: x) #>elif 2 r(id: b, r: x) #>elif 3 r(id: c, r: x) #>fi", {"b"}},
      // A false outer condition hides the inner "#>else" and shows the outer one.
      {"#>if 0 #>if 1 r(id: a, r: x) #>else r(id: b, r: x) #>fi #>else r(id: c, r: x) #>fi r(id: d, r: x)",
       {"c", "d"}},
      {"#>if 1 #>if 0 r(id: a, r: x) #>else r(id: b, r: x) #>fi #>else r(id: c, r: x) #>fi", {"b"}},
      // An extra "#>fi" closes the page itself; branch markers after it are ignored.
      {"r(id: a, r: x) #>fi r(id: b, r: x) #>else r(id: c, r: x) #>elif 1 r(id: d, r: x)", {"a"}},
      {"#>if 1 r(id: a, r: x)", {"a"}},
  };
  for (const auto& c : cases) {
    // Defines the rectangle x as a global so that the rows can write `r: x` and stay short.
    std::string page = "global x = [0, 0, 1, 1]\n" + std::string(c.page);
    Page p(page);
    ASSERT_TRUE(p.frame()) << c.page;
    EXPECT_EQ(p.shown(), c.shown) << c.page;
  }
}

TEST(UmlRuntime, ConditionErrors) {
  for (std::string_view page : {"#>if [0, 0, 1, 1] #>fi", "#>if 0 #>elif [0, 0, 1, 1] #>fi"}) {
    Page p(page);
    auto r = p.frame();
    ASSERT_FALSE(r) << page;
    EXPECT_EQ(r.error().message(), "expected float") << page;
  }
  // Conditions of hidden branches are not evaluated.
  Page hidden("#>if 1 #>elif nope #>fi #>if 0 #>if nope #>fi #>fi");
  // Both uses of `nope` would fail if they were evaluated: one follows a branch already taken, the
  // other lies inside a hidden block.
  EXPECT_TRUE(hidden.frame());
}

TEST(UmlRuntime, ContentSize) {
  // The base page reaches 1 to the right and 0.5 down; the shift by 5 doesn't count, or the width
  // would be 6. A number in $w or $h replaces the measured size, even with a smaller one. A NaN
  // edge is passed over while the other edge of that rectangle still counts. The collection adds
  // nothing because its fake has no rectangle and renders as 0.
  const struct {
    std::string_view extra;
    float width, height;
  } cases[] = {
      {"", 1, 0.5f},
      {"let $h = 2", 1, 2},
      {"let $h = [0, 0, 1, 1]", 1, 1},
      {"let $w = 0.25", 0.25f, 0.5f},
      {"r(r: [0, 0, 0 / 0, 3])", 1, 3},
      {"r(r: [0, 0, -5, -5])", 1, 0.5f},
      {"#>if 0 r(r: [0, 0, 9, 9]) #>fi", 1, 0.5f},
      {"col(cid: 1, r: [0, 0, 9, 9])", 1, 0.5f},
  };
  for (const auto& c : cases) {
    std::string page =
        "r(r: [0, 0, 1, 0.25]) #>tr(dx: 5) r(r: [0.5, 0.25, 0.5, 0.25]) #>pop\n" + std::string(c.extra);
    Page p(page);
    auto size = p.frame();
    ASSERT_TRUE(size) << c.extra;
    EXPECT_EQ(size->width, c.width) << c.extra;
    EXPECT_EQ(size->height, c.height) << c.extra;
  }
}

// Touches don't look at conditions, so elements under "#>if 0" are reached as well. They go in
// source order and stop at the first one that consumes the touch: b1 does, so b2 is not asked.
TEST(UmlRuntime, TouchesReachEveryElementUntilOneConsumesIt) {
  Page p(R"page(
    #>if 0 r(id: hidden, r: [0, 0, 1, 1]) btn(id: b1, r: [0, 0, 1, 1], action: "exit") #>fi
    btn(id: b2, r: [0, 0, 1, 1])
  )page");
  std::optional<std::string> action;
  auto consumed = p.doc->touch(framework::Touch{}, 3.0f, 4.0f, action);
  ASSERT_TRUE(consumed);
  EXPECT_TRUE(*consumed);
  EXPECT_EQ(action, "exit");
  EXPECT_EQ(p.factory.journal.touches, (std::vector<std::string>{"hidden", "b1"}));
  EXPECT_EQ(p.doc->t(), 3.0f);
  EXPECT_EQ(p.doc->rt(), 4.0f);

  Page none("r(id: a, r: [0, 0, 1, 1]) #>tr");
  auto not_consumed = none.doc->touch(framework::Touch{}, 0, 0, action);
  ASSERT_TRUE(not_consumed);
  EXPECT_FALSE(*not_consumed);
}

TEST(UmlRuntime, TopLayerAndResultsReachEveryElement) {
  Page p("#>if 0 r(id: a, r: [0, 0, 1, 1]) #>fi let l = 1 btn(id: b, r: [0, 0, 1, 1])");
  ASSERT_TRUE(p.doc->render_top(p.canvas, 5.0f, 6.0f));
  // Element a is listed although its branch is hidden, so the top layer ignores conditions too.
  // The `let` leaves no entry because it isn't built by the factory.
  EXPECT_EQ(p.factory.journal.tops, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.doc->t(), 5.0f);
  p.doc->on_result(7.0f, 1);
  EXPECT_EQ(p.factory.journal.results,
            (std::vector<std::pair<float, std::uint8_t>>{{7.0f, std::uint8_t{1}}, {7.0f, std::uint8_t{1}}}));
}

// Where the matrix takes a point.
std::pair<float, float> apply(const Mat3& m, float x, float y) {
  // The nine values are stored column by column, so the translation sits in m[6] and m[7].
  return {m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7]};
}

TEST(UmlTransforms, TranslateAndRotate) {
  Page p(R"page(
    #>tr(dx: 2, dy: 3) r(id: moved, r: [0, 0, 1, 1])
    #>rot(angle: 0.7, cx: 3, cy: 4) r(id: turned, r: [0, 0, 1, 1]) #>pop
    #>pop r(id: back, r: [0, 0, 1, 1])
  )page");
  ASSERT_TRUE(p.frame());
  const auto& seen = p.factory.journal.renders;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].matrix, (Mat3{1, 0, 0, 0, 1, 0, 2, 3, 1}));
  // The rotation leaves its centre fixed, here after the translation of the outer push.
  auto [cx, cy] = apply(seen[1].matrix, 3, 4);
  EXPECT_NEAR(cx, 5, 1e-5);
  EXPECT_NEAR(cy, 7, 1e-5);
  auto [ox, oy] = apply(seen[1].matrix, 4, 4);  // one unit right of the centre
  // A point one unit right of the centre ends up at the moved centre plus (cos 0.7, sin 0.7), so a
  // positive angle turns x towards y. Swapped signs would pass the centre check above but fail
  // here.
  EXPECT_NEAR(ox, 5 + std::cos(0.7f), 1e-5);
  EXPECT_NEAR(oy, 7 + std::sin(0.7f), 1e-5);
  EXPECT_EQ(seen[2].matrix, kIdentity);
}

TEST(UmlTransforms, PushesComposeAfterTheCanvasMatrix) {
  Page p("#>tr(dx: 1, dy: 1) r(id: a, r: [0, 0, 1, 1])");
  p.canvas.m = Mat3{2, 0, 0, 0, 2, 0, 10, 0, 1};
  ASSERT_TRUE(p.frame());
  // The page's shift is scaled by the matrix already on the canvas: x is 2 * 1 + 10 = 12 and y is
  // 2 * 1 + 0 = 2. Composing in the other order would give 11 and 1.
  EXPECT_EQ(p.factory.journal.renders[0].matrix, (Mat3{2, 0, 0, 0, 2, 0, 12, 2, 1}));
  EXPECT_EQ(p.canvas.m, (Mat3{2, 0, 0, 0, 2, 0, 10, 0, 1}));
}

TEST(UmlTransforms, MatrixTakesItsNineValuesInColumnOrder) {
  std::string page = "#>mat(";
  // Names the cells x00 to x33 row by row with the values 1 to 16, so each value tells which cell
  // it came from: x10 is 5 and x02 is 3.
  for (int i = 0; i < 16; ++i) page += fmt::format("{}x{}{}: {}", i ? ", " : "", i / 4, i % 4, i + 1);
  page += ") r(id: a, r: [0, 0, 1, 1]) #>pop #>mat r(id: zero, r: [0, 0, 1, 1])";
  Page p(page);
  ASSERT_TRUE(p.frame());
  const auto& seen = p.factory.journal.renders;
  ASSERT_EQ(seen.size(), 2u);
  // x00 x10 x20 | x30 x01 x11 | x21 x31 x02
  EXPECT_EQ(seen[0].matrix, (Mat3{1, 5, 9, 13, 2, 6, 10, 14, 3}));
  EXPECT_EQ(seen[1].matrix, (Mat3{0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // x33 is not one of the nine values used, yet it is still evaluated and must be a number.
  Page bad("#>mat(x33: [0, 0, 1, 1])");
  auto r = bad.frame();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "expected float");
}

TEST(UmlTransforms, AlphaMultipliesAndIsUndoneAtTheEnd) {
  // The opacities multiply: 0.8 * 0.5 = 0.4, then 0.2, and 0.4 again after the pop. An alpha
  // command without `a` counts as 0 and hides what follows. Three pushes are left open on purpose,
  // and the second frame would start too dark if they were kept.
  Page p(R"page(
    #>alpha(a: 0.5) r(id: half, r: [0, 0, 1, 1])
    #>alpha(a: 0.5) r(id: quarter, r: [0, 0, 1, 1]) #>pop
    r(id: half-again, r: [0, 0, 1, 1])
    #>alpha r(id: gone, r: [0, 0, 1, 1])
  )page");
  p.canvas.a = 0.8f;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(p.frame());
    const auto& seen = p.factory.journal.renders;
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(seen[0].alpha, 0.4f);
    EXPECT_FLOAT_EQ(seen[1].alpha, 0.2f);
    EXPECT_FLOAT_EQ(seen[2].alpha, 0.4f);
    EXPECT_EQ(seen[3].alpha, 0.0f);
    // Unpaired pushes neither dim what follows the page nor pile up from frame to frame.
    EXPECT_EQ(p.canvas.a, 0.8f);
    EXPECT_EQ(p.doc->transform_depth(), 0u);
  }
}

TEST(UmlTransforms, FailingElementLeavesMatrixAndOpacityAsTheyWere) {
  // Three pushes are open when the `let` fails, so the error path has to undo them just as a
  // normal end does.
  Page p("#>tr(dx: 1) #>alpha(a: 0.5) #>rot(angle: 1) let x = nope");
  p.canvas.a = 0.9f;
  auto r = p.frame();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "variable not found: nope");
  EXPECT_EQ(p.canvas.m, kIdentity);
  EXPECT_EQ(p.canvas.a, 0.9f);
  EXPECT_EQ(p.doc->transform_depth(), 0u);
  // Shows that the canvas really was changed on the way; otherwise the checks above would also
  // hold for a page that never touched it.
  EXPECT_GT(p.canvas.changes.size(), 2u);
}

TEST(UmlTransforms, PopOnAnEmptyStackChangesNothing) {
  Page p("#>pop #>pop r(id: a, r: [0, 0, 1, 1])");
  ASSERT_TRUE(p.frame());
  // Setting the same values again is allowed, so the test looks at what was written and not at how
  // often.
  for (const auto& c : p.canvas.changes) {
    EXPECT_EQ(c.matrix, kIdentity);
    EXPECT_EQ(c.alpha, 1.0f);
  }
}

}  // namespace
}  // namespace tarvo::uml
