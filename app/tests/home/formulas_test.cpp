// The page's animation formulas and the character panel's layout.

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace hometest {
namespace {

TEST(HomeFormulas, TweenedEasesOutAndRestartsFromWhereItIs) {
  home::Tweened v = home::Tweened::resting(0);
  EXPECT_EQ(v.now(-100), 0);
  v.set(1, 0);
  EXPECT_FLOAT_EQ(v.now(0.25f), 0.875f);  // 1 − 0.5³
  EXPECT_FLOAT_EQ(v.now(0.5f), 1);
  EXPECT_FLOAT_EQ(v.now(9), 1);
  // Reversed half-way: from 0.875 back to 0 over the next half second.
  v.set(0, 0.25f);
  EXPECT_FLOAT_EQ(v.from, 0.875f);
  EXPECT_FLOAT_EQ(v.now(0.5f), 0.875f * 0.125f);
  EXPECT_FLOAT_EQ(v.now(0.75f), 0);
}

TEST(HomeFormulas, TiltIsTheIdentityAtTheCentreAndSaturatesAwayFromIt) {
  const Rect r{0, -0.38f, 0.83f, 0.4f};
  const Vec2 c{0.415f, -0.18f};
  EXPECT_EQ(home::tilt_matrix(c, r, 0.08f), framework::Mat4::identity());
  EXPECT_EQ(home::tilt_matrix({c.x + 0.00005f, c.y}, r, 0.08f), framework::Mat4::identity());
  const auto map = [](const framework::Mat4& m, Vec2 p) {
    const framework::Vec4 v = m * framework::Vec4{p.x, p.y, 0, 1};
    return Vec2{v.x / v.w, v.y / v.w};
  };
  // Without strength nothing moves.
  for (const Vec2 p : {Vec2{0, -0.38f}, Vec2{0.83f, 0.02f}, c}) {
    const Vec2 q = map(home::tilt_matrix({c.x + 0.3f, c.y}, r, 0), p);
    EXPECT_NEAR(q.x, p.x, 1e-6f);
    EXPECT_NEAR(q.y, p.y, 1e-6f);
  }
  const Vec2 corner{r.x + r.w, r.y};
  const Vec2 near = map(home::tilt_matrix({c.x + 0.05f, c.y}, r, 0.08f), corner);
  const Vec2 far = map(home::tilt_matrix({c.x + 0.7f, c.y}, r, 0.08f), corner);
  const Vec2 farther = map(home::tilt_matrix({c.x + 1.5f, c.y}, r, 0.08f), corner);
  // A press near the centre tilts less than one near the edge; past |d| of about 0.6 the
  // angle is the full strength.
  EXPECT_GT(std::abs(near.x - corner.x) + std::abs(near.y - corner.y), 1e-5f);
  EXPECT_LT(std::abs(near.x - corner.x), std::abs(far.x - corner.x));
  EXPECT_NEAR(far.x, farther.x, 1e-6f);
  EXPECT_NEAR(far.y, farther.y, 1e-6f);
  // A press to the left tilts the other way.
  const Vec2 left = map(home::tilt_matrix({c.x - 0.7f, c.y}, r, 0.08f), corner);
  EXPECT_NE(far, left);
}

class FlyIn : public ::testing::Test {
 protected:
  // The element's downward shift and alpha for element `n` at t.
  std::pair<float, float> element(float t, std::uint64_t n) {
    state.t = t;
    state.fader.counter = n;
    ui::Ui ui = h.ui();
    std::pair<float, float> out;
    home::page_fly_in(state, ui, [&](ui::Ui& u) { out = {u.transform.at(1, 2), u.alpha}; });
    return out;
  }
  tt::PageHarness h;
  tarvo::page::SharedState state;
};

TEST_F(FlyIn, ElementsComeInOneAfterAnotherUnlessMotionIsReduced) {
  state.fader.start_at(0, true);  // coming in
  const float d = state.fader.distance;
  const float p0 = 0.1f / state.fader.duration, p1 = 0.06f / state.fader.duration;
  const auto [dy0, a0] = element(0.1f, 0);
  EXPECT_NEAR(dy0, -d * std::pow(1 - p0, 3.0f), 1e-6f);
  EXPECT_NEAR(a0, 1 - std::pow(1 - p0, 3.0f), 1e-6f);
  const auto [dy1, a1] = element(0.1f, 1);  // 0.04 s behind
  EXPECT_NEAR(dy1, -d * std::pow(1 - p1, 3.0f), 1e-6f);
  EXPECT_LT(a1, a0);
  EXPECT_EQ(state.fader.counter, 2u);  // each element takes the next index

  ui::REDUCED_MOTION = true;
  const auto [dy, a] = element(0.1f, 3);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(a, 1);

  ui::REDUCED_MOTION = false;
  state.fader.start = std::nanf("");  // no transition: at rest
  EXPECT_EQ(element(0.1f, 0), std::make_pair(0.0f, 1.0f));
}

TEST(HomeFormulas, PanelHeightShrinksOnWideScreens) {
  struct Case {
    float ratio;
    float height;
  };
  for (const Case& c : {Case{16.0f / 9, 0.8f}, Case{21.0f / 9, 0.8f - 0.2f * 5 / 9}, Case{32.0f / 9, 0.6f},
                        Case{48.0f / 9, 0.6f}}) {
    SCOPED_TRACE(c.ratio);
    EXPECT_NEAR(home::panel_height(c.ratio), c.height, 1e-6f);
  }
}

TEST_F(FlyIn, NameSizeIsTheFirstStepOfFivePercentThatFits) {
  for (const std::string name : {"Vavi", "Wilhelmina Konstantinopoulou Aleksandrovna"}) {
    SCOPED_TRACE(name);
    ui::Ui ui = h.ui();
    const float size = home::fit_name_size(ui, name);
    const float steps = std::log(size / 2.0f) / std::log(0.95f);
    EXPECT_NEAR(steps, std::round(steps), 1e-3f);
    EXPECT_LT(ui.text(name).size(size).measure().w, 0.42f);
    if (size < 2.0f) {
      EXPECT_GE(ui.text(name).size(size / 0.95f).measure().w, 0.42f);
    }
  }
}

TEST_F(HomeTest, TheClosedPanelLeavesTheWholeLeftHalfToTheToggle) {
  build();
  page->illu_texture.reset();
  draw();
  // v = 0: the toggle covers the character area and the panel's link is never placed.
  const float aspect = h.ui().aspect;
  const auto& q = *page->char_toggle.quad;
  EXPECT_NEAR(q[0].x, -1, 1e-6f);
  EXPECT_NEAR(q[0].y, 0.12f - aspect, 1e-6f);
  EXPECT_NEAR(q[2].x, 0, 1e-6f);
  EXPECT_NEAR(q[2].y, 1.82f - aspect, 1e-6f);
  EXPECT_FALSE(page->btn_change_char.quad);

  // Open: the name's size is fitted once and then kept, whatever it is.
  page->char_panel = home::Tweened::resting(1);
  draw();
  EXPECT_TRUE(page->btn_change_char.quad);
  const float fitted = page->char_name_size;
  EXPECT_GT(fitted, 0);
  page->char_name_size = 0.5f;
  draw();
  EXPECT_EQ(page->char_name_size, 0.5f);
  page->char_name_size = 0;
  draw();
  EXPECT_EQ(page->char_name_size, fitted);
}

}  // namespace
}  // namespace hometest
