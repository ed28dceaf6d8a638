/*
 * Checks the UI toolkit's geometry, state and input handling from what it records, without looking
 * at pixels. A test on the UiContext fixture makes a Ui with make_ui(), draws or presses
 * something, then reads the GL log or the draw calls queued in quad(), often through positions()
 * and last_indices(). The window is 1600 × 900 and x runs from −1 to 1, so one UI unit is 800
 * pixels and y runs from −0.5625 to 0.5625; the expected clips and tolerances follow from that.
 * Arcs and rolling digits are plain functions of their arguments and are tested from tables
 * without a Ui.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "log/log.h"
#include "ui/frame_input.h"
#include "ui/l10n.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/texture.h"

namespace {

using framework::Color;
using framework::IRect;
using framework::QuadVertex;
using framework::Rect;
using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;
using namespace ui;
using uitest::UiTest;

constexpr float kPi = std::numbers::pi_v<float>;

// Copies the four bytes into a std::array, so that one EXPECT_EQ compares the whole colour and
// prints it on failure.
std::array<std::uint8_t, 4> rgba(const QuadVertex& v) {
  return {v.color[0], v.color[1], v.color[2], v.color[3]};
}

// Adds nothing to UiTest; it only gives these tests a suite name of their own.
class UiContext : public UiTest {};

TEST_F(UiContext, NewClearsOnlyTheStencilAndSpansTheWindow) {
  // Has to come before make_ui(): the log is compared with a list of exactly one glClear, the one
  // made by constructing the Ui.
  gl.clear();
  Ui ui = make_ui();
  // GL_STENCIL_BUFFER_BIT alone: colour and depth are left as they are.
  EXPECT_EQ(gl.log("glClear"), std::vector<std::string>{"glClear(1024)"});
  EXPECT_EQ(ui.viewport, (engine::Viewport{0, 0, 1600, 900}));
  EXPECT_FLOAT_EQ(ui.aspect, 0.5625f);
  EXPECT_FLOAT_EQ(ui.alpha, 1.0f);
  EXPECT_FALSE(ui.scissor_rect);
  EXPECT_FALSE(ui.touches);
  EXPECT_FLOAT_EQ(ui.stroke_options.miter_limit, 4.0f);
  EXPECT_EQ(ui.fill_options.rule, FillRule::EvenOdd);
}

TEST_F(UiContext, PointVectorAndInverseMappings) {
  Ui ui = make_ui();
  // With the scale first and the shift after it, x maps to 2x + 0.5 and y to 2y. The point (1, 1)
  // therefore lands on (2.5, 2), while a vector ignores the shift and becomes (2, 2). A
  // rectangle's corner moves as a point and its size as a vector.
  ui.transform = Mat3::scale(2, 2);
  ui.dx(0.5f);  // after the scale: half a global unit
  EXPECT_EQ(ui.to_global(1, 1), (Vec2{2.5f, 2}));
  EXPECT_EQ(ui.vec_to_global(1, 1), (Vec2{2, 2}));
  const Vec2 back = ui.to_local(2.5f, 2);
  EXPECT_FLOAT_EQ(back.x, 1);
  EXPECT_FLOAT_EQ(back.y, 1);
  EXPECT_EQ(ui.rect_to_global({0, 0, 1, 0.5f}), (Rect{0.5f, 0, 2, 1}));

  // A third row giving w = 0 leaves the point undivided; n = 0 the vector.
  ui.transform = Mat3{{1, 0, 0, 0, 1, 0, 1, 0, 0}};
  // With this matrix w equals x. At x = 0 there is nothing to divide by, so (0, 3) stays; at x = 2
  // the point (2, 4) is divided by 2 and gives (1, 2).
  EXPECT_EQ(ui.to_global(0, 3), (Vec2{0, 3}));
  EXPECT_EQ(ui.to_global(2, 4), (Vec2{1, 2}));
  EXPECT_EQ(ui.vec_to_global(0, 5), (Vec2{0, 5}));
  // No inverse: the point comes back unchanged.
  ui.transform = Mat3::scale(0, 1);
  EXPECT_EQ(ui.to_local(0.3f, 0.4f), (Vec2{0.3f, 0.4f}));
}

TEST_F(UiContext, ShadingsColourEachVertex) {
  const Mat3 id;
  struct Case {
    std::string name;
    Color c;
    std::array<std::uint8_t, 4> bytes;
  };
  // Channels are clamped to 0 … 1, multiplied by 255 and cut, not rounded: 0.999 × 255 = 254.7
  // gives 254 and 0.5 × 255 = 127.5 gives 127. A NaN channel ends up as 0, so no undefined
  // float-to-byte conversion decides the colour.
  for (const Case& c : std::vector<Case>{
           {"clamped above and below, truncated", {1.2f, -0.1f, 0.999f, 0.5f}, {255, 0, 254, 127}},
           {"not a number", {std::nanf(""), 1, 0, 1}, {0, 255, 0, 255}},
       })
    EXPECT_EQ(rgba(Shading(c.c).new_vertex(id, {7, 8}, 1)), c.bytes) << c.name;

  // Red at (0, 0) to blue at (1, 0): half-way at 0.5; at 2 beyond blue, clamped.
  const Shading g(GradientShading::create({1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0}, {1, 0}));
  // Only the distance along the line from start to end counts. That line is horizontal here, so y
  // = 3 changes nothing and x = 0.5 gives the middle colour.
  EXPECT_EQ(rgba(g.new_vertex(id, {0.5f, 3}, 1)), (std::array<std::uint8_t, 4>{127, 0, 127, 255}));
  EXPECT_EQ(rgba(g.new_vertex(id, {2, 0}, 1)), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(rgba(g.new_vertex(id, {0.5f, 0}, 0.5f))[3], 127);

  // A texture over a target: its corners take the UV rectangle's corners; the Ui alpha
  // halves the tint's alpha; (texture, target) is a centre crop with a white tint.
  const framework::Texture2D tex{window::Texture{7, 200, 100, window::TextureFormat::RGBA8}};
  // The picture is 200 × 100 and the target square, so the crop keeps the middle 100 of the 200
  // columns: u starts at 0.25 and spans 0.5, while v keeps its full range.
  const Shading t(tex, Rect{0, 0, 1, 1});
  const auto& ts = std::get<engine::TextureShading>(t.value());
  EXPECT_EQ(ts.uv, (Rect{0.25f, 0, 0.5f, 1}));
  EXPECT_EQ(ts.color, WHITE);
  // The UV comes from the local point and the position from the transformed one. The translation
  // moves the vertex to x = 1, yet u is still that of the target's left edge, 0.25.
  const QuadVertex tl = t.new_vertex(Mat3::translation(1, 0), {0, 0}, 0.5f);
  const QuadVertex br = t.new_vertex(id, {1, 1}, 1);
  EXPECT_FLOAT_EQ(tl.position[0], 1);
  EXPECT_FLOAT_EQ(tl.uv[0], 0.25f);
  EXPECT_FLOAT_EQ(tl.uv[1], 0);
  EXPECT_FLOAT_EQ(br.uv[0], 0.75f);
  EXPECT_FLOAT_EQ(br.uv[1], 1);
  EXPECT_EQ(rgba(tl), (std::array<std::uint8_t, 4>{255, 255, 255, 127}));
  EXPECT_EQ(t.texture(), tex);
  EXPECT_FALSE(g.texture());
}

// The positions of the vertices appended by the last draw call.
std::vector<Vec2> positions(framework::QuadGl& q) {
  std::vector<Vec2> out;
  // At least one draw call must be queued, since the last one is addressed as the count minus one.
  // The whole call is read, including earlier shapes that were batched into it.
  auto dc = q.draw_call(q.draw_calls_count() - 1);
  for (const auto& v : dc.vertices) out.push_back({v.position[0], v.position[1]});
  return out;
}

// The indices number the vertices within that same draw call, so they can be read against the list
// from positions().
std::vector<std::uint16_t> last_indices(framework::QuadGl& q) {
  auto dc = q.draw_call(q.draw_calls_count() - 1);
  return {dc.indices.begin(), dc.indices.end()};
}

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  // The size check is an ASSERT because the loop indexes both lists; it leaves this helper on a
  // mismatch, but the calling test carries on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
  }
}

TEST_F(UiContext, SlantedBarAndRectangleVertices) {
  struct Case {
    std::string name;
    Rect rect;
    float fraction;
    std::vector<Vec2> points;
    std::vector<std::uint16_t> indices;
  };
  // The bar is a parallelogram leaning right: at this size the left side runs from (0, 0.475) up
  // to (0.1, 0) and the right side from (0.9, 0.475) up to (1, 0). Cut at 0.05, half-way along the
  // left slant, only a triangle with its tip at half height, 0.2375, is left. Cut at 0.95 the
  // right slant is met half-way too, which adds a fifth point and a third triangle.
  const std::vector<Case> cases = {
      {"ends on the left slant",
       {0, 0, 1, 0.475f},
       0.05f,
       {{0, 0.475f}, {0.05f, 0.475f}, {0.05f, 0.2375f}},
       {0, 1, 2}},
      {"ends on the right slant",
       {0, 0, 1, 0.475f},
       0.95f,
       {{0, 0.475f}, {0.1f, 0}, {0.95f, 0}, {0.9f, 0.475f}, {0.95f, 0.2375f}},
       {0, 1, 2, 0, 2, 3, 2, 3, 4}},
      {"moved: the corner test ignores the position",
       {0.5f, 0, 1, 0.475f},
       0.95f,
       {{0.5f, 0.475f}, {0.6f, 0}, {1.45f, 0}, {1.4f, 0.475f}, {1.45f, 0.2375f}},
       {0, 1, 2, 0, 2, 3, 2, 3, 4}},
      {"empty: one degenerate triangle",
       {0, 0, 1, 0.475f},
       0,
       {{0, 0.475f}, {0, 0.475f}, {0, 0.475f}},
       {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting afresh for each case keeps the previous bar out of the last draw call; otherwise
    // its points would be compared as well and the indices would not begin at 0.
    start();
    Ui ui = make_ui();
    ui.fill_slanted_bar(c.rect, c.fraction, WHITE);
    expect_points(positions(quad()), c.points);
    EXPECT_EQ(last_indices(quad()), c.indices);
  }
  // A rectangle of negative width is still two (mirrored) triangles.
  start();
  Ui ui = make_ui();
  ui.fill_rect({0, 0, -1, 1}, Color{1, 0, 0, 1});
  // The corners come in the order top left, top right, bottom left, bottom right, and the two
  // triangles share the diagonal between the second and third.
  expect_points(positions(quad()), {{0, 0}, {-1, 0}, {0, 1}, {-1, 1}});
  EXPECT_EQ(last_indices(quad()), (std::vector<std::uint16_t>{0, 1, 2, 1, 2, 3}));
  EXPECT_TRUE(ui.vertices.empty());
}

TEST_F(UiContext, ToleranceFollowsTheScreenScale) {
  Ui ui = make_ui();
  ui.update_tolerance();
  // The tolerance is 0.15 of a pixel expressed in local units, and one unit is 800 pixels here.
  // Under an x scale of 4 a local unit covers 3200 pixels, so curves must be split four times as
  // finely. Fill and stroke options are both kept up to date.
  EXPECT_FLOAT_EQ(ui.fill_options.tolerance, 0.15f / 800);
  ui.transform = Mat3::scale(4, 1);
  ui.update_tolerance();
  EXPECT_FLOAT_EQ(ui.stroke_options.tolerance, 0.15f / 3200);
  ui.stroke_path(arc_path(0, kPi, 0.1f), 0.02f, WHITE);
  EXPECT_FLOAT_EQ(ui.stroke_options.line_width, 0.02f);  // stays set
}

TEST_F(UiContext, ArcPaths) {
  // With radius 0 no curve is added, but the path is still opened and closed, so it remains a
  // valid path to draw.
  const Path dot = arc_path(1, kPi, 0);
  EXPECT_EQ(dot.verbs, (std::vector<PathVerb>{PathVerb::Begin, PathVerb::End}));
  // Angle 0 points straight down from the centre. The sweep is what gets limited: one and a half
  // turns would end above the centre at (0, −0.5), while one full turn comes back to (0, 0.5). Its
  // eight curve pieces lie between Begin and End.
  const Path down = arc_path(0, 3 * kPi, 0.5f);  // beyond a turn: one full turn
  EXPECT_EQ(down.points.front(), (Vec2{-0.0f, 0.5f}));
  EXPECT_EQ(down.verbs.size(), 2u + 8u);
  EXPECT_NEAR(down.points.back().x, 0, 1e-5);
  EXPECT_NEAR(down.points.back().y, 0.5f, 1e-5);
  // A quarter turn from below the centre runs clockwise on screen: towards −x.
  const Path quarter = arc_path(0, kPi / 2, 1);
  EXPECT_NEAR(quarter.points.back().x, -1, 1e-5);
  EXPECT_NEAR(quarter.points.back().y, 0, 1e-5);
}

TEST_F(UiContext, TooLargeShapeIsSkippedWithOneWarningAndTheFrameGoesOn) {
  tarvo_log::LogCapture logs;
  Ui ui = make_ui();
  // A comb of 70,000 points: more vertices than 16-bit indices can number.
  PathBuilder b;
  b.begin({0, 0});
  // The teeth alternate between y = 0.1 and y = 0, so neighbouring segments never lie on one
  // straight line and no point is redundant.
  for (int i = 1; i < 70000; ++i) b.line_to({static_cast<float>(i) * 1e-5f, (i % 2) ? 0.1f : 0.0f});
  b.line_to({0.7f, -0.1f});
  b.line_to({0, -0.1f});
  b.close();
  const Path big = b.build();
  // The counter is shared by all Ui objects and may already have counted something, so the test
  // looks at the difference.
  const std::uint64_t before = Ui::skipped_shapes();
  ui.fill_path(big, WHITE);
  ui.stroke_path(big, 0.001f, WHITE);
  EXPECT_EQ(Ui::skipped_shapes(), before + 2);
  // A shape given up half-way must not leave geometry in the buffers, or it would be drawn
  // together with the next shape. The small rounded rectangle below shows that drawing still works
  // and is not counted as skipped.
  EXPECT_TRUE(ui.vertices.empty());
  EXPECT_TRUE(ui.indices.empty());
  std::size_t warnings = 0;
  for (const auto& r : logs.records())
    if (r.level == tarvo_log::Level::Warn && r.message &&
        r.message->find("shape skipped") != std::string::npos)
      ++warnings;
  EXPECT_EQ(warnings, 1u);
  ui.fill_path(rounded_rect_path({0, 0, 0.5f, 0.3f}, 0.05f), WHITE);
  EXPECT_FALSE(positions(quad()).empty());
  EXPECT_EQ(Ui::skipped_shapes(), before + 2);
}

Touch touch(std::uint64_t id, TouchPhase phase, float x, float y) { return {id, phase, {x, y}, 0}; }

TEST_F(UiContext, ButtonPressSequences) {
  const Rect rect{0, 0, 0.5f, 0.5f};
  struct Case {
    std::string name;
    std::vector<std::vector<Touch>> frames;
    std::vector<bool> clicks;
    std::optional<std::uint64_t> pressed;
  };
  // A click needs the same touch id to start and to end inside the rectangle. In the second-finger
  // case touch 2 moves inside while touch 1 is held, which drops the press, so the later end of
  // touch 1 finds nothing to complete. The left edge belongs to the rectangle's range but the
  // right one, x = 0.5, does not. Each case needs as many clicks as frames.
  const std::vector<Case> cases = {
      {"press, move and release inside",
       {{touch(1, TouchPhase::Started, 0.1f, 0.1f)},
        {touch(1, TouchPhase::Moved, 0.2f, 0.2f)},
        {touch(1, TouchPhase::Ended, 0.2f, 0.2f)}},
       {false, false, true},
       std::nullopt},
      {"released outside: cleared once seen outside",
       {{touch(1, TouchPhase::Started, 0.1f, 0.1f)}, {touch(1, TouchPhase::Moved, 0.9f, 0.1f)}},
       {false, false},
       std::nullopt},
      {"a second finger moving inside cancels",
       {{touch(1, TouchPhase::Started, 0.1f, 0.1f)},
        {touch(1, TouchPhase::Stationary, 0.1f, 0.1f), touch(2, TouchPhase::Moved, 0.3f, 0.3f)},
        {touch(1, TouchPhase::Ended, 0.1f, 0.1f)}},
       {false, false, false},
       std::nullopt},
      {"still held",
       {{touch(1, TouchPhase::Started, 0.1f, 0.1f)}, {touch(1, TouchPhase::Stationary, 0.1f, 0.1f)}},
       {false, false},
       1},
      {"a cancelled touch releases",
       {{touch(1, TouchPhase::Started, 0.1f, 0.1f)}, {touch(1, TouchPhase::Cancelled, 0.1f, 0.1f)}},
       {false, false},
       std::nullopt},
      {"the right edge is outside", {{touch(1, TouchPhase::Started, 0.5f, 0.1f)}}, {false}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The id of the held touch lives with the caller and outlasts the frames, because a new Ui is
    // made for every frame and could not remember it.
    std::optional<std::uint64_t> pressed;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      Ui ui = make_ui();
      ui.touches = c.frames[f];
      EXPECT_EQ(ui.button(rect, pressed), c.clicks[f]) << "frame " << f;
    }
    EXPECT_EQ(pressed, c.pressed);
  }
}

TEST_F(UiContext, ButtonsConsumeWhatTheyUse) {
  Ui ui = make_ui();
  ui.touches =
      std::vector<Touch>{touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(2, TouchPhase::Ended, 0.1f, 0.1f)};
  // Each button has its own press state. Touch 1 starts the press of the first button, then the
  // end of touch 2, which is not the held one, drops it again without a click.
  std::optional<std::uint64_t> first, second;
  EXPECT_FALSE(ui.button({0, 0, 0.5f, 0.5f}, first));
  // The start was taken; the foreign release stays for later buttons and clears the press.
  ASSERT_EQ(ui.touches->size(), 1u);
  EXPECT_EQ(ui.touches->front().id, 2u);
  EXPECT_FALSE(first);
  // This button has no press to finish, so the release neither clicks nor is used up.
  EXPECT_FALSE(ui.button({0, 0, 0.5f, 0.5f}, second));
  EXPECT_EQ(ui.touches->size(), 1u);

  // A mirrored rect (negative width) holds no touch.
  Ui mirrored = make_ui();
  // x = −0.1 lies between the mirrored rectangle's edges, −0.5 and 0, but the hit test expects a
  // positive width and does not swap the edges.
  mirrored.touches = std::vector<Touch>{touch(1, TouchPhase::Started, -0.1f, 0.1f)};
  std::optional<std::uint64_t> p;
  mirrored.button({0, 0, -0.5f, 0.5f}, p);
  EXPECT_FALSE(p);
}

TEST_F(UiContext, ButtonTakesTheFramesTouchesOnFirstUse) {
  collect_frame_input();
  // The press is sent between the two collections, so it belongs to the second frame. Pixel (400,
  // 225) is (−0.5, −0.28125) in UI units, inside the top left quarter. The Ui's touches are not
  // set here: button() has to fetch them itself, and the mouse button arrives as a touch with a
  // fixed id.
  stage->mouse_button_down_event(*ctx, framework::MouseButton::Left, 400, 225);
  collect_frame_input();
  Ui ui = make_ui();
  std::optional<std::uint64_t> pressed;
  ui.button({-1, -0.5625f, 1, 0.5625f}, pressed);
  EXPECT_EQ(pressed, engine::kLeftButtonTouch);
}

TEST_F(UiContext, ScissorClips) {
  Ui ui = make_ui();
  struct Case {
    std::string name;
    Rect rect;
    IRect clip;
  };
  // Pixels are (x + 1) × 800 and (y + 0.5625) × 800, with fractions dropped. A left edge at 12.9
  // becomes 12. A rectangle starting half a pixel left of the window ends at 799.5; cut off at 0,
  // it keeps a width of 799, not 800.
  for (const Case& c : std::vector<Case>{
           {"top-left quarter", {-1, -0.5625f, 1, 0.5625f}, {0, 0, 800, 450}},
           {"fractions truncate", {-1 + 12.9f / 800, -0.5625f, 0.5f, 0.5f}, {12, 0, 400, 400}},
           {"left of the window", {-1 - 0.5f / 800, -0.5625f, 1, 1}, {0, 0, 799, 800}},
       })
    EXPECT_EQ(ui.clip_for(c.rect), c.clip) << c.name;

  // Records the clip in the order it changes: in the outer scissor, in a nested one, back in the
  // outer, in a disjoint one, and after everything has closed.
  std::vector<std::optional<IRect>> seen;
  ui.scissor({-1, -0.5625f, 1, 0.5625f}, [&](Ui& u) {
    seen.push_back(quad().get_scissor());
    u.scissor({-0.5f, -0.28125f, 2, 2}, [&](Ui&) { seen.push_back(quad().get_scissor()); });
    seen.push_back(quad().get_scissor());
    u.scissor({0.5f, 0.2f, 0.1f, 0.1f}, [&](Ui& inner) { seen.push_back(inner.scissor_rect); });
  });
  seen.push_back(quad().get_scissor());
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], (IRect{0, 0, 800, 450}));
  EXPECT_EQ(seen[1], (IRect{400, 225, 400, 225}));  // cut to the overlap
  EXPECT_EQ(seen[2], (IRect{0, 0, 800, 450}));      // the outer one again
  // The rectangle is present but has no width, which hides everything. An absent one would mean
  // the opposite, no clipping at all, so an empty overlap must not be turned into nullopt.
  EXPECT_LE(seen[3]->w, 0);                         // disjoint: nothing is left
  EXPECT_FALSE(seen[4]);
  EXPECT_FALSE(ui.scissor_rect);
}

TEST_F(UiContext, ScissorInARenderTargetCountsRowsFromItsTop) {
  // A 400 × 200 target on the 1600 × 900 window: its own height, not the window's, places
  // the clip's rows.
  const framework::RenderTarget rt = framework::render_target(400, 200);
  framework::Camera2D cam;
  cam.render_target = rt;
  framework::set_camera(cam);
  Ui ui = make_ui();
  // The target is 400 pixels wide, so one unit is 200 pixels and y starts at −0.5: the point (0,
  // 0) lands on (200, 100).
  EXPECT_EQ(ui.clip_for({-1, -0.5f, 1, 0.5f}), (IRect{0, 0, 200, 100}));
  EXPECT_EQ(ui.clip_for({0, 0, 1, 0.5f}), (IRect{200, 100, 200, 100}));
  // The camera is global, so leaving it on the target would carry it beyond this test.
  framework::set_default_camera();
}

TEST(UiSpinner, ArcOverTime) {
  struct Case {
    std::string name;
    float t;
    std::optional<float> progress;
    float start, turns;
  };
  // The start turns steadily at 4.1 radians per unit of t. On top of that the sweep grows from
  // 0.13 to 0.87 of a turn until t = 0.9; afterwards the start runs ahead while the sweep shrinks
  // by as much. At 1.35 the start has gained 0.375 of a turn and the sweep is 0.87 − 0.375 =
  // 0.495. With progress given, the sweep is simply that share of a turn.
  for (const Case& c : std::vector<Case>{
           {"at rest: straight below, 0.13 of a turn", 0, std::nullopt, 0, 0.13f},
           {"just past half a cycle", 0.9f, std::nullopt, 4.1f * 0.9f + 0.00001f * 2 * kPi, 0.5f + 0.37f},
           {"a quarter into the second half", 1.35f, std::nullopt, 4.1f * 1.35f + 0.375f * 2 * kPi, 0.495f},
           {"with progress", 2, 0.5f, 8.2f, 0.5f},
       }) {
    const SpinnerArc a = spinner_arc(c.t, c.progress, nullptr);
    EXPECT_NEAR(a.start, c.start, 0.01f) << c.name;
    EXPECT_NEAR(a.sweep / (2 * kPi), c.turns, 0.002f) << c.name;
  }
  // Given a place to keep it, the sweep approaches its target step by step, closing a sixth of the
  // remaining gap per call: 1/6 of a turn after the first call, 11/36 after the second. The value
  // is stored in radians and must be kept between calls; a null pointer turns the smoothing off.
  float smooth = 0;
  for (int n = 1; n <= 4; ++n) {
    const SpinnerArc a = spinner_arc(0, 1.0f, &smooth);
    EXPECT_NEAR(a.sweep, 2 * kPi * (1 - std::pow(5.0f / 6, n)), 1e-4f);
    EXPECT_EQ(smooth, a.sweep);
  }
}

TEST_F(UiContext, SpinnerLeavesTheTransformAndStrokesAroundItsCentre) {
  Ui ui = make_ui();
  ui.transform = Mat3::scale(2, 2);
  ui.loading(0.25f, -0.1f, 0, WHITE);
  EXPECT_EQ(ui.transform, Mat3::scale(2, 2));
  EXPECT_FLOAT_EQ(ui.stroke_options.line_width, 0.012f);
  for (Vec2 p : positions(quad())) {
    // Shifted after the scale: the arc's centre is (0.25, −0.1) globally, radius 0.1.
    const float d = std::hypot(p.x - 0.25f, p.y + 0.1f);
    // The scale of 2 doubles the stroke's half width from 0.006 to 0.012, so every vertex has to
    // lie within that distance of the circle, plus a little for rounding.
    EXPECT_GT(d, 0.1f - 0.012f - 1e-4f);
    EXPECT_LT(d, 0.1f + 0.012f + 1e-4f);
  }
}

TEST(UiDigits, ColumnsRollIntoPlace) {
  struct Case {
    std::string name;
    std::size_t index;
    std::uint32_t digit;
    float p;
    std::uint32_t shown;
    float fraction;
  };
  // A column starts 7 digits ahead of its own, modulo 10: 5 + 7 = 12 shows 2. Columns with a
  // higher index settle later, so at about half-way the first one stands still while index 6 is
  // still between two digits.
  for (const Case& c : std::vector<Case>{
           {"at the start 3 + 7 wraps to 0", 0, 3, 0, 0, 0},
           {"at the start 5 shows 2", 3, 5, 0, 2, 0},
           {"at the end its own digit", 6, 9, 1, 9, 0},
           {"the leftmost settles first", 0, 4, 0.53f, 4, 0},
           {"on the way", 6, 0, 0.5f, 0, 0.875f},
       }) {
    const RollingDigit d = rolling_digit(c.index, c.digit, c.p);
    EXPECT_EQ(d.shown, c.shown) << c.name;
    EXPECT_NEAR(d.fraction, c.fraction, 1e-5f) << c.name;
  }
}

TEST_F(UiContext, RollingRowAdvancesAndTheLabelIsClippedToTheFilledBar) {
  Ui ui = make_ui();
  const std::vector<std::uint32_t> digits{1, 2, 3};
  float x = -0.5f;
  // x is passed by reference and moved past the row: three columns of 0.05 each take it from −0.5
  // to −0.35, where the caller can go on drawing.
  draw_rolling_digits(ui, digits, 1, 0.1f, x, 0.05f, 0, 1, *painter);
  EXPECT_FLOAT_EQ(x, -0.35f);

  // The label has to open a new draw call, because its clip differs from the unclipped drawing
  // before it. That makes the last call the clipped copy, and the bar's 0.5 × 0.125 units become
  // 400 × 100 pixels.
  const std::size_t calls = quad().draw_calls_count();
  draw_clipped_label(ui, "75%", {-0.25f, -0.22f}, {-0.5f, -0.28125f, 0.5f, 0.125f}, *painter);
  ASSERT_GT(quad().draw_calls_count(), calls);
  auto dc = quad().draw_call(quad().draw_calls_count() - 1);
  EXPECT_EQ(dc.clip, (IRect{400, 225, 400, 100}));
  EXPECT_EQ(dc.vertices.front().color[0], 0);  // the dark copy
  EXPECT_FALSE(quad().get_scissor());
}

TEST_F(UiContext, ShadowQuadUniformsAndTheDefaultMaterialAfter) {
  Ui ui = make_ui();
  ui.alpha = 0.5f;
  ui.shadow({-0.1f, 0, 0.2f, 0.1f}, {0.005f, 0.02f, 0.7f});
  auto dc = quad().draw_call(quad().draw_calls_count() - 1);
  ASSERT_EQ(dc.vertices.size(), 4u);
  // The quad is larger than the rectangle so that the soft edge has room: 0.2 + 2 × 0.015 = 0.23
  // wide, with its top at −0.015.
  EXPECT_NEAR(dc.vertices[1].position[0] - dc.vertices[0].position[0], 0.23f, 1e-6);
  EXPECT_NEAR(dc.vertices[0].position[1], -0.015f, 1e-6);
  const auto material = shadow_material();
  ASSERT_TRUE(material);
  EXPECT_EQ(dc.pipeline, material->pipeline);
  // The material must be put back after the shadow, otherwise the shapes that follow would be
  // drawn with the shadow's shader.
  EXPECT_FALSE(quad().get_pipeline());
  EXPECT_EQ(shadow_material()->pipeline, material->pipeline);  // built once
}

TEST_F(UiContext, AMaterialThatFailsToBuildIsLoggedOnceAndLeftOut) {
  tarvo_log::LogCapture logs;
  // Refuses only shader sources that declare this uniform, so the shadow fails to build while the
  // other materials compile as usual.
  gl.compiles = [](auto, std::string_view source) {
    return source.find("uniform float elevation") == std::string_view::npos;
  };
  gl.compile_log = "no";
  Ui ui = make_ui();
  const std::size_t calls = quad().draw_calls_count();
  // The second call shows that the failure is remembered: nothing is built or logged again, and
  // neither call leaves a quad behind.
  ui.shadow({0, 0, 0.1f, 0.1f}, {});
  ui.shadow({0, 0, 0.1f, 0.1f}, {});
  EXPECT_EQ(quad().draw_calls_count(), calls);
  EXPECT_FALSE(quad().get_pipeline());
  std::size_t errors = 0;
  for (const auto& r : logs.records())
    if (r.message && r.message->find("could not be built") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1u);
  EXPECT_TRUE(logs.contains(tarvo_log::Level::Error, "shadow material could not be built"));
  // The other effects still build, and leave the default material on.
  const framework::Texture2D tex{window::Texture{7, 4, 4, window::TextureFormat::RGBA8}};
  ui.texture_sector(0, 0, 0, 1, {0, 0, 0.5f, 0.5f}, tex);
  EXPECT_TRUE(sector_material());
  EXPECT_FALSE(quad().get_pipeline());
}

TEST_F(UiContext, AvatarWithoutPictureShowsSpinnerOutlineAndShadow) {
  Ui ui = make_ui();
  const Rect r = ui.avatar(0.2f, 0.1f, 0.05f, 0, AvatarSource{});
  EXPECT_EQ(r, (Rect{0.15f, 0.05f, 0.1f, 0.1f}));
  EXPECT_FLOAT_EQ(ui.stroke_options.line_width, 0.004f);
  // The shadow is recognised among all the queued draw calls by its pipeline, as its place in the
  // order is not fixed here.
  std::size_t shadow = 0;
  for (std::size_t i = 0; i < quad().draw_calls_count(); ++i)
    if (quad().draw_call(i).pipeline == shadow_material()->pipeline) ++shadow;
  EXPECT_EQ(shadow, 1u);
}

TEST_F(UiContext, FramedAvatarCropsItsPictureToASquareInsideTheFrame) {
  Ui ui = make_ui();
  const framework::Texture2D tall{window::Texture{9, 100, 200, window::TextureFormat::RGBA8}};
  ui.avatar(0, 0, 0.1f, 0, AvatarSource{AvatarSource::Kind::Framed, tall});
  // The picture's fill: the circle's rightmost vertex (0.1, 0) maps through the inner
  // target (−0.075 … 0.075) and the centre crop (0, 0.25, 1, 0.5).
  bool found = false;
  for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
    auto dc = quad().draw_call(i);
    // Only the draw calls that sample the picture matter; the frame and the other parts use
    // something else.
    if (dc.texture != tall.raw) continue;
    found = true;
    for (const auto& v : dc.vertices)
      if (std::abs(v.position[0] - 0.1f) < 1e-6f && std::abs(v.position[1]) < 1e-6f) {
        // The target is smaller than the circle, so a vertex outside it gets a coordinate beyond
        // the crop: u = 0.175 / 0.15, about 1.17. The vertex lies at mid height, so v is the
        // middle of the crop, 0.5.
        EXPECT_NEAR(v.uv[0], (0.1f + 0.075f) / 0.15f, 1e-5);
        EXPECT_NEAR(v.uv[1], 0.25f + 0.5f * 0.5f, 1e-5);
      }
  }
  EXPECT_TRUE(found);
}

TEST_F(UiContext, PlotPainterDrawsThroughTheUi) {
  Ui ui = make_ui();
  UiPlotPainter p(ui);
  p.fill_rect({0, 0, 0.1f, 0.1f}, Color{1, 0, 0, 1});
  EXPECT_EQ(positions(quad()).size(), 4u);
  const std::vector<Vec2> line{{0, 0}, {0.5f, 0}, {0.5f, 0.5f}};
  p.stroke_path(line, 0.01f, Color{0, 1, 0, 1});
  const auto pts = positions(quad());
  ASSERT_FALSE(pts.empty());
  // Half the line width, 0.005, may stick out on either side of x = 0 and x = 0.5; the bounds
  // allow 0.001 more.
  for (Vec2 q : pts) {
    EXPECT_GE(q.x, -0.006f);
    EXPECT_LE(q.x, 0.506f);
  }
  EXPECT_FLOAT_EQ(ui.stroke_options.line_width, 0.01f);
}

TEST(UiCatalog, EnglishTexts) {
  EXPECT_EQ(std::string(ui::module_l10n().format("audio-backend-init-failed").str()),
            "Failed to initialize audio backend, running in silent mode.");
}

}  // namespace
