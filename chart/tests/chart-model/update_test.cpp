#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/core/line.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"

#include "fixtures.h"

using namespace chart::core;
using namespace chart_fixtures;

namespace {

constexpr float A = 16.0f / 9.0f;

Resource resource(float speed = 1.0f, bool tinted = true, bool rotate = false) {
  engine::config::Config config;
  config.speed = speed;
  ResPackInfo info = chart::testing::test_pack_info();
  info.hit_fx_tinted = tinted;
  info.hit_fx_rotate = rotate;
  Resource res = chart::testing::test_resource(config, {}, chart::testing::test_pack(info));
  res.aspect_ratio = A;
  return res;
}

// What the hit-effect emitter received: one sprite particle per emitted effect.
struct Ticks {
  const Resource& res;
  std::size_t count() const { return res.emitter.fx_emitter.particles().size(); }
  framework::Color color(std::size_t i) const { return res.emitter.fx_emitter.particles().cpu()[i].tint; }
  framework::Vec4 pos(std::size_t i) const { return res.emitter.fx_emitter.particles().gpu()[i].pos; }
};

// A line holding `notes`, its cache built.
JudgeLine line_with(std::vector<Note> notes) {
  JudgeLine l;
  l.notes = std::move(notes);
  l.cache = JudgeLineCache::create(l.notes);
  return l;
}

void frame(JudgeLine& l, Resource& res, double t, const Matrix& transform = Matrix::identity(),
           float rotation = 0.0f) {
  res.time = t;
  l.object.set_time(t);
  l.update(res, transform, rotation);
}

Note hold(double time, double end) { return note(NoteKind::hold(end, end), time, time); }

}  // namespace

// A held hold ticks on the first frame after the hit, then on the first frame past each
// further 0.15 s (0.075 s at speed 2), at most once a frame: after a long frame the tick
// time catches up an interval per frame. Only a hold being held ticks.
TEST(HoldTicks, Timing) {
  struct Case {
    const char* name;
    float speed;
    JudgeStatus judge;
    std::vector<double> frames;
    std::vector<std::size_t> ticks_after;  // total ticks after each frame
  };
  const Case cases[] = {
      {"speed 1",
       1.0f,
       JudgeStatus::holding(true, 1.0),
       {1.0, 1.01, 1.149, 1.151, 1.299, 1.301, 1.32},
       {0, 1, 1, 2, 2, 3, 3}},
      {"speed 2",
       2.0f,
       JudgeStatus::holding(false, 1.0),
       {1.001, 1.074, 1.076, 1.149, 1.151},
       {1, 1, 2, 2, 3}},
      {"a long frame catches up one tick a frame",
       1.0f,
       JudgeStatus::holding(true, 1.0),
       {1.5, 1.5, 1.5, 1.5, 1.5, 1.5},
       {1, 2, 3, 4, 4, 4}},
      {"not yet judged", 1.0f, JudgeStatus::not_judged(), {1.2, 1.4}, {0, 0}},
      {"judged", 1.0f, JudgeStatus::judged(), {1.2, 1.4}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource res = resource(c.speed);
    std::vector<Note> notes{hold(1.0, 3.0)};
    notes[0].judge = c.judge;
    JudgeLine l = line_with(std::move(notes));
    const Ticks ticks{res};
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      frame(l, res, c.frames[f]);
      EXPECT_EQ(ticks.count(), c.ticks_after[f]) << "after frame " << f << " at " << c.frames[f];
    }
  }
}

// The note's own hit-effect colour wins; otherwise the pack's perfect or good colour, or
// white when the pack does not tint, even for a perfect hold.
TEST(HoldTicks, Colours) {
  const framework::Color red{1, 0, 0, 1};
  struct Case {
    const char* name;
    bool tinted, perfect;
    std::optional<framework::Color> own;
    bool want_own;
  };
  const Case cases[] = {
      {"own colour over the tint", true, true, red, true},
      {"own colour without tinting", false, false, red, true},
      {"perfect, tinted", true, true, std::nullopt, false},
      {"good, tinted", true, false, std::nullopt, false},
      {"perfect, not tinted", false, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource res = resource(1.0f, c.tinted);
    std::vector<Note> notes{hold(1.0, 3.0)};
    notes[0].judge = JudgeStatus::holding(c.perfect, 1.0);
    notes[0].hit_fx_color = c.own;
    JudgeLine l = line_with(std::move(notes));
    frame(l, res, 1.1);
    const Ticks ticks{res};
    ASSERT_EQ(ticks.count(), 1u);
    framework::Color want = framework::WHITE;
    if (c.want_own) {
      want = *c.own;
    } else if (c.tinted) {
      want = c.perfect ? res.res_pack.info.perfect_color() : res.res_pack.info.good_color();
    }
    EXPECT_EQ(ticks.color(0), want);
    if (c.tinted && !c.want_own) {
      EXPECT_NE(want, framework::WHITE);
    }
  }
}

// A tick sits where the note's frame puts its origin: the line's transform times the
// note's at distance 0 (its translation, y over the aspect ratio); y is flipped into the
// emitter's space. Notes below the line turn the effect by 180 degrees. The controls are
// moved to the note's distance first.
TEST(HoldTicks, PlacementAndRotation) {
  Resource res = resource(1.0f, true, true);
  std::vector<Note> notes{hold(1.0, 3.0), hold(1.0, 3.0)};
  for (Note& n : notes) {
    n.height = 1.0;
    n.object.translation_x = AnimFloat::fixed(0.2f);
    n.object.translation_y = AnimFloat::fixed(0.3f);
    n.judge = JudgeStatus::holding(true, 1.0);
  }
  notes[1].above = false;
  JudgeLine l = line_with(std::move(notes));
  l.height = AnimFloat::fixed(0.5f);
  const Matrix line_tf = Matrix::translation(0.5f, 0.25f) * Matrix::rotation(90.0f * DEG_TO_RAD);
  frame(l, res, 1.1, line_tf, 90.0f);
  const Ticks ticks{res};
  ASSERT_EQ(ticks.count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // (0.2, 0.3 / a) turned by 90 degrees onto (-0.3 / a, 0.2), then moved by (0.5, 0.25).
    EXPECT_NEAR(ticks.pos(i).x, 0.5f - 0.3f / A, 1e-6f);
    EXPECT_NEAR(ticks.pos(i).y, -0.45f, 1e-6f);
  }
  EXPECT_FLOAT_EQ(ticks.pos(0).z, 90.0f * DEG_TO_RAD);
  EXPECT_FLOAT_EQ(ticks.pos(1).z, 270.0f * DEG_TO_RAD);
  // (note height 1 - line height 0.5 + y translation 0.3 / speed 1) x 900 x 0.5
  EXPECT_NEAR(l.ctrl.get().size.time(), 360.0, 1e-4);
  EXPECT_FALSE(l.ctrl.borrowed());
}

// Notes leave the update list once every animation has reached its last keyframe; holds
// stay until judged. A note that left is not moved any more.
TEST(LineUpdate, LiveNotesShrink) {
  Resource res = resource();
  Note still = click(1.0);
  still.object.alpha = AnimFloat::fixed(0.5f);
  Note moving = click(2.0);
  moving.object.translation_x = ramp(0, 0, 2, 1);
  Note chained = click(3.0);  // a second layer still moving counts
  chained.object.rotation = AnimFloat::chain({AnimFloat::fixed(1.0f), ramp(0, 0, 4, 1)});
  JudgeLine l = line_with({still, moving, note(NoteKind::hold(5, 5), 4.0), chained});
  ASSERT_EQ(l.notes[0].kind.type, NoteType::Hold);  // complex notes first

  frame(l, res, 0.5);
  EXPECT_EQ(l.cache.live_notes, (std::vector<std::uint32_t>{0, 2, 3}));  // hold, moving, chained
  frame(l, res, 2.5);
  EXPECT_EQ(l.cache.live_notes, (std::vector<std::uint32_t>{0, 3}));
  l.notes[0].judge = JudgeStatus::judged();
  frame(l, res, 4.5);
  EXPECT_TRUE(l.cache.live_notes.empty());
  frame(l, res, 1.0);
  EXPECT_EQ(l.notes[2].object.translation_x.time(), 2.5);
  EXPECT_EQ(l.notes[2].object.translation_x.now(), 1.0f);

  l.cache.reset(l.notes);
  frame(l, res, 1.0);
  EXPECT_EQ(l.notes[2].object.translation_x.now(), 0.5f);
}

// Judged notes at the front of a run move its start along its side and speed; a run
// judged through disappears, even when the next note has the same speed on the other side.
TEST(LineUpdate, RunsDropJudgedNotes) {
  struct N {
    bool above;
    double speed;
    bool judged;
  };
  struct Case {
    const char* name;
    std::vector<N> notes;  // already in note order
    std::vector<std::uint32_t> above, below;
  };
  const Case cases[] = {
      {"first judged", {{true, 1, true}, {true, 1, false}, {true, 2, false}}, {1, 2}, {}},
      {"all judged, same speed below",
       {{true, 1, true}, {true, 1, true}, {false, 1, false}, {false, 1, false}},
       {},
       {2}},
      {"below run judged through, next speed differs",
       {{false, 2, true}, {false, 2, true}, {false, 3, true}, {false, 3, false}},
       {},
       {3}},
      {"a judged note behind an open one stays",
       {{true, 1, false}, {true, 1, true}, {true, 1, false}},
       {0},
       {}},
      {"nothing judged", {{true, 1, false}, {false, 1, false}}, {0}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource res = resource();
    std::vector<Note> notes;
    double t = 10;
    for (const N& n : c.notes) {
      Note x = click(t += 1, n.speed, n.above);
      if (n.judged) x.judge = JudgeStatus::judged();
      notes.push_back(std::move(x));
    }
    JudgeLine l = line_with(std::move(notes));
    frame(l, res, 0.0);
    EXPECT_EQ(l.cache.above_runs, c.above);
    EXPECT_EQ(l.cache.below_runs, c.below);
  }
}

// The line's own animations follow the chart time: height, incline, colour and the
// animation of its kind.
TEST(LineUpdate, LineAnimationsFollowTime) {
  Resource res = resource();
  struct Kind {
    JudgeLineKind kind;
    float (*value)(const JudgeLineKind&);
  };
  std::vector<Kind> kinds;
  kinds.push_back({GifLine{ramp(0, 0, 2, 1), {}, "a.gif"},
                   [](const JudgeLineKind& k) { return std::get<GifLine>(k).frame.now(); }});
  kinds.push_back({PaintLine{ramp(0, 0, 2, 10), {}},
                   [](const JudgeLineKind& k) { return std::get<PaintLine>(k).brush.now() / 10; }});
  std::vector<Keyframe<std::string>> text;
  text.emplace_back(0.0, std::string("a"), Easing::Stay);
  text.emplace_back(1.0, std::string("b"), Easing::Stay);
  kinds.emplace_back().kind = TextLine{AnimText(std::move(text))};
  kinds.back().value = [](const JudgeLineKind& k) {
    return std::get<TextLine>(k).text.now() == "b" ? 0.5f : 0.0f;
  };
  for (Kind& k : kinds) {
    JudgeLine l;
    l.kind = std::move(k.kind);
    l.height = ramp(0, 0, 2, 4);
    l.incline = ramp(0, 0, 2, 30);
    l.color = AnimColor::fixed(Color{1, 0, 0, 1});
    frame(l, res, 1.0);
    EXPECT_EQ(l.height.now(), 2.0f);
    EXPECT_EQ(l.incline.now(), 15.0f);
    EXPECT_EQ(l.color.time(), 1.0);
    EXPECT_EQ(k.value(l.kind), 0.5f);
  }
}
