#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/form_fixture.h"
#include "ui/text_button.h"
#include "ui/ui.h"

namespace {

using namespace formtest;
using ui::FORM_COLOR;
using ui::Ui;

Color face(float alpha) { return {FORM_COLOR.r, FORM_COLOR.g, FORM_COLOR.b, alpha}; }

class TextButton : public FormTest {
 protected:
  const Rect rect{0, 0, 0.4f, 0.1f};
  // The face alpha drawn this frame: 1, 0.5, or 0 when neither face was drawn.
  float drawn_alpha() {
    if (!filled(face(1.0f)).empty()) return 1.0f;
    if (!filled(face(0.5f)).empty()) return 0.5f;
    return 0;
  }
};

TEST_F(TextButton, PressShowsFromTheNextFrameAndAReleaseInsideClicksOnce) {
  struct Frame {
    std::vector<Touch> touches;
    float alpha;  // of the face drawn this frame
    bool clicked;
  };
  const std::vector<Frame> frames = {
      {{}, 1.0f, false},
      {{touch(1, TouchPhase::Started, 0.1f, 0.05f)}, 1.0f, false},
      {{touch(1, TouchPhase::Stationary, 0.1f, 0.05f)}, 0.5f, false},
      {{touch(1, TouchPhase::Ended, 0.2f, 0.05f)}, 0.5f, true},
      {{}, 1.0f, false},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const bool clicked = frame(frames[i].touches, [&](Ui& ui) { return ui.text_button("ok", rect, "OK"); });
    EXPECT_EQ(clicked, frames[i].clicked);
    EXPECT_EQ(drawn_alpha(), frames[i].alpha);
  }
}

TEST_F(TextButton, ANewIdIsAtRestAndATouchFromAnEarlierFrameCannotClickIt) {
  EXPECT_EQ(ui::find_widget_state("fresh"), nullptr);
  const bool clicked = frame({touch(4, TouchPhase::Ended, 0.1f, 0.05f)},
                             [&](Ui& ui) { return ui.text_button("fresh", rect, "Fresh"); });
  EXPECT_FALSE(clicked);
  EXPECT_EQ(drawn_alpha(), 1.0f);
  ASSERT_NE(ui::find_widget_state("fresh"), nullptr);
  EXPECT_FALSE(*ui::find_widget_state("fresh"));
}

TEST_F(TextButton, TwoButtonsUnderOneIdSharePressState) {
  const Rect other{0, 0.3f, 0.4f, 0.1f};
  frame({touch(1, TouchPhase::Started, 0.1f, 0.05f)}, [&](Ui& ui) {
    ui.text_button("same", rect, "A");
    ui.text_button("same", other, "B");
  });
  // Next frame: the second button, never touched itself, is drawn pressed too.
  frame({touch(1, TouchPhase::Stationary, 0.1f, 0.05f)}, [&](Ui& ui) { ui.text_button("same", other, "B"); });
  EXPECT_EQ(drawn_alpha(), 0.5f);
  // A different id is not affected.
  frame({touch(1, TouchPhase::Stationary, 0.1f, 0.05f)}, [&](Ui& ui) { ui.text_button("else", other, "B"); });
  EXPECT_EQ(drawn_alpha(), 1.0f);
}

TEST_F(TextButton, LabelIsCentredAndCutToTheButtonWidth) {
  frame({}, [&](Ui& ui) { ui.text_button("short", rect, "OK"); });
  const Box s = bounds(glyphs());
  EXPECT_NEAR(s.center().x, 0.2f, 0.01f);
  EXPECT_NEAR(s.center().y, 0.05f, 0.01f);

  const std::string long_text(60, 'W');
  frame({}, [&](Ui& ui) { ui.text_button("long", rect, long_text); });
  const Box l = bounds(glyphs());
  EXPECT_GE(l.x0, rect.x - 1e-4f);
  EXPECT_LE(l.x1, rect.x + rect.w + 1e-4f);
  // One line: the label does not wrap below the button.
  EXPECT_LE(l.y1, rect.y + rect.h);
}

}  // namespace

namespace {

// Outside the scissor in force a button draws nothing, yet its touches are still followed;
// a button the scissor cuts only in part is drawn whole (the scissor trims its pixels).
TEST_F(TextButton, OutsideTheScissorNothingIsDrawnButTouchesCount) {
  const Rect clip{0, 0.5f, 1.0f, 0.4f};
  struct Case {
    const char* what;
    Rect button;
    bool drawn;
  } cases[] = {
      {"inside", {0, 0.6f, 0.4f, 0.1f}, true},
      {"partly inside", {0, 0.45f, 0.4f, 0.1f}, true},
      {"wholly above", rect, false},
      {"wholly below", {0, 1.0f, 0.4f, 0.1f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float x = c.button.x + 0.1f, y = c.button.y + 0.05f;
    bool clicked = false;
    for (auto phase : {TouchPhase::Started, TouchPhase::Ended}) {
      clicked = frame({touch(7, phase, x, y)}, [&](Ui& ui) {
        return ui.scissor(clip, [&](Ui& u) { return u.text_button(c.what, c.button, "Row"); });
      });
    }
    EXPECT_TRUE(clicked);
    EXPECT_EQ(drawn_alpha() != 0, c.drawn);
  }
}

}  // namespace
