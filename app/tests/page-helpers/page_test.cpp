// The page interface's defaults, the pending-scene slot with its fade, and the fader's
// staggered items.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/kit/page.h"
#include "app/testing/page_harness.h"

namespace {

using tarvo::page::NextPage;
using tarvo::page::PendingScene;
using tarvo::page::SharedState;
using tarvo::testing::PageHarness;
namespace next = play::scene::next;

// A page with the required operations only.
class BarePage final : public tarvo::page::Page {
 public:
  tarvo::page::Label label() override { return "Bare"; }
  support::Result<void> update(SharedState&) override { return {}; }
  support::Result<bool> touch(const framework::Touch&, SharedState&) override { return false; }
  support::Result<void> render(ui::Ui&, SharedState&) override { return {}; }
};

// A scene that counts how many of its kind are alive.
class CountedScene final : public play::scene::Scene {
 public:
  explicit CountedScene(int id) : id(id) { ++alive; }
  ~CountedScene() override { --alive; }
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return next::None{}; }
  int id;
  static inline int alive = 0;
};

int pushed_id(const play::scene::NextScene& n) {
  const auto* push = std::get_if<next::Push>(&n);
  if (!push) return -1;
  return static_cast<const CountedScene*>(push->scene.get())->id;
}

class PageTest : public ::testing::Test {
 protected:
  // Renders the slot's fade at t; the alpha of the full-screen black fill, none when
  // nothing was drawn.
  std::optional<float> fade_alpha(PendingScene& slot, float t) {
    h.reset_batch();
    {
      ui::Ui ui = h.ui();
      slot.render(ui, t);
    }
    const auto vertices = h.batched();
    if (vertices.empty()) return std::nullopt;
    for (const auto& v : vertices) {
      EXPECT_EQ(v.color[0], 0);
      EXPECT_EQ(v.color[1], 0);
      EXPECT_EQ(v.color[2], 0);
    }
    return vertices.front().color[3] / 255.0f;
  }
  SharedState at(float t) {
    SharedState s;
    s.t = t;
    return s;
  }

  PageHarness h;
};

TEST_F(PageTest, RequiredOnlyPageKeepsTheDefaults) {
  BarePage page;
  SharedState state;
  EXPECT_EQ(page.label().text(), "Bare");
  EXPECT_TRUE(page.label().is_literal());
  EXPECT_TRUE(page.can_play_bgm());
  EXPECT_TRUE(page.on_result(std::make_any<int>(3), state).has_value());
  EXPECT_TRUE(page.enter(state).has_value());
  EXPECT_TRUE(page.pause().has_value());
  EXPECT_TRUE(page.resume().has_value());
  EXPECT_TRUE(page.exit().has_value());
  EXPECT_FALSE(page.on_back_pressed(state));
  EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::None>(page.next_page()));
  EXPECT_TRUE(std::holds_alternative<next::None>(page.next_scene(state)));
  h.reset_batch();
  {
    ui::Ui ui = h.ui();
    EXPECT_TRUE(page.render_top(ui, state).has_value());
  }
  EXPECT_TRUE(h.batched().empty());

  const tarvo::page::Label owned(std::string("Owned"));
  EXPECT_FALSE(owned.is_literal());
  EXPECT_EQ(owned.text(), "Owned");
}

TEST_F(PageTest, SecondSceneReplacesTheFirstAndLeavesAfterTheFade) {
  {
    PendingScene slot;
    slot.set_next_scene(1.0f, std::make_unique<CountedScene>(1));
    slot.set_next_scene(2.0f, std::make_unique<CountedScene>(2));
    EXPECT_EQ(CountedScene::alive, 1);
    // 0.35 s after the first call but not after the second.
    EXPECT_TRUE(std::holds_alternative<next::None>(slot.take(at(1.35f))));
    EXPECT_TRUE(std::holds_alternative<next::None>(slot.take(at(2.34f))));
    EXPECT_TRUE(slot.scene);
    auto out = slot.take(at(2.35f));
    EXPECT_EQ(pushed_id(out), 2);
    EXPECT_FALSE(slot.scene);
    EXPECT_TRUE(std::holds_alternative<next::None>(slot.take(at(3.0f))));
  }
  EXPECT_EQ(CountedScene::alive, 0);
}

TEST_F(PageTest, FadeToBlackThenBackIn) {
  struct Case {
    const char* name;
    bool reduced;
    float dt;
    std::optional<float> alpha;
  };
  // A scene waiting: black grows over 0.35 s (at once with reduced motion).
  const std::vector<Case> waiting = {
      {"start", false, 0.0f, 0.0f},
      {"halfway", false, 0.175f, 0.5f},
      {"done", false, 0.35f, 1.0f},
      {"reduced motion at once", true, 0.0f, 1.0f},
  };
  for (const Case& c : waiting) {
    SCOPED_TRACE(c.name);
    ui::REDUCED_MOTION = c.reduced;
    PendingScene slot;
    slot.set_next_scene(1.0f, std::make_unique<CountedScene>(1));
    auto alpha = fade_alpha(slot, 1.0f + c.dt);
    ASSERT_TRUE(alpha.has_value());
    EXPECT_NEAR(*alpha, *c.alpha, 0.01f);
    // Reduced motion blackens at once but the hand-out keeps its time.
    EXPECT_TRUE(std::holds_alternative<next::None>(slot.take(at(1.34f))));
    EXPECT_EQ(pushed_id(slot.take(at(1.35f))), 1);
  }
  ui::REDUCED_MOTION = false;

  // Entered again after the scene was popped: black at first, gone 0.35 s later.
  PendingScene slot;
  slot.entered(5.0f);
  auto first = fade_alpha(slot, 5.0f);
  ASSERT_TRUE(first.has_value());
  EXPECT_FLOAT_EQ(*first, 1.0f);
  auto middle = fade_alpha(slot, 5.175f);
  ASSERT_TRUE(middle.has_value());
  EXPECT_NEAR(*middle, 0.5f, 0.01f);
  EXPECT_LT(fade_alpha(slot, 5.35f).value_or(0), 0.01f);  // gone, up to float rounding of 0.35
  EXPECT_FALSE(fade_alpha(slot, 5.36f).has_value());
  EXPECT_TRUE(std::isnan(slot.time));
  EXPECT_FALSE(fade_alpha(slot, 6.0f).has_value());
}

TEST_F(PageTest, ListItemsComeInOneAfterAnother) {
  SharedState state;
  auto& fader = state.fader;
  EXPECT_FLOAT_EQ(fader.distance, 0.2f);
  EXPECT_FLOAT_EQ(fader.duration, 0.7f);
  EXPECT_FALSE(fader.running());
  fader.start_at(0, false);
  fader.sub = true;  // the page being pushed
  // The alpha and the vertical shift each of 20 items gets at time t.
  auto items = [&](float t) {
    std::vector<std::pair<float, float>> out;
    ui::Ui ui = h.ui();
    fader.counter = 0;
    for (int i = 0; i < 20; ++i)
      fader.apply(ui, t, [&](ui::Ui& u) { out.emplace_back(u.alpha, u.transform.at(1, 2)); });
    EXPECT_EQ(ui.alpha, 1.0f);
    EXPECT_EQ(ui.transform.at(1, 2), 0.0f);
    return out;
  };
  auto at_076 = items(0.76f);
  EXPECT_NEAR(at_076[19].first, 0.0f, 1e-4f);   // the 20th has not started
  EXPECT_NEAR(at_076[19].second, 0.2f, 1e-4f);  // and waits one distance below
  EXPECT_GT(at_076[18].first, 0.0f);
  EXPECT_GT(items(0.77f)[19].first, 0.0f);
  auto done = items(0.76f + 0.7f);
  EXPECT_FLOAT_EQ(done[19].first, 1.0f);
  EXPECT_FLOAT_EQ(done[19].second, 0.0f);

  // Reduced motion: every item in place and opaque at once; the next update ends it.
  ui::REDUCED_MOTION = true;
  fader.start_at(10, false);
  for (const auto& [alpha, dy] : items(10)) {
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_FLOAT_EQ(dy, 0.0f);
  }
  EXPECT_EQ(fader.update(10), std::optional<bool>(false));
  EXPECT_FALSE(fader.running());
  ui::REDUCED_MOTION = false;
}

}  // namespace
