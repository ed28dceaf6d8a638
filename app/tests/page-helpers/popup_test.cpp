// The popup menu: opening, touches, selection, bounds and the fade; and its button.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/popup.h"
#include "app/testing/page_harness.h"

namespace {

using framework::Rect;
using framework::TouchPhase;
using framework::Vec2;
using tarvo::popup::kNoSelection;
using tarvo::popup::Popup;
using tarvo::testing::PageHarness;

// Time is passed in by hand everywhere, so a fade is tested by choosing t and no test has to wait.
class PopupTest : public ::testing::Test {
 protected:
  // One frame: update, then render; the panel colour's alpha (0 to 1) when drawn.
  std::optional<float> frame(Popup& p, float t) {
    p.update(t);
    // Emptying the batch first means the vertices read below come from this frame alone.
    h.reset_batch();
    {
      ui::Ui ui = h.ui();
      p.render(ui, t, 1.0f);
    }
    std::optional<float> alpha;
    // The panel is recognised by its fill colour, and its strongest vertex gives the alpha. A
    // panel drawn at alpha 0 returns 0, while none means that no vertex had the colour.
    for (const auto& v : h.batched())
      if (v.color[0] == 42 && v.color[1] == 50 && v.color[2] == 60)
        alpha = std::max(alpha.value_or(0), v.color[3] / 255.0f);
    return alpha;
  }
  // Opens `p` at `r` and lets the opening end.
  void open(Popup& p, Rect r, float t = 0) {
    ui::Ui ui = h.ui();
    // The frame that follows is 0.5 s after show, past the fader's 0.4 s, so later touches meet a
    // menu that has finished opening.
    p.show(ui, t, r);
    (void)frame(p, t + 0.5f);
  }
  bool tap(Popup& p, Vec2 at, float t) {
    bool consumed = true;
    // The touch call stands left of the &&, so the lift is still delivered when the press was not
    // consumed.
    for (const auto& touch : PageHarness::tap(at)) consumed = p.touch(touch, t) && consumed;
    return consumed;
  }
  static Popup with_options(std::size_t n) {
    Popup p;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < n; ++i) labels.push_back("option " + std::to_string(i));
    p.set_options(labels);
    return p;
  }

  PageHarness h;
};

TEST_F(PopupTest, StartsClosedWithItsDefaults) {
  Popup p;
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.selected, kNoSelection);
  EXPECT_FLOAT_EQ(p.fader.distance, 0.04f);
  EXPECT_FLOAT_EQ(p.fader.duration, 0.4f);
  EXPECT_TRUE(p.close_on_select);
  EXPECT_FALSE(frame(p, 0).has_value());
  // A closed menu must not consume touches, or whatever lies under it would stop responding.
  EXPECT_FALSE(p.touch(PageHarness::touch(TouchPhase::Started, {0, 0}), 0));
}

TEST_F(PopupTest, TapOutsideClosesWhenTheFingerLifts) {
  Popup p = with_options(3);
  open(p, {0, 0, 0.5f, 0.34f});
  EXPECT_TRUE(p.touch(PageHarness::touch(TouchPhase::Started, {0.8f, 0.1f}), 1));
  EXPECT_TRUE(p.shown);
  EXPECT_TRUE(p.touch(PageHarness::touch(TouchPhase::Moved, {0.2f, 0.1f}), 1));
  EXPECT_TRUE(p.shown);
  // The finger went down outside, at x 0.8, and lifts inside the panel, at x 0.2. The menu still
  // closes and no row is chosen, so the place where the touch began decides.
  EXPECT_TRUE(p.touch(PageHarness::touch(TouchPhase::Ended, {0.2f, 0.1f}), 1));
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.selected, kNoSelection);
  EXPECT_TRUE(p.fader.back);
  // It fades out over 0.4 s, then stops drawing.
  EXPECT_TRUE(frame(p, 1.2f).has_value());
  // Closed at t 1, the fade runs until 1.4: 1.2 is in the middle of it and 1.5 is past its end.
  EXPECT_FALSE(frame(p, 1.5f).has_value());
}

TEST_F(PopupTest, ClicksSelect) {
  struct Case {
    const char* name;
    bool close_on_select;
    std::uint64_t selected_before;
    std::uint64_t selected_after;
    bool changed;
    bool open_after;
  };
  // Choosing the current option again closes the menu without reporting a change, so callers that
  // watch `changed` don't redo their work. With close_on_select off, a new option is reported and
  // the menu stays.
  const std::vector<Case> cases = {
      {"a new option", true, kNoSelection, 1, true, false},
      {"the selected option again", true, 1, 1, false, false},
      {"menu stays open", false, 0, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Popup p = with_options(3);
    p.close_on_select = c.close_on_select;
    p.selected = c.selected_before;
    open(p, {0, 0, 0.5f, 0.34f});
    // Rows are 0.1 high and the panel starts at y 0, so y 0.15 falls in row 1.
    EXPECT_TRUE(tap(p, {0.25f, 0.15f}, 1));  // the second row
    EXPECT_EQ(p.selected, c.selected_after);
    EXPECT_EQ(p.changed, c.changed);
    EXPECT_EQ(p.shown, c.open_after);
  }
}

TEST_F(PopupTest, DraggingScrollsWithoutSelecting) {
  // Eight rows of 0.1 make 0.8, more than the panel's 0.34, so there is something to scroll; three
  // rows would fit.
  Popup p = with_options(8);
  open(p, {0, 0, 0.5f, 0.34f});
  EXPECT_TRUE(p.touch(PageHarness::touch(TouchPhase::Started, {0.25f, 0.25f}), 1));
  // Five steps of 0.04, 20 ms apart, carry the finger from y 0.25 up to 0.05. It starts and ends
  // over a row, so only the drag keeps the lift from selecting one.
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(p.touch(PageHarness::touch(TouchPhase::Moved, {0.25f, 0.25f - 0.04f * i}), 1 + 0.02f * i));
  EXPECT_TRUE(p.touch(PageHarness::touch(TouchPhase::Ended, {0.25f, 0.05f}), 1.12f));
  EXPECT_EQ(p.selected, kNoSelection);
  EXPECT_FALSE(p.changed);
  EXPECT_GT(p.scroll.offset(), 0.0f);
  EXPECT_TRUE(p.shown);
  // Once the list rests, a tap selects the row under it.
  for (int i = 0; i < 300; ++i) (void)frame(p, 2 + i / 60.0f);
  // The offset is read after 300 frames, about 5 s of popup time, because a list still gliding
  // would move between this reading and the tap.
  const float offset = p.scroll.offset();
  EXPECT_TRUE(tap(p, {0.25f, 0.05f}, 8));
  // The row follows from the tap's height plus the scrolled distance: at an offset of 0.2, (0.05 +
  // 0.2) / 0.1 = 2.5, which is row 2.
  EXPECT_EQ(p.selected, static_cast<std::uint64_t>((0.05f + offset) / 0.1f));
  EXPECT_TRUE(p.changed);
}

TEST_F(PopupTest, BoundsHoldThePanel) {
  struct Case {
    const char* name;
    Rect bounds;
    Rect shown_at;
    Rect placed;
  };
  // The panel is moved but never shrunk. In the first row the bounds end at y 0.5, so the top goes
  // to 0.5 - 0.34 = 0.16; in the second they end at x 1, so the left goes to 1 - 0.5 = 0.5. In the
  // last the panel is larger than the bounds: fitting its right edge would put x at 0.4 - 0.5 =
  // -0.1, outside on the left, so the top-left corner wins.
  const std::vector<Case> cases = {
      {"pushed up to the bottom edge", {-1, -0.5f, 2, 1}, {0, 0.4f, 0.5f, 0.34f}, {0, 0.16f, 0.5f, 0.34f}},
      {"pushed left", {-1, -0.5f, 2, 1}, {0.8f, 0, 0.5f, 0.34f}, {0.5f, 0, 0.5f, 0.34f}},
      {"inside stays", {-1, -0.5f, 2, 1}, {0, 0, 0.5f, 0.34f}, {0, 0, 0.5f, 0.34f}},
      {"smaller bounds: their top-left corner",
       {0.1f, 0.2f, 0.3f, 0.2f},
       {0.5f, 0.3f, 0.5f, 0.34f},
       {0.1f, 0.2f, 0.5f, 0.34f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Popup p = with_options(2);
    // Bounds have to be set before show, which does the placing: the rect is read straight
    // afterwards, with no update or render between.
    p.bounds = c.bounds;
    ui::Ui ui = h.ui();
    p.show(ui, 0, c.shown_at);
    EXPECT_NEAR(p.rect.x, c.placed.x, 1e-5f);
    EXPECT_NEAR(p.rect.y, c.placed.y, 1e-5f);
    EXPECT_FLOAT_EQ(p.rect.w, c.placed.w);
    EXPECT_FLOAT_EQ(p.rect.h, c.placed.h);
  }
}

TEST_F(PopupTest, ReducedMotionShowsAndHidesAtOnce) {
  ui::REDUCED_MOTION = true;
  Popup p = with_options(3);
  ui::Ui ui = h.ui();
  p.show(ui, 0, {0, 0, 0.5f, 0.34f});
  // Drawn at the very time of show, so any fade still running would give an alpha below 1.
  auto alpha = frame(p, 0);
  ASSERT_TRUE(alpha.has_value());
  EXPECT_FLOAT_EQ(*alpha, 1.0f);
  EXPECT_FALSE(p.fader.running());
  (void)tap(p, {0.25f, 0.05f}, 0.1f);
  EXPECT_FALSE(p.shown);
  EXPECT_FALSE(frame(p, 0.1f).has_value());
}

TEST_F(PopupTest, EmptyListIsAnEmptyPanel) {
  Popup p;
  open(p, {0, 0, 0.5f, 0.34f});
  EXPECT_TRUE(frame(p, 1).has_value());
  // The tap lands inside the panel where there is no row. It is consumed, but neither selects nor
  // closes.
  EXPECT_TRUE(tap(p, {0.25f, 0.2f}, 1));
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.selected, kNoSelection);
}

TEST_F(PopupTest, ButtonOpensUnderItselfAndSwallowsTheClosingSlide) {
  tarvo::popup::PopupButton b;
  b.popup.set_options({"English", "Deutsch"});
  b.popup.selected = 7;  // stale: the face stays empty rather than reading past the list
  {
    ui::Ui ui = h.ui();
    b.render(ui, {0.2f, 0.1f, 0.3f, 0.08f}, 0);
  }
  EXPECT_FALSE(b.popup.shown);
  b.popup.selected = 0;
  // Set by hand in place of a real tap; the next render acts on the flag and clears it, so one
  // click opens the menu once.
  b.clicked = true;
  {
    ui::Ui ui = h.ui();
    b.render(ui, {0.2f, 0.1f, 0.3f, 0.08f}, 0);
  }
  EXPECT_FALSE(b.clicked);
  ASSERT_TRUE(b.popup.shown);
  // The face spans x 0.2 to 0.5 and ends at y 0.18. The panel, 0.4 wide, shares its right edge:
  // 0.5 - 0.4 = 0.1. Its top lies 0.007 below the face, at 0.187.
  EXPECT_NEAR(b.popup.rect.x, 0.1f, 1e-5f);
  EXPECT_NEAR(b.popup.rect.y, 0.187f, 1e-5f);
  EXPECT_NEAR(b.popup.rect.w, 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(b.popup.rect.h, 0.34f);
  // Inside the panel is consumed; outside it starts the dismissal.
  EXPECT_TRUE(b.touch(PageHarness::touch(TouchPhase::Started, {0.9f, 0.9f}), 0.5f));
  EXPECT_TRUE(b.touch(PageHarness::touch(TouchPhase::Ended, {0.9f, 0.9f}), 0.5f));
  EXPECT_FALSE(b.popup.shown);
  EXPECT_TRUE(b.touch(PageHarness::touch(TouchPhase::Started, {0.9f, 0.9f}), 0.6f));  // closing slide
  // The menu closed at 0.5 and its fade takes 0.4 s, so an update at 1.0 ends it. From then on the
  // button no longer swallows touches outside its face.
  b.update(1.0f);
  EXPECT_FALSE(b.touch(PageHarness::touch(TouchPhase::Started, {0.9f, 0.9f}), 1.0f));
}

}  // namespace
