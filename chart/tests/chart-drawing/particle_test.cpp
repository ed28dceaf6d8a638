#include <gtest/gtest.h>

#include <cmath>

#include "chart/core/particle.h"
#include "chart/testing/resource.h"
#include "framework/rand.h"

namespace {

using chart::core::ParticleEmitter;
using chart::particle::MAX_PARTICLES;
using framework::Color;

// The test pack: a 4 × 2 grid, 0.5 s effects, scale 1.
ParticleEmitter emitter(bool hide = false, float duration = 0.5f) {
  auto info = chart::testing::test_pack_info();
  info.hide_particles = hide;
  info.hit_fx_duration = duration;
  return ParticleEmitter::headless(chart::testing::test_pack(info), 1.0f, hide);
}

class ParticleTest : public testing::Test {
 protected:
  void SetUp() override { framework::srand(20240611); }
};

TEST_F(ParticleTest, OneHitIsOneSpriteAndFourSquaresUnlessHidden) {
  ParticleEmitter e = emitter();
  e.emit_at(0.25f, -0.5f, 0.75f, Color{1, 0.5f, 0.25f, 0.5f});
  ASSERT_EQ(e.fx_emitter.particles().size(), 1u);
  ASSERT_EQ(e.square_emitter.particles().size(), 4u);
  const auto& sprite = e.fx_emitter.particles().gpu()[0];
  // Centred on the hit, turned by its rotation, half a side of scale / 5.
  EXPECT_EQ(sprite.pos, (framework::Vec4{0.25f, -0.5f, 0.75f, 1.0f / 5}));
  // Each square its own direction and size: 0.7 to 1.0 of 1 / 44; speed 2.25 to 2.5.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& g = e.square_emitter.particles().gpu()[i];
    const auto& c = e.square_emitter.particles().cpu()[i];
    EXPECT_GE(g.pos.w, 0.7f / 44 - 1e-7f);
    EXPECT_LE(g.pos.w, 1.0f / 44);
    const float speed = std::hypot(c.velocity.x, c.velocity.y);
    EXPECT_GT(speed, 2.25f - 1e-5f);
    EXPECT_LE(speed, 2.5f + 1e-5f);
    EXPECT_EQ(c.tint, (Color{1, 0.5f, 0.25f, 0.5f}));
  }
  EXPECT_NE(e.square_emitter.particles().cpu()[0].velocity, e.square_emitter.particles().cpu()[1].velocity);

  ParticleEmitter hidden = emitter(true);
  hidden.emit_at(0, 0, 0, framework::WHITE);
  EXPECT_EQ(hidden.fx_emitter.particles().size(), 1u);
  EXPECT_EQ(hidden.square_emitter.particles().size(), 0u);
}

TEST_F(ParticleTest, SeededEmissionsRepeat) {
  ParticleEmitter a = emitter(), b = emitter();
  framework::srand(7);
  a.emit_at(0, 0, 0, framework::WHITE);
  framework::srand(7);
  b.emit_at(0, 0, 0, framework::WHITE);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a.square_emitter.particles().cpu()[i].velocity, b.square_emitter.particles().cpu()[i].velocity);
    EXPECT_EQ(a.square_emitter.particles().gpu()[i].pos, b.square_emitter.particles().gpu()[i].pos);
  }
}

TEST_F(ParticleTest, SpriteRunsThroughTheGridAndFades) {
  ParticleEmitter e = emitter();
  e.emit_at(0, 0, 0, Color{1, 1, 1, 0.5f});
  auto& p = e.fx_emitter.particles();
  struct Step {
    float dt;
    framework::Vec4 uv;  // after the step
    float alpha;         // from the life before the step
  } steps[] = {
      {0.0f, {0, 0, 0.25f, 0.5f}, 0.5f},         // a paused clock: first frame, birth colour
      {0.0625f, {0.25f, 0, 0.25f, 0.5f}, 0.5f},  // 1/8 of the life: frame 1
      {0.1875f, {0, 0.5f, 0.25f, 0.5f}, 0.5f * (1 - 0.25f) + 0.35f * 0.25f},  // frame 4: second row
      {0.0f, {0, 0.5f, 0.25f, 0.5f}, 0.35f},         // half life: the middle colour × 0.5
      {0.1875f, {0.75f, 0.5f, 0.25f, 0.5f}, 0.35f},  // frame 7, the last
  };
  for (const auto& s : steps) {
    e.draw(s.dt);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p.gpu()[0].uv, s.uv) << "dt " << s.dt;
    EXPECT_NEAR(p.gpu()[0].color.a, s.alpha, 1e-6f) << "dt " << s.dt;
  }
  // Its life has run out: gone before a frame past the grid is drawn.
  e.draw(0.0625f);
  EXPECT_EQ(p.size(), 0u);
}

TEST_F(ParticleTest, APausedClockKeepsSquaresWhereTheyAre) {
  ParticleEmitter e = emitter();
  e.emit_at(0, 0, 0, framework::WHITE);
  e.draw(0.05f);
  e.draw(0);  // the colour follows the life the step before reached
  const auto before = e.square_emitter.particles().gpu();
  e.draw(0);
  const auto& after = e.square_emitter.particles().gpu();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].pos, before[i].pos);
    EXPECT_EQ(after[i].color, before[i].color);
  }
}

TEST_F(ParticleTest, SquaresSlowDownAndALongStepStopsThemInsteadOfTurningThemRound) {
  ParticleEmitter e = emitter(false, 10.0f);
  e.emit_at(0, 0, 0, framework::WHITE);
  auto& p = e.square_emitter.particles();
  const framework::Vec2 v0 = p.cpu()[0].velocity;
  e.draw(0.1f);  // factor 1 - 6 × 0.1
  EXPECT_NEAR(p.cpu()[0].velocity.x, v0.x * 0.4f, 1e-6f);
  const framework::Vec4 at = p.gpu()[0].pos;
  EXPECT_NEAR(at.x, v0.x * 0.4f * 0.1f, 1e-6f);
  // 1 - 6 × 0.25 would be -0.5 and fling the square back through its origin.
  e.draw(0.25f);
  EXPECT_EQ(p.cpu()[0].velocity, (framework::Vec2{0, 0}));
  EXPECT_EQ(p.gpu()[0].pos.x, at.x);
  EXPECT_EQ(p.gpu()[0].pos.y, at.y);
}

TEST_F(ParticleTest, LifetimeZeroIsRemovedAtTheFirstStep) {
  ParticleEmitter e = emitter(false, 0.0f);
  e.emit_at(0, 0, 0, framework::WHITE);
  e.draw(0);
  EXPECT_EQ(e.fx_emitter.particles().size(), 0u);
  EXPECT_EQ(e.square_emitter.particles().size(), 0u);
}

TEST_F(ParticleTest, AFullEmitterDropsFurtherParticles) {
  ParticleEmitter e = emitter();
  for (std::size_t i = 0; i < MAX_PARTICLES / 4; ++i) e.emit_at(0, 0, 0, framework::WHITE);
  ASSERT_EQ(e.square_emitter.particles().size(), MAX_PARTICLES);
  const std::size_t sprites = e.fx_emitter.particles().size();
  e.emit_at(0, 0, 0, framework::WHITE);
  EXPECT_EQ(e.square_emitter.particles().size(), MAX_PARTICLES);
  EXPECT_EQ(e.fx_emitter.particles().size(), sprites + 1);
  // Storage was reserved once: the vectors never grew past it.
  EXPECT_EQ(e.square_emitter.particles().gpu().capacity(), MAX_PARTICLES);
}

}  // namespace
