#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/resource.h"
#include "log/log.h"
#include "chart/testing/resource.h"

#include "fixtures.h"

using namespace chart::core;
using namespace chart_fixtures;

namespace {

struct LineSpec {
  std::int32_t z = 0;
  std::optional<UIElement> attach;
};

ChartModel model(const std::vector<LineSpec>& specs) {
  std::vector<JudgeLine> lines;
  for (const LineSpec& s : specs) {
    JudgeLine l;
    l.z_order = s.z;
    l.attach_ui = s.attach;
    lines.push_back(std::move(l));
  }
  return ChartModel(0.0f, std::move(lines), BpmList(), ChartSettings{}, ChartExtra(), HitSoundMap());
}

ChartExtra videos_on(std::vector<std::optional<std::uint64_t>> attach_lines) {
  ChartExtra extra;
  for (auto l : attach_lines) {
    ExtraVideo v;
    if (l) v.attach = VideoAttach{.line = *l};
    extra.videos.push_back(std::move(v));
  }
  return extra;
}

}  // namespace

// Lines attached to an interface element leave the draw order, the later of two
// on one element wins it; the rest draw by z order, file order among equals.
TEST(ChartModel, DrawOrderAndAttachments) {
  const ChartModel m = model({{5, {}},
                              {1, UIElement::Score},
                              {-2, {}},
                              {5, {}},
                              {0, UIElement::Score},
                              {-2, {}},
                              {9, UIElement::Level}});
  EXPECT_EQ(m.order, (std::vector<std::uint32_t>{2, 5, 0, 3}));
  EXPECT_EQ(m.attach_ui[static_cast<std::size_t>(UIElement::Score)], 4u);
  EXPECT_EQ(m.attach_ui[static_cast<std::size_t>(UIElement::Level)], 6u);
  EXPECT_FALSE(m.attach_ui[static_cast<std::size_t>(UIElement::Pause)]);
  EXPECT_FALSE(m.bpm_list.borrowed());
}

TEST(ChartLinks, RefusesLinksThatNameNothingOrLoop) {
  struct Case {
    const char* name;
    std::vector<std::optional<std::uint32_t>> parents;
    std::vector<std::optional<std::uint64_t>> videos;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"a forest", {std::nullopt, 0u, 0u, 1u}, {std::nullopt, 3u}, nullptr},
      {"no lines, no videos", {}, {}, nullptr},
      {"a parent past the end", {std::nullopt, 2u}, {}, "line 1 has parent 2, but the chart has 2 lines"},
      {"a line its own parent", {std::nullopt, 1u}, {}, "the parents of line 1 lead back to line 1"},
      {"a cycle of three below a tree",
       {std::nullopt, 2u, 3u, 1u},
       {},
       "the parents of line 3 lead back to line 1"},
      {"a video on a missing line",
       {std::nullopt},
       {0u, 1u},
       "video 1 is attached to line 1, but the chart has 1 lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<JudgeLine> lines;
    for (auto p : c.parents) lines.push_back(line(0, 0, 0, p));
    const ChartExtra extra = videos_on(c.videos);
    const auto r = check_chart_links(lines, extra);
    if (!c.error) {
      EXPECT_TRUE(r.has_value()) << r.error().message();
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), c.error);
      EXPECT_TRUE(r.error().is(support::ErrorKind::InvalidData));
    }
  }
}

// Handed bad links anyway, the model drops them with one warning: each bad
// parent becomes no parent, the video loses its attachment, and the links it
// kept are the good ones.
TEST(ChartLinks, ModelDropsBadLinksWithOneWarning) {
  std::vector<JudgeLine> lines;
  lines.push_back(line(0, 0, 0, 9u));  // names no line
  lines.push_back(line(0, 0, 0, 2u));  // 1 -> 2 -> 1
  lines.push_back(line(0, 0, 0, 1u));
  lines.push_back(line(0, 0, 0, 1u));  // fine once the cycle is cut
  tarvo_log::LogCapture log;
  const ChartModel m(0.0f, std::move(lines), BpmList(), ChartSettings{}, videos_on({0u, 4u}), HitSoundMap());
  EXPECT_FALSE(m.lines[0].parent);
  EXPECT_EQ(m.lines[1].parent, 2u);
  EXPECT_FALSE(m.lines[2].parent);
  EXPECT_EQ(m.lines[3].parent, 1u);
  EXPECT_EQ(m.extra.videos[0].attach->line, 0u);
  EXPECT_FALSE(m.extra.videos[1].attach);
  EXPECT_TRUE(check_chart_links(m.lines, m.extra).has_value());

  std::size_t warnings = 0;
  for (const auto& r : log.records()) warnings += r.level == tarvo_log::Level::Warn;
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "line 0 has parent 9"));
}

// Lines take this frame's transforms of their parents: a child's hold ticks at
// the place its parent's animation reaches in the same frame, whatever the file
// order. A chain of 10,000 lines updates on a small stack.
TEST(ChartUpdate, LinesUseThisFramesParentTransforms) {
  constexpr std::uint32_t N = 10000;
  std::vector<JudgeLine> lines;
  for (std::uint32_t i = 0; i < N; ++i) {
    JudgeLine l =
        line(0.0f, 0.0f, 0.0f, i + 1 < N ? std::optional<std::uint32_t>(i + 1) : std::nullopt, true);
    lines.push_back(std::move(l));
  }
  lines[N - 1].object.translation_x = ramp(0, 0, 1, 1);  // the root moves
  Note held = note(NoteKind::hold(5, 5), 0.0);
  held.judge = JudgeStatus::holding(true, 0.0);
  lines[0].notes.push_back(std::move(held));
  lines[0].cache = JudgeLineCache::create(lines[0].notes);
  ChartModel m(0.0f, std::move(lines), BpmList(), ChartSettings{}, ChartExtra(), HitSoundMap());
  Resource res = chart::testing::test_resource();
  res.aspect_ratio = 16.0f / 9.0f;
  res.time = 0.5;
  on_small_stack([&] { m.update(res); });
  const auto& fx = res.emitter.fx_emitter.particles();
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_FLOAT_EQ(fx.gpu()[0].pos.x, 0.5f);
}

// An element attached to a line turned by 90 degrees turns the other way about its anchor,
// its y axis pointing down.
TEST(ChartModel, ElementTransformTurnsAboutTheAnchor) {
  std::vector<JudgeLine> lines;
  lines.push_back(line(90.0f));
  lines.push_back(line(30.0f, 0, 0, 0u, true));
  const ChartModel m(0.0f, std::move(lines), BpmList(), ChartSettings{}, ChartExtra(), HitSoundMap());
  const Matrix e = m.element_transform(0, 1.0f, 0.0f);
  const framework::Vec2 p = e.transform_point({2.0f, 0.0f});
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, -1.0f, 1e-6f);
  const framework::Vec2 anchor = e.transform_point({1.0f, 0.0f});
  EXPECT_NEAR(anchor.x, 1.0f, 1e-6f);
  EXPECT_NEAR(anchor.y, 0.0f, 1e-6f);
  // The child rotates with its parent: 120 degrees.
  const framework::Vec2 q = m.element_transform(1, 0.0f, 0.0f).transform_point({1.0f, 0.0f});
  EXPECT_NEAR(q.x, std::cos(-120.0f * DEG_TO_RAD), 1e-6f);
  EXPECT_NEAR(q.y, std::sin(-120.0f * DEG_TO_RAD), 1e-6f);
}

// A second hold on a guarded value is a programming error; once the first is let go the
// value can be taken again.
TEST(ChartModel, BorrowGuardsRefuseReentry) {
  ChartModel m = model({{0, {}}});
  auto expect_panic = [](auto&& f) {
    try {
      f();
      ADD_FAILURE() << "no panic";
    } catch (const support::Panic& p) {
      EXPECT_EQ(p.payload_or_unknown(), "already borrowed");
    }
  };
  {
    auto held = m.bpm_list.borrow();
    EXPECT_TRUE(m.bpm_list.borrowed());
    expect_panic([&] { (void)m.bpm_list.borrow(); });
    expect_panic([&] { (void)m.bpm_list.get(); });
  }
  EXPECT_FALSE(m.bpm_list.borrowed());
  {
    auto again = m.bpm_list.borrow();
  }

  // A line's update takes its control curves for the note pass.
  Resource res = chart::testing::test_resource();
  auto held = m.lines[0].ctrl.borrow();
  expect_panic([&] { m.update(res); });
}
