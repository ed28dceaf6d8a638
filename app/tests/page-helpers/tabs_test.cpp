// The tab strip: the highlight, switching, the content cross-slide and reduced motion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tabs.h"
#include "app/testing/page_harness.h"

namespace {

using tarvo::tabs::Tabs;
using tarvo::testing::PageHarness;

// Tabs takes each title as a function, so these are handed over by name and the text is made when
// it is called for.
std::string t0() { return "General"; }
std::string t1() { return "Audio"; }
std::string t2() { return "Chart"; }
std::string t3() { return "About"; }

struct Drawn {
  int content;
  float alpha;
  float dy;
};

class TabsTest : public ::testing::Test {
 protected:
  // Each tab's content equals its index, so a drawn content can be compared directly with the tab
  // that was clicked.
  TabsTest() : tabs({{t0, 0}, {t1, 1}, {t2, 2}, {t3, 3}}) {}

  // One frame at t: which contents were drawn, with their alpha and shift.
  std::vector<Drawn> frame(float t) {
    std::vector<Drawn> out;
    ui::Ui ui = h.ui();
    // title_y and click depend on this value, which is 0 until a frame has been drawn. Each test
    // therefore renders once before it computes a title's position.
    aspect = ui.aspect;
    tabs.render(ui, t, {-0.7f, -0.5f, 1.6f, 1.0f},
                [&](ui::Ui& u, int& content) { out.push_back({content, u.alpha, u.transform.at(1, 2)}); });
    return out;
  }
  // Titles start 0.16 below the top edge, which is at -aspect, and are 0.125 high: title 3 begins
  // at -aspect + 0.535.
  float title_y(int i) const { return -aspect + 0.16f + 0.125f * static_cast<float>(i); }
  bool click(int i, float t) {
    bool consumed = false;
    // Adding half of a title's height, 0.0625, puts the tap in the middle of title i. Here one
    // consumed phase is enough for true, unlike a check that needs both.
    for (const auto& touch : PageHarness::tap({-0.84f, title_y(i) + 0.0625f}))
      consumed = tabs.touch(touch, t) || consumed;
    return consumed;
  }

  PageHarness h;
  Tabs<int> tabs;
  float aspect = 0;
};

TEST_F(TabsTest, FirstFrameSitsOnTitleZero) {
  const auto drawn = frame(0);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].content, 0);
  EXPECT_FLOAT_EQ(drawn[0].alpha, 1.0f);
  EXPECT_FLOAT_EQ(tabs.highlight_top.now(0), title_y(0));
  EXPECT_FLOAT_EQ(tabs.highlight_bottom.now(0), title_y(0) + 0.125f);
  EXPECT_FALSE(tabs.take_changed());
}

TEST_F(TabsTest, ClickingTheSelectedTitleStartsNothing) {
  (void)frame(0);
  EXPECT_TRUE(click(0, 1));
  EXPECT_FALSE(tabs.take_changed());
  EXPECT_EQ(tabs.selected, 0u);
  // A slide started at 1 would still be running at 1.05 and would draw two contents, so a single
  // one proves that none began.
  EXPECT_EQ(frame(1.05f).size(), 1u);
  // A touch beside the titles is not consumed.
  EXPECT_FALSE(tabs.touch(PageHarness::touch(framework::TouchPhase::Started, {0.5f, 0}), 1));
}

TEST_F(TabsTest, SwitchDuringASlideGoesOnFromWhereTheHighlightIs) {
  (void)frame(0);
  ASSERT_TRUE(click(3, 1));
  EXPECT_TRUE(tabs.take_changed());
  EXPECT_TRUE(tabs.moving_down);
  (void)frame(1.1f);
  // Both edges are noted before the second click, because that click starts new tweens from these
  // very positions.
  const float top_mid = tabs.highlight_top.now(1.1f);
  const float bottom_mid = tabs.highlight_bottom.now(1.1f);
  // The leading (bottom) edge runs ahead when moving down.
  EXPECT_GT(bottom_mid - (title_y(0) + 0.125f), top_mid - title_y(0));
  ASSERT_TRUE(click(1, 1.1f));
  // Tab 3 counts as the previous one although its own slide was unfinished; tab 0 is dropped.
  EXPECT_EQ(tabs.previous, 3u);
  EXPECT_EQ(tabs.selected, 1u);
  EXPECT_FALSE(tabs.moving_down);
  // Starting again from title 3's final place instead would make the highlight jump.
  EXPECT_FLOAT_EQ(tabs.highlight_top.from, top_mid);
  EXPECT_FLOAT_EQ(tabs.highlight_bottom.from, bottom_mid);

  const auto drawn = frame(1.2f);
  ASSERT_EQ(drawn.size(), 2u);
  // The expected shifts use the measured progress, so they hold whatever the easing. At p 0.5 the
  // old content is 0.03 down and the new one 0.03 up, each at alpha 0.5.
  const float p = tabs.switch_progress.now(1.2f);
  EXPECT_EQ(drawn[0].content, 3);  // sliding out downwards
  EXPECT_NEAR(drawn[0].dy, 0.06f * p, 1e-5f);
  EXPECT_NEAR(drawn[0].alpha, 1 - p, 1e-5f);
  EXPECT_EQ(drawn[1].content, 1);  // coming in from above
  EXPECT_NEAR(drawn[1].dy, -0.06f * (1 - p), 1e-5f);
  EXPECT_NEAR(drawn[1].alpha, p, 1e-5f);

  // After the slides: at rest on title 1.
  const auto rest = frame(2);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_FLOAT_EQ(tabs.highlight_top.now(2), title_y(1));
  EXPECT_FLOAT_EQ(tabs.highlight_bottom.now(2), title_y(1) + 0.125f);
}

TEST_F(TabsTest, ReducedMotionJumps) {
  ui::REDUCED_MOTION = true;
  (void)frame(0);
  ASSERT_TRUE(click(2, 1));
  // The frame has the same time as the click, so no animation could have advanced; the jump must
  // be complete at once.
  const auto drawn = frame(1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].content, 2);
  EXPECT_FLOAT_EQ(drawn[0].alpha, 1.0f);
  EXPECT_FLOAT_EQ(tabs.highlight_top.now(1), title_y(2));
  EXPECT_FLOAT_EQ(tabs.highlight_bottom.now(1), title_y(2) + 0.125f);
}

TEST(TweenedValue, ReachesItsTargetAndTreatsAnEmptySpanAsDone) {
  tarvo::tabs::TweenedValue v;
  v.from = 1;
  v.to = 3;
  v.start = 2;
  v.end = 4;
  EXPECT_FLOAT_EQ(v.now(2), 1);
  EXPECT_FLOAT_EQ(v.now(3), 1 + 2 * (1 - 0.125f));  // cubic ease-out at one half
  EXPECT_FLOAT_EQ(v.now(9), 3);
  // With start equal to end, the elapsed fraction would be 0 / 0; now() must give the target here,
  // not NaN or the starting value.
  v.end = v.start;
  EXPECT_FLOAT_EQ(v.now(2), 3);
}

}  // namespace
