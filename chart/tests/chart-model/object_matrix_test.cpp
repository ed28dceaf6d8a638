/*
 * Checks the matrix that places a note on its line, first for one inclined click and then for a
 * table of animated and control values. Each case builds a fresh note and control object, sets
 * only the animations it names and calls object_matrix directly. Every animation is a fixed value,
 * so nothing has to be stepped to a time first. Entries 6 and 7 of the result are the x and y
 * translation.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "chart/core/note.h"

#include "fixtures.h"

using namespace chart::core;
using namespace chart_fixtures;

namespace {

constexpr float A = 16.0f / 9.0f;

}  // namespace

// A 30 degree incline with the pos control at 1: a click at distance 0.5 on a 16:9 area
// with no y translation has the x translation factor 1 - 0.5 x 0.8888889 x 1.25, exactly
// the 32-bit result 0.4444444 (its translation x is 1, so the factor is m6).
TEST(ObjectMatrix, InclinedClick) {
  // click() sets the height to the time, 1.0 here, yet m7 below is 0.5: y comes from the distance
  // passed in.
  Note n = click(1.0);
  n.object.translation_x = AnimFloat::fixed(1.0f);
  CtrlObject ctrl;
  ctrl.pos = AnimFloat::fixed(1.0f);
  const float incline = std::sin(30.0f * DEG_TO_RAD);
  const Matrix m = n.object_matrix(ctrl, 0.5f, incline, A, false);
  EXPECT_EQ(m.m[6], 0.444444418f);
  EXPECT_EQ(fmt::format("{:.7}", m.m[6]), "0.4444444");
  EXPECT_EQ(m.m[7], 0.5f);
  EXPECT_EQ(m, (Matrix{{1, 0, 0, -0.0f, 1, 0, 0.444444418f, 0.5f, 1}}));
}

TEST(ObjectMatrix, Table) {
  struct Case {
    const char* name;
    NoteKind kind;
    float tx, ty, sx, sy, rot;  // NaN: no animation
    float ctrl_pos, ctrl_size;  // NaN: no control
    float distance, incline;
    bool uniform;
    std::array<float, 9> want;
  };
  const float none = std::nanf("");
  const float c30 = std::cos(30.0f * DEG_TO_RAD), s30 = std::sin(30.0f * DEG_TO_RAD);
  // Pos 3 turns the drag's x of 0.5 into 1.5, while the hold keeps 0.5. Size 0.5 halves the x
  // scale of 2 to 1 in both flick cases, but y becomes 3 x 0.5 = 1.5 only when uniform is set and
  // stays 1 otherwise.
  const Case cases[] = {
      {"nothing animated",
       NoteKind::click(),
       none,
       none,
       none,
       none,
       none,
       none,
       none,
       0.25f,
       0,
       false,
       {1, 0, 0, -0.0f, 1, 0, 0, 0.25f, 1}},
      {"y translation over the aspect ratio, added to the distance",
       NoteKind::click(),
       none,
       0.5f,
       none,
       none,
       none,
       none,
       none,
       0.25f,
       0,
       false,
       {1, 0, 0, -0.0f, 1, 0, 0, 0.25f + 0.5f / A, 1}},
      {"a hold keeps its x whatever the incline and pos",
       NoteKind::hold(2, 2),
       0.5f,
       none,
       none,
       none,
       none,
       3.0f,
       none,
       0.5f,
       0.5f,
       false,
       {1, 0, 0, -0.0f, 1, 0, 0.5f, 0.5f, 1}},
      {"pos control scales x",
       NoteKind::drag(),
       0.5f,
       none,
       none,
       none,
       none,
       3.0f,
       none,
       0.5f,
       0,
       false,
       {1, 0, 0, -0.0f, 1, 0, 1.5f, 0.5f, 1}},
      {"scale y and size apply only with uniform scale",
       NoteKind::flick(),
       none,
       none,
       2.0f,
       3.0f,
       none,
       none,
       0.5f,
       0,
       0,
       false,
       {1.0f, 0, 0, -0.0f, 1, 0, 0, 0, 1}},
      {"uniform scale",
       NoteKind::flick(),
       none,
       none,
       2.0f,
       3.0f,
       none,
       none,
       0.5f,
       0,
       0,
       true,
       {1.0f, 0, 0, -0.0f, 1.5f, 0, 0, 0, 1}},
      {"rotation after scale",
       NoteKind::click(),
       none,
       none,
       2.0f,
       none,
       30.0f,
       none,
       none,
       0,
       0,
       false,
       {2 * c30, s30, 0, -2 * s30, c30, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Note n = note(c.kind, 1.0);
    auto set = [](AnimFloat& a, float v) {
      // NaN leaves the default in place; fixed(NaN) would make an animation whose value is NaN.
      if (!std::isnan(v)) a = AnimFloat::fixed(v);
    };
    set(n.object.translation_x, c.tx);
    set(n.object.translation_y, c.ty);
    set(n.object.scale_x, c.sx);
    set(n.object.scale_y, c.sy);
    set(n.object.rotation, c.rot);
    CtrlObject ctrl;
    set(ctrl.pos, c.ctrl_pos);
    set(ctrl.size, c.ctrl_size);
    const Matrix m = n.object_matrix(ctrl, c.distance, c.incline, A, c.uniform);
    // Allows 4 units in the last place and takes -0 as equal to +0.
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.m[i], c.want[i]) << "m" << i;
  }
}
