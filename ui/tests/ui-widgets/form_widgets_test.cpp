// The keyed slider and check box of the forms, and the value rules of both sliders.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/form_fixture.h"
#include "ui/slider_rules.h"
#include "ui/text_button.h"
#include "ui/ui.h"

namespace {

using namespace formtest;
using ui::FORM_COLOR;
using ui::Ui;
using ui::WHITE;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The knob test finds the knob among the drawn quads by this colour, so it has to match the
// slider's own.
constexpr Color kKnob{33.0f / 255, 150.0f / 255, 243.0f / 255, 1};

// The fraction along the track is turned into a value, snapped to the step and then held within
// the range. Unusable settings give no value at all, which tells the caller to leave its own
// unchanged.
TEST(SliderRules, DragSnapsAndStaysInTheRange) {
  struct Case {
    const char* name;
    float min, max, step, f;
    std::optional<float> want;
  };
  // In the first case 0.513 of 2 is 1.026, or 20.52 steps of 0.05, which rounds to 21 steps and
  // 1.05. The range is applied after snapping: 0.95 with a step of 0.1 snaps up to 1.0 and is
  // brought back to 0.95.
  const std::vector<Case> cases = {
      {"snaps halves away from zero", 0, 2, 0.05f, 0.513f, 1.05f},
      {"left of the track", 0, 2, 0.05f, -0.3f, 0.0f},
      {"right of the track", 0, 2, 0.05f, 1.4f, 2.0f},
      {"37 % of 0..20 in tenths", 0, 20, 0.1f, 0.37f, 7.4f},
      {"a minimum off the grid is kept", 0.02f, 1, 0.05f, 0.0f, 0.02f},
      {"a maximum off the grid is kept", 0, 0.95f, 0.1f, 1.0f, 0.95f},
      {"a fraction that is not a number is the left end", 0, 2, 0.5f, kNaN, 0.0f},
      {"an empty range changes nothing", 1, 1, 0.1f, 0.5f, std::nullopt},
      {"a reversed range changes nothing", 2, 1, 0.1f, 0.5f, std::nullopt},
      {"a step of 0 changes nothing", 0, 1, 0, 0.5f, std::nullopt},
      {"a negative step changes nothing", 0, 1, -0.1f, 0.5f, std::nullopt},
      {"a step that is not a number changes nothing", 0, 1, kNaN, 0.5f, std::nullopt},
      {"a range that is not a number changes nothing", kNaN, 1, 0.1f, 0.5f, std::nullopt},
      {"an infinite range gives nothing usable", -kInf, kInf, 0.1f, 0.5f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = ui::slider_drag_value(c.min, c.max, c.step, c.f);
    // Fatal on a mismatch, because the comparison below reads both values.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.want);
    }
  }
}

// The buttons add or subtract one step and clamp the result: 0.03 - 0.05 would be -0.02 and
// becomes 0, and 19.95 + 0.1 would be 20.05 and becomes 20.
TEST(SliderRules, StepsStopAtTheEndsWithoutSnapping) {
  using ui::slider_step_down;
  using ui::slider_step_up;
  EXPECT_FLOAT_EQ(*slider_step_down(0, 20, 0.05f, 0.03f), 0.0f);
  EXPECT_FLOAT_EQ(*slider_step_up(0, 20, 0.1f, 19.95f), 20.0f);
  EXPECT_FLOAT_EQ(*slider_step_down(0, 20, 0.1f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(*slider_step_up(0, 20, 0.1f, 20.0f), 20.0f);
  // Off the grid it stays off the grid.
  EXPECT_FLOAT_EQ(*slider_step_up(0, 20, 0.1f, 1.03f), 1.13f);
  // A value that is not a number goes to the end stepped towards.
  EXPECT_FLOAT_EQ(*slider_step_down(0, 20, 0.1f, kNaN), 0.0f);
  EXPECT_FLOAT_EQ(*slider_step_up(0, 20, 0.1f, kNaN), 20.0f);
  // The same unusable ranges and steps as for a drag give no value here.
  EXPECT_FALSE(slider_step_down(1, 1, 0.1f, 1));
  EXPECT_FALSE(slider_step_up(0, 1, 0, 0.5f));
}

// The slider is keyed by its label, so a grab made in one frame is still held in the next as long
// as the label stays the same.
class FormSlider : public FormTest {
 protected:
  // Draws the slider and returns the track's centre line (the returned height − 0.025).
  float draw(std::vector<Touch> touches, float& value, std::pair<float, float> range = {0, 20},
             float step = 0.1f, const char* label = "Difficulty") {
    const Rect r = frame(std::move(touches), [&](Ui& ui) { return ui.slider(label, range, step, value); });
    // The track is 0.3 wide, and the two step buttons take up the 0.13 to its right.
    EXPECT_FLOAT_EQ(r.w, 0.3f + 0.13f);
    return r.h - 0.025f;
  }
};

TEST_F(FormSlider, DragSetsTheSnappedValueAndTheCaptionShowsThreeDecimals) {
  float value = 10;
  // A frame without touches, drawn only to learn the height of the track.
  const float y = draw({}, value);
  draw({touch(1, TouchPhase::Started, 0.15f, y)}, value);
  EXPECT_EQ(value, 10.0f);  // a grab alone changes nothing
  // 0.37 of the 0.3 track is 0.37 of the range 0 to 20, hence 7.4. A held touch may stray 0.2 off
  // the line and still drag.
  draw({touch(1, TouchPhase::Moved, 0.37f * 0.3f, y + 0.2f)}, value);
  EXPECT_FLOAT_EQ(value, 7.4f);  // the vertical position does not matter
  // The release sets the value too: 0.4 lies beyond the end of the track, so the value stops at
  // 20.
  draw({touch(1, TouchPhase::Ended, 0.4f, y)}, value);
  EXPECT_FLOAT_EQ(value, 20.0f);
  // Released: a later touch elsewhere does not move it.
  draw({touch(1, TouchPhase::Moved, 0.0f, y)}, value);
  EXPECT_FLOAT_EQ(value, 20.0f);

  value = 7.4f;
  draw({}, value);
  const std::vector<QuadVertex> got = glyphs();
  frame({}, [](Ui& ui) { ui.text("Difficulty: 7.400").size(0.4f).draw(); });
  const std::vector<QuadVertex> want = glyphs();
  // The frame may hold further glyphs after the caption, so only as many as the reference text has
  // are compared. Matching positions mean the same text at the same place.
  ASSERT_GE(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].position[0], want[i].position[0]) << i;
    EXPECT_FLOAT_EQ(got[i].position[1], want[i].position[1]) << i;
  }
}

// Each attempt presses and then moves to the left end. A grab would give 0, so a value still at 10
// means there was none.
TEST_F(FormSlider, OnlyAStartedTouchOnTheTrackGrabsAndTheFirstTouchThereDecides) {
  float value = 10;
  const float y = draw({}, value);
  // A touch already moving over the track is the first one there: it grabs nothing and
  // the start behind it is not looked at.
  draw({touch(1, TouchPhase::Moved, 0.1f, y), touch(2, TouchPhase::Started, 0.1f, y)}, value);
  // The second touch did start on the track, but the moving one ahead of it was looked at first.
  draw({touch(2, TouchPhase::Moved, 0.0f, y)}, value);
  EXPECT_EQ(value, 10.0f);
  // Just outside the widened track.
  draw({touch(3, TouchPhase::Started, 0.1f, y + 0.016f)}, value);
  draw({touch(3, TouchPhase::Moved, 0.0f, y)}, value);
  EXPECT_EQ(value, 10.0f);
  // The widened left end grabs.
  draw({touch(4, TouchPhase::Started, -0.012f, y)}, value);
  draw({touch(4, TouchPhase::Moved, 0.0f, y)}, value);
  EXPECT_EQ(value, 0.0f);
}

TEST_F(FormSlider, StepButtonsStepAndStopAtTheEnds) {
  float value = 0.03f;
  const float y = draw({}, value, {0, 20}, 0.05f);
  const auto press = [&](float x) {
    draw({touch(9, TouchPhase::Started, x, y)}, value, {0, 20}, 0.05f);
    draw({touch(9, TouchPhase::Ended, x, y)}, value, {0, 20}, 0.05f);
  };
  // The centres of the two buttons, measured from the end of the 0.3 track.
  const float minus = 0.3f + 0.045f, plus = 0.3f + 0.105f;
  // The value starts at 0.03, less than one step of 0.05 above the minimum, so stepping down lands
  // on 0 and not below it.
  press(minus);
  EXPECT_FLOAT_EQ(value, 0.0f);
  press(plus);
  EXPECT_FLOAT_EQ(value, 0.05f);
  value = 19.98f;
  press(plus);
  EXPECT_FLOAT_EQ(value, 20.0f);
}

// Drags and taps on a slider with unusable settings must change nothing, yet its knob still needs
// a sensible place.
TEST_F(FormSlider, KnobOfAnEmptyRangeAndUnusableSlidersKeepTheirValue) {
  struct Case {
    const char* name;
    std::pair<float, float> range;
    float step;
    float value;
    float knob_x;  // the knob's centre
  };
  // With an empty range the knob's place cannot come from a division by its length: a value on the
  // range goes to the left end and one above it to the right end. The reversed range still
  // divides: (0.5 - 1) / (0 - 1) is 0.5, the middle of the track at 0.15.
  const std::vector<Case> cases = {
      {"empty range, value on it", {1, 1}, 0.1f, 1, 0},
      {"empty range, value above it", {1, 1}, 0.1f, 2, 0.3f},
      {"step 0", {0, 1}, 0, 0.5f, 0.15f},
      {"step not a number", {0, 1}, kNaN, 0.5f, 0.15f},
      {"reversed range", {1, 0}, 0.1f, 0.5f, 0.15f},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A label of its own gives each case separate widget state, so no grab carries over from the
    // case before.
    const std::string label = c.name;
    float value = c.value;
    const float y = draw({}, value, c.range, c.step, label.c_str());
    EXPECT_NEAR(bounds(filled(kKnob)).center().x, c.knob_x, 1e-3f);
    ++id;
    const auto n = static_cast<std::uint64_t>(id);
    draw({touch(n, TouchPhase::Started, c.knob_x, y)}, value, c.range, c.step, label.c_str());
    draw({touch(n, TouchPhase::Moved, 0.05f, y)}, value, c.range, c.step, label.c_str());
    draw({touch(n, TouchPhase::Ended, 0.05f, y)}, value, c.range, c.step, label.c_str());
    // The centres of the minus and the plus button, so both steps are tried as well as the drag.
    for (const float x : {0.345f, 0.405f}) {
      draw({touch(n, TouchPhase::Started, x, y)}, value, c.range, c.step, label.c_str());
      draw({touch(n, TouchPhase::Ended, x, y)}, value, c.range, c.step, label.c_str());
    }
    // Compared exactly, since even a rounding of the value would count as a change.
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(FormTest, CheckboxTogglesOnItsLabelAndKeepsATallEnoughTouchRect) {
  bool value = false;
  const auto draw = [&](std::vector<Touch> touches, const char* label = "Force") {
    return frame(std::move(touches), [&](Ui& ui) { return ui.checkbox(label, value); });
  };
  const Rect r = draw({});
  EXPECT_FLOAT_EQ(r.x, 0.015f);
  EXPECT_GE(r.h, 0.08f);
  EXPECT_FALSE(filled(FORM_COLOR).empty());  // off: the dark box

  // A tap on the label, right of the box.
  const float x = r.x + r.w - 0.01f, y = r.y + 0.01f;
  // The box toggles when the touch ends, so the tap takes two frames.
  draw({touch(1, TouchPhase::Started, x, y)});
  draw({touch(1, TouchPhase::Ended, x, y)});
  EXPECT_TRUE(value);
  // Drawn once more after the tap, so that the frame examined shows the new value from the start.
  draw({});
  EXPECT_FALSE(filled(WHITE).empty());  // on: the white box
  draw({touch(2, TouchPhase::Started, 0.03f, y)});
  // A resting finger keeps the box pressed, and the value does not change until the release.
  draw({touch(2, TouchPhase::Stationary, 0.03f, y)});
  EXPECT_FALSE(filled({1, 1, 1, 0.5f}).empty());  // pressed: half alpha
  draw({touch(2, TouchPhase::Ended, 0.03f, y)});
  // A tap on the box itself toggles just as one on the label does, here back to off.
  EXPECT_FALSE(value);

  // A one-letter label is lower than the box area needs: the rect is still 0.08 high.
  const Rect small = draw({}, ".");
  EXPECT_FLOAT_EQ(small.h, 0.08f);
}

}  // namespace
