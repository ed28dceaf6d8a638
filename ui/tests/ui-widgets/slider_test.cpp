// The settings-row slider record: its chips, the knob grab and drag, and its layout.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/form_fixture.h"
#include "ui/slider.h"
#include "ui/ui.h"

namespace {

using namespace formtest;
using ui::LineCap;
using ui::Slider;
using ui::Ui;

// The rect whose track runs from x 0 to 1 at height 0 (the track starts 0.1 + 0.2 w left of
// the rect and is 1.2 w long).
constexpr float kW = 1.0f / 1.2f;
constexpr Rect kRow{0.1f + 0.2f * kW, -0.05f, kW, 0.1f};

class SliderRow : public FormTest {
 protected:
  void draw(Slider& s, float value) {
    frame({}, [&](Ui& ui) { s.render(ui, kRow, 0, value, "v"); });
  }
  // A press and release at `x` on the chips' line, the result of the release.
  std::optional<bool> tap(Slider& s, float x, float& value) {
    s.touch(touch(7, TouchPhase::Started, x, 0), 0, value);
    return s.touch(touch(7, TouchPhase::Ended, x, 0), 1, value);
  }
  static constexpr float kMinusX = -0.092f + 0.026f;  // chip centres
  static constexpr float kPlusX = 1.04f + 0.026f;
};

TEST_F(SliderRow, ChipsStepAndStopAtTheEnds) {
  Slider s(0, 2, 0.05f);
  float value = 0;
  draw(s, value);
  EXPECT_EQ(tap(s, kMinusX, value), true);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(tap(s, kPlusX, value), true);
  EXPECT_FLOAT_EQ(value, 0.05f);
  value = 2;
  EXPECT_EQ(tap(s, kPlusX, value), true);
  EXPECT_EQ(value, 2.0f);
}

TEST_F(SliderRow, DragSnapsAndIsKeptInTheRange) {
  struct Case {
    float min, max, step;
    float to_x;
    float want;
  };
  const std::vector<Case> cases = {
      {0, 2, 0.05f, 0.513f, 1.05f},  // 1.026 / 0.05 = 20.52 rounds to 21
      {0, 2, 0.05f, -0.3f, 0.0f},      {0, 2, 0.05f, 1.4f, 2.0f},
      {0.02f, 1, 0.05f, -0.3f, 0.02f},  // the snapped 0 lies below the minimum
      {0, 0.95f, 0.1f, 1.4f, 0.95f},    // the snapped 1 lies above the maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to_x);
    Slider s(c.min, c.max, c.step);
    float value = c.min;
    draw(s, value);
    EXPECT_EQ(s.touch(touch(1, TouchPhase::Started, s.knob_x, 0), 0, value), false);
    EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, c.to_x, 0.3f), 0, value), true);
    EXPECT_FLOAT_EQ(value, c.want);
    EXPECT_EQ(s.touch(touch(1, TouchPhase::Ended, c.to_x, 0.3f), 0, value), false);
    EXPECT_EQ(s.drag.state, ui::SliderDrag::State::Idle);
  }
}

TEST_F(SliderRow, GrabNeedsTheKnobThenASidewaysMoveOfTheSameFinger) {
  Slider s(0, 2, 0.05f);
  float value = 1;
  draw(s, value);
  EXPECT_NEAR(s.knob_x, 0.5f, 1e-6f);
  // Exactly 0.028 from the knob centre is on it; 0.03 is not.
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Started, s.knob_x, 0.03f), 0, value), std::nullopt);
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, s.knob_x, 0.028f), 0, value), std::nullopt);  // not a start
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Started, s.knob_x, 0.028f), 0, value), false);
  // Another finger is not for the slider.
  EXPECT_EQ(s.touch(touch(2, TouchPhase::Moved, 0.9f, 0), 0, value), std::nullopt);
  // Less than 0.05 sideways changes nothing; 0.05 starts the drag at the finger.
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, s.knob_x + 0.04f, 0), 0, value), false);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, s.knob_x + 0.0625f, 0), 0, value), true);
  EXPECT_FLOAT_EQ(value, 1.15f);  // 0.5625 × 2 = 1.125, halfway rounds up to 23 steps
  // Dragging back inside 0.05 of the start keeps dragging.
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, s.knob_x, 0), 0, value), true);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Cancelled, s.knob_x, 0), 0, value), false);
  EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, 0.9f, 0), 0, value), std::nullopt);
}

TEST_F(SliderRow, NothingIsForTheSliderBeforeItsFirstRender) {
  Slider s(0, 2, 0.05f);
  float value = 1;
  for (const Touch& t : {touch(1, TouchPhase::Started, 0.0f, 0), touch(1, TouchPhase::Ended, 0.0f, 0),
                         touch(2, TouchPhase::Started, 1.0f, 0), touch(2, TouchPhase::Ended, 1.0f, 0)}) {
    EXPECT_EQ(s.touch(t, 0, value), std::nullopt);
  }
  EXPECT_EQ(value, 1.0f);
}

TEST_F(SliderRow, UnusableRangesAndStepsNeverChangeTheValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float min, max, step;
  };
  for (const Case& c : {Case{"min = max", 1, 1, 0.1f}, Case{"min > max", 2, 1, 0.1f}, Case{"step 0", 0, 2, 0},
                        Case{"negative step", 0, 2, -0.5f}, Case{"step not a number", 0, 2, nan}}) {
    SCOPED_TRACE(c.name);
    Slider s(c.min, c.max, c.step);
    float value = 1;
    draw(s, value);
    EXPECT_EQ(tap(s, kMinusX, value), false);
    EXPECT_EQ(tap(s, kPlusX, value), false);
    if (std::isfinite(s.knob_x)) {
      s.touch(touch(1, TouchPhase::Started, s.knob_x, 0), 0, value);
      EXPECT_EQ(s.touch(touch(1, TouchPhase::Moved, 0.9f, 0), 0, value), false);
    }
    EXPECT_EQ(value, 1.0f);
  }
}

TEST_F(SliderRow, LayoutAndTheSquareCapsItLeaves) {
  Slider s(0, 2, 0.05f);
  frame({}, [&](Ui& ui) {
    s.render(ui, kRow, 0, 0.5f, "0.50");
    EXPECT_EQ(ui.stroke_options.start_cap, LineCap::Square);
    EXPECT_EQ(ui.stroke_options.end_cap, LineCap::Square);
  });
  EXPECT_NEAR(s.track.x, 0, 1e-6f);
  EXPECT_NEAR(s.track.w, 1, 1e-6f);
  EXPECT_NEAR(s.knob_x, 0.25f, 1e-6f);
  // The part left of the knob is dark, the rest light; the knob is a white disc.
  const Box dark = bounds(filled({42.0f / 255, 50.0f / 255, 60.0f / 255, 0.8f}));
  const Box light = bounds(filled({1, 1, 1, 0.8f}));
  EXPECT_NEAR(dark.x0, -0.01f, 2e-3f);  // round caps reach half the width beyond the ends
  EXPECT_NEAR(dark.x1, 0.25f + 0.01f, 2e-3f);
  EXPECT_NEAR(light.x1, 1.01f, 2e-3f);
  // The chips: white, 0.04 off the track's ends.
  const Box chips = bounds(filled(ui::WHITE));
  EXPECT_NEAR(chips.x0, -0.092f, 2e-3f);
  EXPECT_NEAR(chips.x1, 1.092f, 2e-3f);
}

}  // namespace
