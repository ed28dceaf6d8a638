// The number slider and the labelled input field.

#include <gmock/gmock.h>

#include "framework/toolkit/widgets/editbox.h"
#include "toolkit_fixture.h"

using namespace tktest;

namespace {

constexpr WidgetId SLIDER = 11, OTHER = 12;

InputKey ctrl(ToolkitKey k) { return {k, false, true}; }

// The filled 8 × 20 rectangles of a painter: the markers.
std::vector<Rect> markers(const ToolkitWindow& w) {
  // Markers are recognized by size and fill alone, so a change of the marker's size in the toolkit
  // must be repeated here.
  std::vector<Rect> out;
  for (const PaintCommand& c : w.painter.commands())
    if (const auto* r = std::get_if<cmd::Rectangle>(&c);
        r && r->fill && !r->outline && r->rect.w == 8 && r->rect.h == 20)
      out.push_back(r->rect);
  return out;
}

// Counts one window's own commands. The text in a field's box belongs to the field's window, so a
// count on the root finds the label only.
std::size_t glyph_count(const ToolkitWindow& w) {
  return std::count_if(w.painter.commands().begin(), w.painter.commands().end(),
                       [](const PaintCommand& c) { return std::holds_alternative<cmd::Glyph>(c); });
}

}  // namespace

class SliderTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    frame();  // the pointer is over the root window from here on
  }
  // The root window's row is 800 wide, the skin margin 2: W = 794, the bar starts at 55 and
  // is 644 long, the marker's left edge sits at 51 + fraction × 644.
  std::vector<Rect> sliders(float& value, float* other = nullptr, std::vector<InputKey> keys = {}) {
    std::vector<Rect> drawn;
    frame([&](ToolkitState& s) {
      s.frame_keys = keys;
      s.number_slider(SLIDER, "volume", 0, 1, value);
      if (other) s.number_slider(OTHER, "other", 0, 1, *other);
      drawn = markers(s.root_window);
    });
    return drawn;
  }
  // Inserts "missing" when nothing is stored, so a slider that has not stored a text shows up as
  // that word.
  std::string stored_text(WidgetId id = SLIDER) { return ui->state_store.get_or_insert(id, "missing"); }
  std::int32_t dragging(WidgetId id = SLIDER) { return ui->tree_states[derive_id(id, "draggingcursor")]; }
};

TEST_F(SliderTest, ShowsTwoDecimalsAndPlacesTheMarkerAlongTheBar) {
  float value = 0.5f;
  const std::vector<Rect> drawn = sliders(value);
  EXPECT_EQ(stored_text(), "0.50");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].x, 51 + 0.5f * 644);
  EXPECT_FLOAT_EQ(drawn[0].y, 0);
  // A value the caller changes is read back through its two-decimal text.
  value = 0.126f;
  (void)sliders(value);
  EXPECT_FLOAT_EQ(value, 0.13f);
  EXPECT_EQ(stored_text(), "0.13");
}

TEST_F(SliderTest, TypedTextSetsTheValueWhenItIsANumberClampedToTheRange) {
  struct Case {
    const char* typed;
    float value;
  };
  // Numbers outside 0 to 1 are clamped: 2 gives 1, −5 gives 0. The last four texts are no numbers
  // and leave the 0.75 set at the start, which neither clamping nor a fallback of 0 could produce.
  for (const Case& c : {Case{"2", 1}, Case{"-5", 0}, Case{"0.25", 0.25f}, Case{".5", 0.5f}, Case{"-", 0.75f},
                        Case{".", 0.75f}, Case{"1..2", 0.75f}, Case{"1-", 0.75f}}) {
    SCOPED_TRACE(c.typed);
    SetUp();
    float value = 0.75f;
    (void)sliders(value);
    ui->edit_focus.owner = derive_id(SLIDER, "editbox");
    // Ctrl+A selects the old 0.75, so the first typed character replaces it and does not add to
    // it.
    std::vector<InputKey> keys = {ctrl(ToolkitKey::A)};
    for (const char* p = c.typed; *p; ++p) keys.push_back({char32_t(*p), false, false});
    (void)sliders(value, nullptr, keys);
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_EQ(stored_text(), c.typed);  // stays as typed while the box has the keyboard
  }
}

TEST_F(SliderTest, DraggingTheMarkerSetsTheValueAndReleasingEndsTheDrag) {
  float value = 0.5f;
  (void)sliders(value);
  press_at(375, 10);  // on the marker at 373
  (void)sliders(value);
  EXPECT_EQ(dragging(), 1);
  EXPECT_EQ(ui->edit_focus.owner, SLIDER);
  EXPECT_TRUE(ui->scroll_dragging);
  // Measured from the bar's start at 55, not from the marker's edge at 51: 320 / 644 is about
  // 0.497. The value is not rounded to the two decimals of the text.
  EXPECT_FLOAT_EQ(value, (375.0f - 55) / 644);

  move_to(790, 300);  // past the bar's end, off the row
  (void)sliders(value);
  // (790 − 55) / 644 is about 1.14, clamped to 1. The drag goes on with the pointer off the row.
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_EQ(stored_text(), "1.00");

  release_at(790, 300);
  (void)sliders(value);
  EXPECT_EQ(dragging(), 0);
  EXPECT_EQ(ui->edit_focus.owner, std::nullopt);
  EXPECT_FALSE(ui->scroll_dragging);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(SliderTest, OneDragAtATimeAndAHeldButtonStartsADragOnTheMarker) {
  float first = 0.5f, second = 0.5f;
  const std::vector<Rect> drawn = sliders(first, &second);
  ASSERT_EQ(drawn.size(), 2u);
  // The rows start 19 apart, so y = 5 lies on the first marker alone and y = 30 on the second
  // alone, which spans 19 to 39.
  EXPECT_FLOAT_EQ(drawn[1].y, 19);

  // Held down elsewhere, then moved onto the first marker.
  press_at(600, 300);
  (void)sliders(first, &second);
  EXPECT_EQ(dragging(), 0);
  move_to(375, 5);
  (void)sliders(first, &second);
  EXPECT_EQ(dragging(), 1);

  // Passing over the second marker while the first drags.
  move_to(375, 30);
  (void)sliders(first, &second);
  EXPECT_EQ(dragging(OTHER), 0);
  EXPECT_FLOAT_EQ(second, 0.5f);
  EXPECT_FLOAT_EQ(first, (375.0f - 55) / 644);
}

TEST_F(SliderTest, ARangeOfOneValueKeepsTheMarkerAtTheStart) {
  float value = 3;
  std::vector<Rect> drawn;
  frame([&](ToolkitState& s) {
    // With equal ends the fraction cannot be value − 3 over a length of 0, which would be NaN; it
    // has to count as 0, putting the marker at 51.
    s.number_slider(SLIDER, "fixed", 3, 3, value);
    drawn = markers(s.root_window);
  });
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].x, 51);
  EXPECT_FLOAT_EQ(value, 3);
}

TEST_F(SliderTest, AnInputFieldSharesItsRowWithItsLabel) {
  constexpr WidgetId FIELD = 21;
  std::string text = "abc";
  for (std::string_view label : {std::string_view{}, std::string_view{"name"}}) {
    SCOPED_TRACE(label);
    float box_width = 0;
    std::size_t root_glyphs = 99;
    frame([&](ToolkitState& s) {
      s.input_field(FIELD, label, text);
      box_width = s.windows.at(FIELD).size.x - 2;
      root_glyphs = glyph_count(s.root_window);
    });
    // The row is 800 − 2 × 2 wide; the label starts at its middle, 15 right of the box.
    if (label.empty()) {
      EXPECT_FLOAT_EQ(box_width, 796);
      EXPECT_EQ(root_glyphs, 0u);
    } else {
      // Half of 796 is 398, and less the gap of 15 that gives 383.
      EXPECT_FLOAT_EQ(box_width, 0.5f * 796 - 15);
      EXPECT_EQ(root_glyphs, label.size());
    }
  }
}

TEST_F(SliderTest, ANumbersOnlyFieldTakesDigitsSignsAndPoints) {
  constexpr WidgetId FIELD = 22;
  std::string text;
  clip->text = "x-2.y";
  ui->edit_focus.owner = FIELD;
  InputField field;
  field.id = FIELD;
  field.label = "amount";
  field.numbers_only = true;
  frame([&](ToolkitState& s) {
    // The a is refused and the 1 taken; the paste of x-2.y then loses its letters and adds -2. to
    // the text. Characters are judged one at a time, so the result need not be a number.
    s.frame_keys = {{U'a', false, false}, {U'1', false, false}, ctrl(ToolkitKey::V)};
    field.ui(s, text);
  });
  EXPECT_EQ(text, "1-2.");
}

TEST_F(SliderTest, APasswordFieldHidesItsText) {
  constexpr WidgetId FIELD = 23;
  std::string secret = "ab", shown = "**";
  std::vector<PaintCommand> hidden, plain;
  frame([&](ToolkitState& s) {
    s.password_field(FIELD, "", secret);
    // Copies the commands while the frame is being built, as the next frame draws into the same
    // window.
    hidden = s.windows.at(FIELD).painter.commands();
  });
  frame([&](ToolkitState& s) {
    s.input_field(FIELD, "", shown);
    plain = s.windows.at(FIELD).painter.commands();
  });
  ASSERT_EQ(hidden.size(), plain.size());
  for (std::size_t i = 0; i < hidden.size(); ++i)
    if (const auto* g = std::get_if<cmd::Glyph>(&hidden[i])) {
      const auto* p = std::get_if<cmd::Glyph>(&plain[i]);
      ASSERT_NE(p, nullptr);
      // Equal places in the atlas mean the same glyph image, so each letter of ab was drawn as an
      // asterisk. Two letters against two asterisks also make the command counts agree.
      EXPECT_EQ(g->uv, p->uv);
    }
}
