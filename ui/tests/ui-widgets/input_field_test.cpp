// The form's text row: what its box shows, its layout, and how answers reach it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/form_fixture.h"
#include "ui/input.h"
#include "ui/input_field.h"
#include "ui/text_button.h"
#include "ui/ui.h"

namespace {

using namespace formtest;
using ui::InputParams;
using ui::Ui;
using Answer = std::optional<std::pair<std::string, std::string>>;

// Unmasked text ends at the first line feed, and a carriage return right before that feed goes
// with it, so "a\r\nb" shows "a" while "a\r" keeps its last character.
TEST(InputFieldText, FirstLineOrOneStarPerCharacter) {
  struct Case {
    std::string value;
    bool password;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a\nb", false, "a"},
      {"a\nb", true, "***"},  // the line break counts
      {"a\r\nb", false, "a"},
      {"a\r", false, "a\r"},                // a carriage return alone ends no line
      {"\u00e9\u00e9\u00e9", true, "***"},  // three two-byte characters
      {"\xff"
       "a",
       true, "**"},  // a stray byte counts as one
      {"", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ui::input_shown_text(c.value, c.password), c.shown);
  }
  EXPECT_EQ(ui::input_id("Name"), "input#Name");
}

class InputRow : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The pending request and its answer live outside the fixture, so a dialog left open by
    // another test would still be there without this.
    ui::reset_requests_for_tests();
  }
  void TearDown() override {
    ui::reset_requests_for_tests();
    FormTest::TearDown();
  }
  // Draws one frame holding a single text row with a box 0.5 wide and returns the row's rectangle.
  // `value` and `changed` are the caller's own variables, so an answer picked up in this frame
  // shows in them afterwards.
  Rect row(std::vector<Touch> touches, const char* label, std::string& value, bool& changed,
           bool password = false) {
    return frame(std::move(touches),
                 [&](Ui& ui) { return ui.input(label, value, InputParams{&changed, 0.5f, password}); });
  }
};

TEST_F(InputRow, RowRunsFromTheLabelToTheBoxEnd) {
  std::string value = "x";
  bool changed = false;
  const Rect r = row({}, "Composer", value, changed);
  // Measures the label alone with the settings the row is expected to use. Anchored at its right
  // end, it reaches left of x = 0, which is why r.x is negative.
  const Rect label = frame({}, [](Ui& ui) { return ui.text("Composer").anchor(1, 0).size(0.47f).measure(); });
  EXPECT_LT(r.x, 0);
  EXPECT_FLOAT_EQ(r.x, label.x);
  // The row adds 0.01 above and below the label, hence the extra 0.02 in its height.
  EXPECT_FLOAT_EQ(r.y, label.y - 0.01f);
  EXPECT_FLOAT_EQ(r.w, label.w + 0.02f + 0.5f);
  EXPECT_FLOAT_EQ(r.h, label.h + 0.02f);
}

TEST_F(InputRow, ATapAsksWithTheWholeValueAndTheAnswerReplacesIt) {
  std::string value = "first\nsecond";
  bool changed = false;
  const Rect r = row({}, "Intro", value, changed);
  // The point lies in the box at the row's mid height; the first frame, drawn without touches, is
  // needed to learn that height.
  const float x = 0.1f, y = r.y + r.h / 2;
  // A tap takes two frames with the same touch id: pressed in one, released in the next.
  row({touch(1, TouchPhase::Started, x, y)}, "Intro", value, changed);
  row({touch(1, TouchPhase::Ended, x, y)}, "Intro", value, changed);
  ASSERT_TRUE(ui::current_input_dialog());
  EXPECT_EQ(ui::current_input_dialog()->id, "input#Intro");
  EXPECT_EQ(ui::current_input_dialog()->text, "first\nsecond");
  EXPECT_EQ(value, "first\nsecond");  // unchanged until the answer comes
  EXPECT_FALSE(changed);

  // Plays the part of a confirmed dialog: the row finds the answer by its id when it is next
  // drawn.
  ui::return_input("input#Intro", "new");
  row({}, "Intro", value, changed);
  EXPECT_EQ(value, "new");
  EXPECT_TRUE(changed);
  EXPECT_EQ(ui::take_input(), Answer{});
}

TEST_F(InputRow, AnswersOfOtherRowsAreLeftForThemAndOneLabelSharesEverything) {
  std::string a = "a", b = "b";
  bool changed_a = false, changed_b = false;
  ui::return_input("input#Other", "text");
  row({}, "Mine", a, changed_a);
  EXPECT_EQ(a, "a");
  EXPECT_FALSE(changed_a);
  // Taking the answer here also empties the slot for the second half of the test.
  EXPECT_EQ(ui::take_input(), (Answer{{"input#Other", "text"}}));

  // Two rows under one label: the first to look takes the answer.
  ui::return_input("input#Same", "new");
  // The id is built from the label alone, so both rows look for "input#Same" and drawing order
  // decides. Rows that need answers of their own need different labels.
  frame({}, [&](Ui& ui) {
    ui.input("Same", a, 0.5f, changed_a);
    ui.input("Same", b, 0.5f, changed_b);
  });
  EXPECT_EQ(a, "new");
  EXPECT_EQ(b, "b");
  EXPECT_TRUE(changed_a);
  EXPECT_FALSE(changed_b);
}

TEST_F(InputRow, MaskedRowShowsStarsAndAsksMasked) {
  std::string value = "\u00e9\u00e9\u00e9";
  bool changed = false;
  const Rect r = row({}, "Password", value, changed, true);
  // Saved now, because glyphs() describes the latest frame. The value is three characters in six
  // bytes, so one star per byte would give three glyphs too many.
  const std::size_t masked_glyphs = glyphs().size();
  frame({}, [](Ui& ui) { ui.text("Password").anchor(1, 0).size(0.47f).draw(); });
  const std::size_t label_glyphs = glyphs().size();
  frame({}, [](Ui& ui) { ui.text("***").size(0.42f).draw(); });
  EXPECT_EQ(masked_glyphs, label_glyphs + glyphs().size());

  const float x = 0.1f, y = r.y + r.h / 2;
  row({touch(1, TouchPhase::Started, x, y)}, "Password", value, changed, true);
  row({touch(1, TouchPhase::Ended, x, y)}, "Password", value, changed, true);
  ASSERT_TRUE(ui::current_input_dialog());
  EXPECT_TRUE(ui::current_input_dialog()->masked);
}

}  // namespace
