#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/testing/draw_harness.h"
#include "chart-model/fixtures.h"
#include "chart/core/bpm.h"
#include "chart/core/render.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"

namespace {

using namespace chart_fixtures;
using chart::core::BadNote;
using chart::core::NoteBuffer;
using chart::core::NoteRenderConfig;
using chart::core::Resource;
using framework::QuadVertex;

// One quad of the note buffer as the tests look at it.
struct Quad {
  std::int8_t layer;
  std::uint32_t texture;
  std::array<QuadVertex, 4> v;
};

std::vector<Quad> quads(const NoteBuffer& buffer) {
  std::vector<Quad> out;
  buffer.for_each([&](const NoteBuffer::Key& key, const chart::core::QuadBatch& b) {
    for (std::size_t i = 0; i + 3 < b.vertices.size(); i += 4)
      out.push_back(
          {key.first, key.second, {b.vertices[i], b.vertices[i + 1], b.vertices[i + 2], b.vertices[i + 3]}});
  });
  return out;
}

class NoteRender : public testing::Test {
 protected:
  // Draws `n` at time `t` with the line at height 0 and returns the quads it made.
  std::vector<Quad> draw(Note n, double t, bool draw_below = false) {
    res.time = t;
    n.object.set_time(t);
    res.note_buffer.clear();
    NoteRenderConfig cfg{settings, ctrl};
    cfg.draw_below = draw_below;
    n.render(res, cfg, bpm);
    return quads(res.note_buffer);
  }
  // Alpha byte of the first quad, or -1 when nothing was drawn.
  int alpha(Note n, double t, bool draw_below = false) {
    auto q = draw(std::move(n), t, draw_below);
    return q.empty() ? -1 : q[0].v[0].color[3];
  }

  Resource res = chart::testing::test_resource();
  chart::core::ChartSettings settings;
  CtrlObject ctrl;
  chart::core::BpmList bpm{{{0.0, 120.0}}};
  const float w = 1.0f * 0.13175017f;  // note width at note scale 1
};

TEST_F(NoteRender, AClickIsOneQuadInItsLayerAtItsDistance) {
  // Height 1 on a 16:9 area: distance 1 / (16 / 9) = 0.5625 above the line.
  auto q = draw(click(1.0), 0.5);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].layer, 2);
  EXPECT_EQ(q[0].texture, 101u);
  const float h = 64 * w / 256;  // the click image keeps its proportions
  const float d = 0.5625f;
  // Vertices: top left, top right, bottom right, bottom left, texture rows top first.
  const std::array<std::array<float, 4>, 4> expect{
      {{-w, d + h, 0, 0}, {w, d + h, 1, 0}, {w, d - h, 1, 1}, {-w, d - h, 0, 1}}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[0].v[i].position[0], expect[i][0]) << i;
    EXPECT_FLOAT_EQ(q[0].v[i].position[1], expect[i][1]) << i;
    EXPECT_EQ(q[0].v[i].position[2], 0.0f);
    EXPECT_EQ(q[0].v[i].uv[0], expect[i][2]);
    EXPECT_EQ(q[0].v[i].uv[1], expect[i][3]);
    EXPECT_EQ(q[0].v[i].color[0], 255);
    EXPECT_EQ(q[0].v[i].color[3], 255);
  }
  // Off the screen square: culled before the buffer.
  Note far = click(1.0);
  far.object.translation_x = AnimFloat::fixed(5.0f);
  EXPECT_TRUE(draw(far, 0.5).empty());
}

TEST_F(NoteRender, AQuadIsCulledOnlyWhenAllItsCornersLieBeyondOneSide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto draw_square = [](Resource& r) {
    // (0, 0) .. (0.2, 0.2) before the model.
    chart::core::draw_note_quad(r, r.res_pack.note_skin.click, 2, 0, 0, framework::WHITE,
                                {{0.2f, 0.2f}, std::nullopt});
  };
  struct Case {
    const char* what;
    Matrix model;
    bool drawn;
  };
  for (const Case& c : {
           Case{"in the middle", Matrix::identity(), true},
           Case{"right of the square", Matrix::translation(1.2f, 0), false},
           Case{"left of it", Matrix::translation(-1.3f, 0), false},
           Case{"above it", Matrix::translation(0, 1.2f), false},
           Case{"below it", Matrix::translation(0, -1.3f), false},
           Case{"across the right edge", Matrix::translation(0.9f, 0), true},
           Case{"across the bottom edge", Matrix::translation(0, -1.1f), true},
           Case{"beyond two sides at once", Matrix::translation(1.2f, 1.2f), false},
           // Turned an eighth of a turn, its top left corner reaches left of x = 1; unturned,
           // or turned the other way, it lies wholly right.
           Case{"turned so that one corner reaches in",
                Matrix::translation(1.05f, 0) * Matrix::rotation(0.7853982f), true},
           Case{"turned the other way", Matrix::translation(1.05f, 0) * Matrix::rotation(-0.7853982f), false},
           Case{"a NaN position never culls", Matrix::translation(nan, 0), true},
           // Not affine: the corners are divided by w = 2, which brings (2, 0) onto the edge.
           Case{"divided by w into the square", Matrix{{1, 0, 0, 0, 1, 0, 2.0f, 0, 2}}, true},
           Case{"divided by w, still outside", Matrix{{1, 0, 0, 0, 1, 0, 2.3f, 0, 2}}, false},
       }) {
    res.note_buffer.clear();
    res.with_model(c.model, draw_square);
    EXPECT_EQ(quads(res.note_buffer).size(), c.drawn ? 1u : 0u) << c.what;
  }
  // A drawn quad's corners went through the model: top left first, bottom right third.
  res.note_buffer.clear();
  res.with_model(Matrix::translation(0.85f, 0.5f), draw_square);
  const auto q = quads(res.note_buffer);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].v[0].position[0], 0.85f);
  EXPECT_FLOAT_EQ(q[0].v[0].position[1], 0.7f);
  EXPECT_FLOAT_EQ(q[0].v[2].position[0], 1.05f);
  EXPECT_FLOAT_EQ(q[0].v[2].position[1], 0.5f);
}

TEST_F(NoteRender, VisibilityAndFadesOverTime) {
  Note below = note(NoteKind::click(), 1.0, -0.5);  // under the line before its time
  Note fake = click(1.0);
  fake.fake = true;
  Note judged = click(1.0);
  judged.judge = JudgeStatus::judged();
  Note hold = note(NoteKind::hold(2.0, 2.0), 1.0, -0.5);
  Note held = note(NoteKind::hold(2.0, 2.0), 1.0, 1.0);
  held.judge = JudgeStatus::judged();
  struct Case {
    const char* what;
    Note n;
    double t;
    bool draw_below;
    int alpha;  // -1: not drawn
  } cases[] = {
      {"below the line before its time", below, 0.5, false, -1},
      {"at its time it shows", below, 1.0, false, 255},
      {"fading for 0.16 s after", below, 1.08, false, 127},
      {"gone 0.16 s after", below, 1.16, false, -1},
      {"kept below with show_below", below, 0.5, true, 255},
      {"full alpha past its time with show_below", below, 1.3, true, 255},
      {"a fake click goes at its time", fake, 1.0, false, -1},
      {"a judged click is never drawn", judged, 0.5, false, -1},
      {"a judged hold at half alpha", held, 1.5, false, 127},
      {"and not after its end", held, 2.0, false, -1},
      {"a hold under its line is drawn through its hold", hold, 1.5, false, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(alpha(c.n, c.t, c.draw_below), c.alpha) << c.what;
}

TEST_F(NoteRender, FadeModsAndMultipleHints) {
  res.config.mods.insert(engine::config::Mods::FADE_OUT);
  EXPECT_EQ(alpha(click(1.0), 0.5), 255);                 // 0.5 s before: untouched
  EXPECT_EQ(alpha(click(1.0), 0.67), 127);                // halfway through the window
  EXPECT_EQ(alpha(click(1.0), 0.8), 0);                   // 0.2 s before: gone
  res.config.mods.insert(engine::config::Mods::FADE_IN);  // FADE_OUT wins
  EXPECT_EQ(alpha(click(1.0), 0.8), 0);
  res.config.mods.remove(engine::config::Mods::FADE_OUT);
  EXPECT_EQ(alpha(click(1.0), 0.5), 0);
  EXPECT_EQ(alpha(click(1.0), 0.8), 255);
  res.config.mods = {};

  Note mh = click(1.0);
  mh.multiple_hint = true;
  res.config.double_hint = false;
  EXPECT_EQ(draw(mh, 0.5).at(0).texture, 101u);
  res.config.double_hint = true;
  EXPECT_EQ(draw(mh, 0.5).at(0).texture, 111u);
}

// The y extent (lowest, highest) of each quad of a hold.
std::vector<std::pair<float, float>> spans(const std::vector<Quad>& q) {
  std::vector<std::pair<float, float>> out;
  for (const auto& x : q) out.emplace_back(x.v[2].position[1], x.v[0].position[1]);
  return out;
}

TEST_F(NoteRender, HoldBodyHeadAndTail) {
  // Head at 0.28125 (height 0.5), tail at 0.5625 (height 1); hold image 256 × 512 with 10
  // rows of tail and 10 of head: each end 2W × 10 / 256 high.
  const float d = 0.28125f, tail = 0.5625f, end = 2 * w * 10 / 256;
  Note hold = note(NoteKind::hold(3.0, 1.0), 1.0, 0.5);
  auto q = draw(hold, 0.5);
  ASSERT_EQ(q.size(), 3u);
  for (const auto& x : q) EXPECT_EQ(x.layer, 0);
  auto s = spans(q);
  EXPECT_FLOAT_EQ(s[0].first, d);  // body from the head position to the tail position
  EXPECT_FLOAT_EQ(s[0].second, tail);
  EXPECT_FLOAT_EQ(s[1].second, d);  // head wholly below
  EXPECT_FLOAT_EQ(s[1].first, d - end);
  EXPECT_FLOAT_EQ(s[2].first, tail);  // tail wholly above
  EXPECT_FLOAT_EQ(s[2].second, tail + end);
  // The body's texture rows leave out the tail and head rows.
  EXPECT_FLOAT_EQ(q[0].v[0].uv[1], 10.0f / 512);
  EXPECT_FLOAT_EQ(q[0].v[3].uv[1], 1 - 10.0f / 512);

  res.res_pack.info.hold_compact = true;
  s = spans(draw(hold, 0.5));
  EXPECT_FLOAT_EQ(s[1].second, d + end / 2);  // each end overlaps by half its height
  EXPECT_FLOAT_EQ(s[2].first, tail - end / 2);
  res.res_pack.info.hold_compact = false;

  // Being held: the head stays on the line only with holdKeepHead.
  s = spans(draw(hold, 1.5));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_FLOAT_EQ(s[0].first, 0.0f);
  res.res_pack.info.hold_keep_head = true;
  EXPECT_EQ(draw(hold, 1.5).size(), 3u);
}

TEST_F(NoteRender, BadNoteFadesRedForHalfASecond) {
  BadNote bad{NoteType::Drag, 1.0, Matrix::identity()};
  res.time = 1.25;
  ASSERT_TRUE(bad.render(res));
  auto q = quads(res.note_buffer);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].layer, 1);
  EXPECT_EQ(q[0].texture, 104u);
  EXPECT_EQ(std::vector<int>(q[0].v[0].color, q[0].v[0].color + 4), (std::vector<int>{107, 66, 66, 127}));
  res.time = 1.51;
  EXPECT_FALSE(bad.render(res));
}

}  // namespace
