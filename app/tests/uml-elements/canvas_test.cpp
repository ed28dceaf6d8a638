// The page's transforms reaching the real UI context through UiCanvas: moved and dimmed
// vertices, a turned touch area, and the context as it was after the render.

#include <cmath>

#include "fixture.h"

namespace umltest {
namespace {

std::vector<framework::QuadVertex> vertices_of(const std::vector<framework::QuadGl::DrawCallView>& calls) {
  std::vector<framework::QuadVertex> out;
  for (const auto& c : calls) out.insert(out.end(), c.vertices.begin(), c.vertices.end());
  return out;
}

TEST_F(ElementsTest, ATranslationMovesEveryVertexOfARectangle) {
  Uml plain = parse("r(r: [0.1, 0.2, 0.3, 0.1])");
  Uml moved = parse("#>tr(dx: 0.25, dy: -0.5)\nr(r: [0.1, 0.2, 0.3, 0.1])\n#>pop");
  ASSERT_TRUE(frame(plain));
  const auto before = vertices_of(calls());
  ASSERT_TRUE(frame(moved));
  const auto after = vertices_of(calls());
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(after[i].position[0], before[i].position[0] + 0.25f, 1e-5f);
    EXPECT_NEAR(after[i].position[1], before[i].position[1] - 0.5f, 1e-5f);
  }
}

TEST_F(ElementsTest, HalfOpacityHalvesTheVertexAlpha) {
  Uml doc = parse(
      "#>alpha(a: 0.5)\nr(r: [0, 0, 0.1, 0.1], c: \"#ffffff\")\n#>pop\nr(r: [0, 0, 0.1, 0.1], c: "
      "\"#ffffff\")");
  ASSERT_TRUE(frame(doc));
  const auto v = vertices_of(calls());
  ASSERT_EQ(v.size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(v[i].color[3], 128, 1) << i;
  for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(v[i].color[3], 255) << i;
}

TEST_F(ElementsTest, ARotationTurnsTheButtonsTouchArea) {
  // A thin bar along x turned by a quarter turn about its left end stands along y.
  Uml doc = parse(
      "#>rot(angle: 1.5707964, cx: 0.1, cy: 0.1)\n"
      "btn(id: b, r: [0.1, 0.08, 0.4, 0.04], action: \"exit\")\n#>pop");
  ASSERT_TRUE(frame(doc));
  std::optional<std::string> action;
  EXPECT_FALSE(tap(doc, {0.4f, 0.1f}, action));  // inside the unturned bar only
  EXPECT_FALSE(action);
  EXPECT_TRUE(tap(doc, {0.1f, 0.4f}, action));  // inside the turned one
  EXPECT_EQ(action, "exit");
}

TEST_F(ElementsTest, TheContextsTransformAndAlphaAreBackAfterTheRender) {
  for (const char* page :
       {"#>tr(dx: 0.3)\n#>alpha(a: 0.2)\nr(r: [0, 0, 1, 1])",
        "#>rot(angle: 2)\n#>alpha(a: 0.5)\nr(r: [0, 0, 1, 1])\n#>pop\n#>pop", "#>tr(dx: 0.3)\nr(r: 1)"}) {
    SCOPED_TRACE(page);
    Uml doc = parse(page);
    ui::Ui ui = h.ui();
    ui.transform = ui::Mat3::translation(0.1f, 0.2f) * ui::Mat3::scale(2, 2);
    ui.alpha = 0.75f;
    const ui::Mat3 before = ui.transform;
    UiCanvas canvas(ui);
    (void)doc.render(canvas, 0, 0, {});
    EXPECT_EQ(ui.transform, before);
    EXPECT_FLOAT_EQ(ui.alpha, 0.75f);
  }
}

TEST_F(ElementsTest, ThePageMatrixIsTheContextsTransformReadByColumns) {
  ui::Ui ui = h.ui();
  ui.transform = ui::Mat3{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  UiCanvas canvas(ui);
  EXPECT_EQ(canvas.matrix(), (Mat3{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  // A page translation lands in the context's third column.
  canvas.set_matrix({1, 0, 0, 0, 1, 0, 0.5f, -0.25f, 1});
  EXPECT_EQ(ui.transform, ui::Mat3::translation(0.5f, -0.25f));
  EXPECT_EQ(canvas.ui(), &ui);
}

}  // namespace
}  // namespace umltest
