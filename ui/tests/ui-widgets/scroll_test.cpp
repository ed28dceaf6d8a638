/*
 * Drives ui::Scroll with hand-made touches, wheel events and clock times, and checks the offset,
 * speed, limits and clipping that result. A view takes input once it has a size and has been
 * rendered: rendering stores the inverse transform that maps touches and the mouse into the view,
 * and the limits the offset settles within. Touches then move the offset directly, a release may
 * leave a speed behind, and update carries that speed on. Times are absolute seconds, so each call
 * measures its step from the last time stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "ui/frame_input.h"
#include "ui/scroll.h"
#include "framework/context.h"

namespace {

using framework::IRect;
using framework::Rect;
using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;
using namespace ui;
using uitest::UiTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// x stays at 0.5, the middle of a view one unit wide, so y alone decides whether a touch lands
// inside. Pass another `id` to act as a second finger.
Touch touch(TouchPhase phase, float y, std::uint64_t id = 1) { return {id, phase, {0.5f, y}, 0}; }

class Scrolls : public UiTest {
 protected:
  // A vertical view of (1, 0.5) at the origin over content of (1, `content_h`).
  void draw(Scroll& s, float content_h = 2, Mat3 transform = {}) {
    Ui ui = make_ui();
    ui.transform = transform;
    // The size has to be in place before render, which derives the limit from it: content 2 high
    // in a view of 0.5 gives 1.5.
    s.set_size(1, 0.5f);
    s.render(ui, [&](Ui&) { return Vec2{1, content_h}; });
  }
  // The content's own origin, as the batcher receives it.
  Vec2 drawn_origin(Scroll& s, Mat3 transform = {}) {
    Ui ui = make_ui();
    ui.transform = transform;
    Vec2 origin;
    s.render(ui, [&](Ui& u) {
      origin = u.to_global(0, 0);
      return Vec2{1, 2};
    });
    return origin;
  }
};

TEST_F(Scrolls, DragTapAndOverscroll) {
  {
    SCOPED_TRACE("never rendered: touches are refused");
    Scroll s;
    s.set_size(1, 0.5f);
    EXPECT_FALSE(s.touch(touch(TouchPhase::Started, 0.2f), 0));
    EXPECT_FALSE(s.touch(touch(TouchPhase::Moved, 0.0f), 0.1f));
    EXPECT_EQ(s.offset(), 0);
    EXPECT_FALSE(s.contains({0.5f, 0.2f}));
  }
  struct Case {
    std::string name;
    std::vector<std::pair<Touch, bool>> steps;  // with the answer expected
    float offset;
  };
  // The offset is the start height minus the current one, with the tap slack not taken off: 0.4 to
  // 0.39 leaves 0.01. That last move is again within 0.03 of the start, yet answers true because
  // the drag has already begun.
  const std::vector<Case> cases = {
      {"starting outside is refused",
       {{touch(TouchPhase::Started, 0.6f), false}, {touch(TouchPhase::Moved, 0.1f), false}},
       0},
      {"a move of 0.02 is a tap candidate, beyond 0.03 a drag for every later move",
       {{touch(TouchPhase::Started, 0.4f), false},
        {touch(TouchPhase::Moved, 0.38f), false},
        {touch(TouchPhase::Moved, 0.3f), true},
        {touch(TouchPhase::Moved, 0.39f), true},
        {touch(TouchPhase::Ended, 0.39f), true}},
       0.01f},
      {"a tap ends without dragging",
       {{touch(TouchPhase::Started, 0.4f), false}, {touch(TouchPhase::Ended, 0.41f), false}},
       0},
      {"dragging past the start stops at -0.33",
       {{touch(TouchPhase::Started, 0.0f), false}, {touch(TouchPhase::Moved, 2.0f), true}},
       -0.33f},
      {"dragging past the end stops at limit + 0.33",
       {{touch(TouchPhase::Started, 0.45f), false}, {touch(TouchPhase::Moved, -3.0f), true}},
       1.5f + 0.33f},
      {"another finger is ignored",
       {{touch(TouchPhase::Started, 0.4f), false}, {touch(TouchPhase::Moved, 0.1f, 2), false}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scroll s;
    draw(s);
    float t = 0;
    for (const auto& [tc, answer] : c.steps) EXPECT_EQ(s.touch(tc, t += 0.5f), answer);
    // No update has run, so this is the offset the touches alone left; an overscrolled one has not
    // begun to spring back.
    EXPECT_NEAR(s.offset(), c.offset, 1e-6);
  }
}

TEST_F(Scrolls, ReleaseFlingsAndPulls) {
  {
    SCOPED_TRACE("three samples at 1 unit/s give a speed of -0.4, decaying to 0.5 of itself in 0.4 s");
    Scroll s;
    draw(s, 20);
    // Far from both ends (the limit is 19.5), so no spring mixes with the fling.
    s.y_scroller.offset = 5;
    s.touch(touch(TouchPhase::Started, 0.0f), 0);
    EXPECT_TRUE(s.touch(touch(TouchPhase::Moved, 0.1f), 0.1f));
    EXPECT_TRUE(s.touch(touch(TouchPhase::Ended, 0.2f), 0.2f));
    EXPECT_NEAR(s.y_scroller.fling_velocity(), 1, 1e-4);
    // The sign flips because the offset grows as the finger moves up; the finger's 1 unit/s is
    // scaled by 0.4.
    EXPECT_NEAR(s.y_scroller.speed, -0.4f, 1e-5);
    EXPECT_EQ(s.y_scroller.last_time, 0.2f);
    s.update(0.6f);
    EXPECT_NEAR(s.y_scroller.speed, -0.2f, 1e-5);
    // The release counts towards the speed but does not move the content: 5 - 0.1 = 4.9, although
    // the finger ended at 0.2. The step then uses the speed from before its decay, -0.4 over 0.4
    // s.
    EXPECT_NEAR(s.offset(), 4.9f - 0.4f * 0.4f, 1e-5);
  }
  {
    SCOPED_TRACE("two samples give no fling");
    Scroll s;
    draw(s);
    s.touch(touch(TouchPhase::Started, 0.4f), 0);
    s.touch(touch(TouchPhase::Ended, 0.1f), 0.05f);
    EXPECT_EQ(s.y_scroller.speed, 0);
  }
  {
    SCOPED_TRACE("a release pulled 0.25 past the start flags that frame only");
    Scroll s;
    draw(s);
    s.touch(touch(TouchPhase::Started, 0.1f), 0);
    s.touch(touch(TouchPhase::Moved, 0.35f), 0.1f);
    s.touch(touch(TouchPhase::Ended, 0.35f), 0.1f);
    EXPECT_NEAR(s.offset(), -0.25f, 1e-6);
    EXPECT_TRUE(s.pulled_start());
    EXPECT_FALSE(s.pulled_end());
    s.update(0.2f);
    EXPECT_FALSE(s.pulled_start());
  }
  {
    SCOPED_TRACE("a release pulled past the end");
    Scroll s;
    draw(s);
    // Starts exactly at the limit, 2 - 0.5, so the drag of 0.15 ends at 1.65, wholly in the
    // overscroll.
    s.y_scroller.offset = 1.5f;
    s.touch(touch(TouchPhase::Started, 0.4f), 0);
    s.touch(touch(TouchPhase::Moved, 0.25f), 0.1f);
    s.touch(touch(TouchPhase::Ended, 0.25f), 0.1f);
    EXPECT_TRUE(s.pulled_end());
  }
}

TEST_F(Scrolls, PhysicsSettles) {
  struct Case {
    std::string name;
    float content_h;
    std::optional<float> page;
    float offset, speed;
    std::optional<float> goto_;
    float settles_at;
    float tolerance = 0.02f;
  };
  // A speed of 1 that halves in 0.4 s covers 0.4 / ln 2, about 0.577, in total; the tolerance
  // absorbs the error of finite steps. Pages snap to the nearest multiple: 0.7 / 0.5 = 1.4 goes to
  // page 1, 0.8 / 0.5 = 1.6 to page 2.
  const std::vector<Case> cases = {
      {"a free fling decays and stops where it ends", 20, std::nullopt, 5, 1, std::nullopt,
       5 + 0.4f / std::log(2.0f)},
      {"content smaller than the view springs back to 0", 0.3f, std::nullopt, 0, 1, std::nullopt, 0},
      {"an offset past the end springs back to the limit", 2, std::nullopt, 1.8f, 0, std::nullopt, 1.5f},
      {"pages of 0.5: 0.7 glides to 0.5", 2.5f, 0.5f, 0.7f, 0, std::nullopt, 0.5f},
      {"pages of 0.5: 0.8 glides to 1.0", 2.5f, 0.5f, 0.8f, 0, std::nullopt, 1.0f},
      // The glide hands over to a free decay within 0.01 of its target, so it may coast a little.
      {"goto glides to its target", 20, std::nullopt, 0, 0, 3.0f, 3.0f, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scroll s;
    draw(s, c.content_h);
    s.set_page(c.page);
    s.set_goto(c.goto_);
    s.y_scroller.offset = c.offset;
    s.y_scroller.speed = c.speed;
    // Ten seconds of frames, or 25 halvings of a free fling's speed, so what is left is
    // negligible.
    for (int i = 1; i <= 600; ++i) s.update(static_cast<float>(i) / 60);
    EXPECT_NEAR(s.offset(), c.settles_at, c.tolerance);
    EXPECT_FALSE(s.y_scroller.goto_);
  }
  // The first step of a page snap already points the right way.
  Scroll s;
  draw(s, 2.5f);
  s.set_page(0.5f);
  s.y_scroller.offset = 0.7f;
  s.update(1.0f / 60);
  EXPECT_LT(s.y_scroller.speed, 0);
  // The speed is still negative from the step before, so the new target has to turn it round
  // within one step.
  s.y_scroller.offset = 0.8f;
  s.update(2.0f / 60);
  EXPECT_GT(s.y_scroller.speed, 0);
}

TEST_F(Scrolls, WheelOverTheViewOnly) {
  Scroll s;
  s.set_size(1, 0.5f);
  collect_frame_input();  // the frame input's queue starts listening
  // 1600 × 900: window pixel (1000, 100) is UI (0.25, -0.4375).
  stage->mouse_motion_event(*ctx, 1000, 100);
  stage->mouse_wheel_event(*ctx, 0, -2);
  collect_frame_input();
  s.update(0.1f);  // never rendered: the wheel stays for others
  EXPECT_EQ(s.offset(), 0);
  Ui ui = make_ui();
  // Puts the view at y -0.5 to 0, under the mouse. The wheel collected earlier is still waiting,
  // since the update before the first render did not take it.
  ui.transform = Mat3::translation(0, -0.5f);
  s.render(ui, [](Ui&) { return Vec2{1, 3}; });
  s.set_goto(2.0f);
  s.update(0.2f);
  // Wheel down scrolls the content up by 0.1 a unit, and cancels the glide.
  EXPECT_NEAR(s.offset(), 0.2f, 1e-6);
  EXPECT_FALSE(s.y_scroller.goto_);
  EXPECT_EQ(take_wheel().y, 0);  // taken

  // A view away from the mouse leaves the wheel alone.
  stage->mouse_wheel_event(*ctx, 0, -1);
  collect_frame_input();
  Scroll other;
  other.set_size(1, 0.5f);
  Ui ui2 = make_ui();
  ui2.transform = Mat3::translation(-1, 0);
  other.render(ui2, [](Ui&) { return Vec2{1, 3}; });
  other.update(0.1f);
  EXPECT_EQ(other.offset(), 0);
  EXPECT_EQ(take_wheel().y, -1);
}

TEST_F(Scrolls, RenderShiftsOnceAndStoresBothLimits) {
  struct Case {
    std::string name;
    bool horizontal;
    Vec2 content;
    float x_limit, y_limit;
  };
  // Each limit is content minus view, never below 0: 3 - 1 = 2 across and 2 - 0.5 = 1.5 down. A
  // size that is not a number must also end as 0, or it would spread into the offset.
  const std::vector<Case> cases = {
      {"vertical", false, {3, 2}, 2, 1.5f},
      {"horizontal renders alike", true, {3, 2}, 2, 1.5f},
      {"content no larger than the view", false, {0.5f, 0.5f}, 0, 0},
      {"a size that is not a number", false, {kNaN, kNaN}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scroll s;
    s.horizontal = c.horizontal;
    s.set_size(1, 0.5f);
    s.x_scroller.offset = 0.25f;
    s.y_scroller.offset = 0.1f;
    Ui ui = make_ui();
    ui.transform = Mat3::translation(-0.5f, -0.2f);
    Vec2 origin;
    s.render(ui, [&](Ui& u) {
      origin = u.to_global(0, 0);
      return c.content;
    });
    // The shift by the offset must not leak into what the caller draws next.
    EXPECT_EQ(ui.transform, Mat3::translation(-0.5f, -0.2f));
    // Both offsets apply, once.
    EXPECT_NEAR(origin.x, -0.75f, 1e-6);
    EXPECT_NEAR(origin.y, -0.3f, 1e-6);
    EXPECT_EQ(s.x_scroller.limit, c.x_limit);
    EXPECT_EQ(s.y_scroller.limit, c.y_limit);
    // The inverse maps into the view, not into the content: its origin is (0, 0).
    ASSERT_TRUE(s.inverse);
    const Vec2 o = s.inverse->map_point({-0.5f, -0.2f});
    EXPECT_NEAR(o.x, 0, 1e-6);
    EXPECT_NEAR(o.y, 0, 1e-6);
    EXPECT_TRUE(s.contains({-0.5f, -0.2f}));
    EXPECT_FALSE(s.contains({0.5f, -0.2f}));  // the right edge is outside
    EXPECT_FALSE(s.contains({kNaN, 0}));
  }
}

TEST_F(Scrolls, ASingularTransformKeepsThePreviousInverse) {
  Scroll s;
  draw(s, 2, Mat3::translation(0, -0.2f));
  const std::optional<Mat3> before = s.inverse;
  ASSERT_TRUE(before);
  // A scale of 0 on one axis flattens the view, so the matrix has no inverse to store.
  draw(s, 2, Mat3::scale(0, 1));
  EXPECT_EQ(s.inverse, before);
  // Touches still map by where the view was last drawn with an inverse.
  EXPECT_FALSE(s.touch(touch(TouchPhase::Started, 0.0f), 0));
  // An accepted press answers false just as a refused one does; the state tells them apart.
  EXPECT_EQ(s.y_scroller.state, DragState::Pressed);

  Scroll never;
  draw(never, 2, Mat3::scale(0, 0));
  EXPECT_FALSE(never.inverse);
  EXPECT_FALSE(never.touch(touch(TouchPhase::Started, 0.1f), 0));
}

TEST_F(Scrolls, ClipModes) {
  // Returns the scissor in force inside the content and the one right after render. The second is
  // read within `body`, while the outer scissor still applies.
  const auto clip_of_content = [&](Scroll& s, std::optional<Rect> outer) {
    Ui ui = make_ui();
    std::optional<IRect> inside, after;
    const auto body = [&](Ui& u) {
      s.render(u, [&](Ui& c) {
        inside = c.scissor_rect;
        // Gives the batcher something to draw, so the mask case has a draw call to inspect.
        c.fill_rect({0, 0, 0.1f, 0.1f}, WHITE);
        return Vec2{1, 1};
      });
      after = u.scissor_rect;
    };
    if (outer)
      ui.scissor(*outer, body);
    else
      body(ui);
    return std::pair{inside, after};
  };
  {
    SCOPED_TRACE("a scissor nests inside an outer one, which is in force again afterwards");
    Scroll s;
    s.set_size(1, 0.5f);
    // UI (0, 0, 1, 0.5) is pixels (800, 450, 400, 200); the outer one (400, 450, 600, 100).
    const auto [inside, after] = clip_of_content(s, Rect{-0.5f, 0, 0.75f, 0.125f});
    // The outer scissor ends at x 1000 and y 550 and the view begins at 800 and 450, which leaves
    // 200 by 100.
    EXPECT_EQ(inside, (IRect{800, 450, 200, 100}));
    EXPECT_EQ(after, (IRect{400, 450, 600, 100}));
  }
  {
    SCOPED_TRACE("none leaves the content unclipped");
    Scroll s;
    s.clip = ClipMode::None;
    s.set_size(1, 0.5f);
    const auto [inside, after] = clip_of_content(s, std::nullopt);
    EXPECT_FALSE(inside);
    EXPECT_FALSE(after);
  }
  {
    SCOPED_TRACE("the mask draws the content with the clip material and returns to the default");
    Scroll s;
    s.clip = ClipMode::Shader;
    s.set_size(1, 0.5f);
    const auto [inside, after] = clip_of_content(s, std::nullopt);
    EXPECT_FALSE(inside);
    const auto material = clip_material();
    ASSERT_TRUE(material);
    // The content's rect is the last thing drawn, so its call is the last in the batch.
    auto dc = quad().draw_call(quad().draw_calls_count() - 1);
    EXPECT_EQ(dc.pipeline, material->pipeline);
    // An empty pipeline means later draws use the default again; a leftover one would mask them
    // too.
    EXPECT_FALSE(quad().get_pipeline());
  }
}

}  // namespace
