// The judge's feedback through the play resources themselves: hit effects land in the
// resource's emitter with the pack's colour, or nowhere when particles are off.

#include <gtest/gtest.h>

#include "chart/core/resource.h"
#include "chart/testing/resource.h"
#include "fixture.h"

using namespace judgetest;

TEST(JudgeResourceView, HitEffectsReachTheEmitter) {
  for (const bool particle : {true, false}) {
    SCOPED_TRACE(particle);
    engine::config::Config cfg;
    cfg.mods.insert(engine::config::Mods::AUTOPLAY);
    cfg.particle = particle;
    Resource res = chart::testing::test_resource(cfg);
    res.aspect_ratio = kW / kH;
    ChartModel chart = chart_of({{tap(0.5), drag(0.5, 0.3f)}});
    Judge judge = Judge::without_poller(chart);
    std::vector<BadNote> bad;
    res.time = 0.5;
    judge.update(res, chart, bad);
    EXPECT_EQ(judge.counts[0], 2u);
    const auto& particles = res.emitter.fx_emitter.particles();
    ASSERT_EQ(particles.size(), particle ? 2u : 0u);
    if (particle) {
      EXPECT_EQ(particles.cpu()[0].tint, res.res_pack.info.fx_perfect_color());
      // The second note sits 0.3 along the line.
      EXPECT_NEAR(particles.gpu()[1].pos.x - particles.gpu()[0].pos.x, 0.3f, 1e-5f);
    }
  }
}
