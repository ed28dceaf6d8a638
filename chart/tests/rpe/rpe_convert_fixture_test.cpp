// The fixture chart folder through parse_extra and parse_rpe, headless: effects and videos
// are recorded instead of built, textures are ids.
#include <gtest/gtest.h>

#include <variant>

#include "log/log.h"
#include "chart/core/video.h"
#include "chart/parse/extra.h"
#include "rpe/rpe_fixture.h"

using namespace engine;
using namespace chart;
using namespace rpetest;

namespace {

class RpeFixture : public RpeTest {};

TEST_F(RpeFixture, FolderLoadsThroughExtrasAndChart) {
  put_fixture_files(fs, {0x1A, 0x45, 0xDF, 0xA3});
  std::vector<std::string> effects;
  chart::parse::ExtraBuilder headless;
  headless.effect = [&](chart::parse::EffectSpec spec, chart::core::ChartExtra&) -> support::Result<void> {
    effects.push_back(spec.fragment);
    return {};
  };
  headless.video = [](chart::parse::VideoSpec spec, chart::core::ChartExtra& out) -> support::Result<void> {
    out.videos.emplace_back(nullptr, spec.attach, spec.path);
    return {};
  };
  auto extra = run_frames(chart::parse::parse_extra(fixture_extra(), fs, headless));
  ASSERT_TRUE(extra) << chain(extra);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_FALSE(effects[0].empty());  // the preset's source
  ASSERT_EQ(extra->videos.size(), 1u);
  EXPECT_EQ(extra->videos[0].attach->line, 1u);

  tarvo_log::LogCapture capture;
  auto model = convert(fixture_chart(), false, std::move(*extra));
  ASSERT_TRUE(model) << chain(model);
  ASSERT_EQ(model->lines.size(), 3u);

  // The shared texture: one load, one upload with mipmaps, one line telling of the reuse.
  EXPECT_EQ(fs.reads_of("t.png"), 1u);
  EXPECT_EQ(media.counts->mipmapped.load(), 1);
  int reused = 0;
  for (const auto& r : capture.records())
    if (r.message && r.message->find("texture t.png reused") != std::string::npos) ++reused;
  EXPECT_EQ(reused, 1);
  const auto& ta = std::get<chart::core::TextureLine>(model->lines[0].kind);
  EXPECT_EQ(std::get<chart::core::TextureLine>(model->lines[1].kind).texture.id(), ta.texture.id());

  // The gif: three frames of 100 ms.
  const auto& gif_line = std::get<chart::core::GifLine>(model->lines[2].kind);
  EXPECT_EQ(gif_line.frames.frames.size(), 3u);
  EXPECT_EQ(gif_line.frames.total, chart::core::GifMillis(300));

  // The custom sound: read and decoded once for both notes.
  EXPECT_EQ(fs.reads_of("boom.wav"), 1u);
  EXPECT_EQ(media.counts->sounds.load(), 1);
  EXPECT_EQ(model->hitsounds.count("boom.wav"), 1u);

  // Parents and the video's line.
  EXPECT_EQ(model->lines[1].parent, 0u);
  EXPECT_FALSE(model->lines[0].parent);
  ASSERT_EQ(model->extra.videos.size(), 1u);
  EXPECT_EQ(model->extra.videos[0].attach->line, 1u);

  // Floor position of line 0: speed 10 x SPEED_UNIT to 4 s, held to the end at 9 s.
  const float v = 10.0f * chart::parse::SPEED_UNIT;
  const double p4 = 4.0 * double(v + v) * 0.5;
  const double p9 = p4 + 5.0 * double(v + v) * 0.5;
  const auto& floor = model->lines[0].height.keyframes();
  ASSERT_EQ(floor.size(), 3u);
  EXPECT_EQ(floor[0].time, 0.0);
  EXPECT_EQ(floor[0].value, 0.0f);
  EXPECT_EQ(floor[1].time, 4.0);
  EXPECT_EQ(floor[1].value, float(p4));
  EXPECT_EQ(floor[2].time, 9.0);
  EXPECT_EQ(floor[2].value, float(p9));
  for (const chart::core::Note& n : model->lines[0].notes) {
    chart::core::AnimFloat h = model->lines[0].height;
    h.set_time(n.time);
    EXPECT_EQ(n.height, double(h.now())) << n.time;
    EXPECT_GT(n.height, p4);
  }

  // The bezier move of line 1 follows its curve, scaled to model units.
  const auto& move = model->lines[1].object.translation_x;
  ASSERT_FALSE(move.keyframes().empty());
  ASSERT_TRUE(move.keyframes()[0].tween->as_any<chart::core::BezierTween>());
  chart::parse::BezierCache curves;
  const float expected =
      675.0f * chart::parse::MOVE_X_FACTOR * curves.get({0.25f, 0.1f, 0.25f, 1.0f})->y(0.5f);
  chart::core::AnimFloat at = move;
  at.set_time(1.0);
  EXPECT_EQ(at.now(), expected);
  EXPECT_NE(at.now(), 0.5f);
}

}  // namespace
