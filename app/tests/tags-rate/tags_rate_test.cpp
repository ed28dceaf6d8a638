// The tags dialog (chart tags, divisions, filter switches, opening and closing) and the
// rating dialog (half stars under a drag, the coupled bounds, its buttons).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/rate.h"
#include "app/tags.h"
#include "app/testing/page_harness.h"
#include "l10n/global.h"
#include "ui/input.h"

namespace {

using framework::TouchPhase;
using framework::Vec2;
using tarvo::testing::PageHarness;

// Fixture for the tags dialog. Time moves only through frame(), and taps aim at the quads left by
// the last render, so a frame must be drawn before a button can be tapped. The requests and
// answers in ui are global, so both constructor and destructor reset them to keep one test's
// leftovers out of the next.
class TagsTest : public ::testing::Test {
 protected:
  TagsTest() {
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    ui::reset_requests_for_tests();
  }
  ~TagsTest() override { ui::reset_requests_for_tests(); }
  // Opened and drawn once the opening has ended.
  void open(tarvo::tags::TagsDialog& d) {
    // The opening starts at the current clock time, and the single 0.6 s frame steps past its end.
    // Until then shown is not set and the buttons do not react.
    d.open(h.clock.t);
    frame(d, 0.6f);
    ASSERT_TRUE(d.shown);
  }
  void frame(tarvo::tags::TagsDialog& d, float dt = 1.0f / 60) {
    // The clock moves first so that update and render see the same time. Update collects a
    // returned input line, and render then places the quads for the tags that result.
    h.advance(dt);
    d.update(h.clock.t);
    ui::Ui ui = h.ui();
    d.render(ui, h.clock.t);
  }
  bool tap(tarvo::tags::TagsDialog& d, Vec2 p) {
    bool used = true;
    // touch() stands left of && so that every phase of the tap is delivered even after one was not
    // used. Swapped round, a refused press would swallow the release.
    for (const auto& t : PageHarness::tap(p)) used = d.touch(t, h.clock.t) && used;
    return used;
  }
  // The centre of a button as last drawn.
  static Vec2 centre(const ui::ShadowButton& b) {
    // The quad is empty until the button has been drawn, so a frame must come first. Corners 0 and
    // 2 lie on a diagonal, and their midpoint is the centre.
    const auto& q = *b.inner.quad;
    return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& t : h.toasts())
      if (t.kind == ui::MessageKind::Error) out.push_back(t.text);
    return out;
  }

  PageHarness h;
};

TEST_F(TagsTest, TypedTagsAreTrimmedCheckedAndKeptOnce) {
  tarvo::tags::TagsDialog d(false);
  // The rows run in order on one dialog and the tags pile up, so the second "word" is a duplicate
  // only because the first row added it. A row with null and no refusal must be dropped silently.
  struct Case {
    const char* typed;
    const char* added;  // null: nothing added
    bool refused;
  } cases[] = {
      {"  word  ", "word", false},
      {"\xe3\x80\x80"
       "full\xe3\x80\x80",
       "full", false},  // ideographic spaces are trimmed too
      {"two words", nullptr, true},
      {"snake_case", nullptr, true},
      {"semi-auto-42", "semi-auto-42", false},
      {"\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\xbc\xd0\xb8\xd1\x80", false},  // other scripts
      {"\xe6\x95\xb4\xe6\xb4\xbb", "\xe6\x95\xb4\xe6\xb4\xbb", false},
      {"Visual", "Visual", false},  // the division check is case-sensitive
      {"visual", nullptr, false},
      {"word", nullptr, false},  // already there
      {"   ", nullptr, false},   // empty once trimmed: no empty tag
      {"", nullptr, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without this an "Invalid tags." toast from an earlier row would be counted again in this
    // one.
    ui::reset_messages_for_tests();
    ui::return_input("add_tag", c.typed);
    frame(d);
    if (c.added) expected.push_back(c.added);
    EXPECT_EQ(d.wanted.tags, expected);
    // Chips run parallel to tags, since a tap on chip i removes tag i.
    EXPECT_EQ(d.wanted.chips.size(), d.wanted.tags.size());
    EXPECT_EQ(errors(), c.refused ? std::vector<std::string>{"Invalid tags."} : std::vector<std::string>{});
  }
  // An answer for another requester is handed back untouched.
  ui::return_input("edit_bio", "hello there");
  frame(d);
  EXPECT_EQ(ui::take_input(), std::make_optional(ui::InputAnswer{"edit_bio", "hello there"}));
}

TEST_F(TagsTest, SetTagsSplitsOffTheDivision) {
  tarvo::tags::TagsDialog d(false);
  // A starting value other than the default shows that set_tags overwrites the division in both
  // calls: first with the one found in the list, then with "regular" when the list names none.
  d.division = "troll";
  d.set_tags({"Plain ", " word", "visual"});
  EXPECT_EQ(d.division, "visual");
  EXPECT_EQ(d.wanted.tags, (std::vector<std::string>{"Plain", "word"}));
  EXPECT_EQ(d.wanted.chips.size(), 2u);
  d.set_tags({"a"});
  EXPECT_EQ(d.division, "regular");
}

TEST_F(TagsTest, ChipsRemoveTheirTagAndTheUnwantedListTakesItsOwnAnswers) {
  tarvo::tags::TagsDialog d(true);
  d.wanted.push("a");
  d.wanted.push("b");
  d.wanted.push("c");
  open(d);
  ASSERT_TRUE(tap(d, centre(d.wanted.chips[1])));
  EXPECT_EQ(d.wanted.tags, (std::vector<std::string>{"a", "c"}));
  ui::return_input("add_tag_unwanted", "spam");
  frame(d);
  EXPECT_EQ(d.unwanted->tags, (std::vector<std::string>{"spam"}));
  EXPECT_EQ(d.wanted.tags.size(), 2u);
  // "+" asks for a line under the list's own id.
  frame(d);
  ASSERT_TRUE(tap(d, centre(d.unwanted->add)));
  ASSERT_NE(ui::current_input_dialog(), nullptr);
  EXPECT_EQ(ui::current_input_dialog()->id, "add_tag_unwanted");
}

TEST_F(TagsTest, TheSwitchRowFollowsThePermissions) {
  tarvo::tags::TagsDialog d(true);
  open(d);
  ASSERT_TRUE(d.filter_me_button.inner.quad);
  EXPECT_FALSE(d.reviewed_button.inner.quad);
  EXPECT_FALSE(d.stabilize_button.inner.quad);
  const auto& q = *d.filter_me_button.inner.quad;
  // Corners 0 and 1 span the top edge, so the expected width is 0.98 - 0.08 - 0.02 = 0.88.
  EXPECT_NEAR(q[1].x - q[0].x, 0.98f - 0.08f - 0.02f, 1e-3f) << "alone it takes the full width";

  d.permissions.bits = tarvo::client::Permissions::SEE_UNREVIEWED;
  frame(d);
  ASSERT_TRUE(d.reviewed_button.inner.quad);
  std::vector<int> states;
  // Three taps go once round the filter, 0 to 1 to 2 and back to 0. The frame after each tap
  // redraws the button before its centre is read again.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tap(d, centre(d.reviewed_button)));
    states.push_back(d.reviewed_filter);
    frame(d);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
  ASSERT_TRUE(tap(d, centre(d.filter_me_button)));
  EXPECT_TRUE(d.filter_me);
  ASSERT_TRUE(tap(d, centre(d.division_buttons[2])));
  EXPECT_EQ(d.division, "plain");
}

TEST_F(TagsTest, OpeningClosingAndTheButtons) {
  tarvo::tags::TagsDialog d(false);
  EXPECT_FALSE(tap(d, {0, 0})) << "closed: not used";
  d.open(h.clock.t);
  // One frame of 1/60 s draws the buttons, so there is a quad to aim at, but leaves the opening
  // still running.
  frame(d);
  EXPECT_TRUE(tap(d, centre(d.confirm_button))) << "opening: used";
  EXPECT_FALSE(d.result);
  frame(d, 0.6f);
  ASSERT_TRUE(d.shown);
  // A drag from inside to outside does not close it.
  EXPECT_TRUE(d.touch(PageHarness::touch(TouchPhase::Started, {0, 0}), h.clock.t));
  EXPECT_TRUE(d.touch(PageHarness::touch(TouchPhase::Moved, {0.9f, 0.4f}), h.clock.t));
  EXPECT_TRUE(d.touch(PageHarness::touch(TouchPhase::Ended, {0.9f, 0.4f}), h.clock.t));
  EXPECT_TRUE(d.shown);
  // A touch that starts outside closes it without a result.
  EXPECT_TRUE(tap(d, {0.9f, 0.4f}));
  EXPECT_FALSE(d.shown);
  EXPECT_TRUE(d.closing);
  EXPECT_FALSE(d.result);
  // Lets the closing run out before the dialog is opened again.
  frame(d, 0.6f);
  open(d);
  ASSERT_TRUE(tap(d, centre(d.confirm_button)));
  // The result has three states: empty when closed by a touch outside, true after confirm, false
  // after cancel.
  EXPECT_EQ(d.result, true);
  frame(d, 0.6f);
  open(d);
  ASSERT_TRUE(tap(d, centre(d.cancel_button)));
  EXPECT_EQ(d.result, false);
  // Edit mode draws no rating button.
  EXPECT_FALSE(d.rating_button.inner.quad);

  tarvo::tags::TagsDialog f(true);
  open(f);
  EXPECT_FALSE(f.cancel_button.inner.quad);
  ASSERT_TRUE(tap(f, centre(f.rating_button)));
  EXPECT_TRUE(f.switch_to_rating);
  EXPECT_FALSE(f.shown);
}

TEST_F(TagsTest, AWideChipIsCutToItsLimit) {
  tarvo::tags::TagsDialog d(false);
  d.wanted.push(std::string(60, 'w'));
  open(d);
  const auto& q = *d.wanted.chips[0].inner.quad;
  EXPECT_NEAR(q[1].x - q[0].x, 0.36f, 1e-3f);
}

// ---- Rating ----------------------------------------------------------------------------

TEST(StarValue, HalfAndWholeStarsAcrossTheRow) {
  // The row runs from -0.31 to 0.31 and its stars start 0.13 apart. For the last case, 0.13 * 2 +
  // 0.02 passes two whole stars (4 halves) and enters the left half of the third, which gives 5.
  const framework::Rect row{-0.31f, 0.05f, 0.62f, 0.1f};
  struct Case {
    float x;
    int value;
  } cases[] = {
      {-0.31f, 1},                                           // the first star's left edge: half a star
      {-0.31f + 0.06f, 2},                                   // its right half
      {-0.5f, 0},                                            // dragged left past the row
      {0.31f, 10},                                           // the row's end
      {0.6f, 10},          {-0.31f + 0.13f * 2 + 0.02f, 5},  // the third star's left half
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(tarvo::rate::star_value(c.x, row), c.value);
  }
}

// Reuses the harness, locale and centre() of TagsTest. The frame and open declared here hide the
// base versions for the tags dialog.
class RateTest : public TagsTest {
 protected:
  void frame(tarvo::rate::RateDialog& d, float dt = 1.0f / 60) {
    h.advance(dt);
    d.finish_animation(h.clock.t);
    ui::Ui ui = h.ui();
    d.render(ui, h.clock.t);
  }
  void open(tarvo::rate::RateDialog& d) {
    d.open(h.clock.t);
    frame(d, 0.6f);
    ASSERT_TRUE(d.shown);
  }
  bool tap_rate(tarvo::rate::RateDialog& d, Vec2 p) {
    bool used = true;
    for (const auto& t : PageHarness::tap(p)) used = d.touch(t, h.clock.t) && used;
    return used;
  }
  // A drag along a row to x, released there.
  void drag(tarvo::rate::RateDialog& d, const tarvo::rate::StarRow& row, float x) {
    const float y = row.rect.y + row.rect.h / 2;
    // The press must land inside the row for the row to follow the drag. The release comes 0.3
    // below it, which shows that the value depends on x alone once the drag has begun.
    ASSERT_TRUE(d.touch(PageHarness::touch(TouchPhase::Started, {row.rect.x + 0.001f, y}), h.clock.t));
    frame(d);
    ASSERT_TRUE(d.touch(PageHarness::touch(TouchPhase::Moved, {x, y}), h.clock.t));
    frame(d);
    ASSERT_TRUE(d.touch(PageHarness::touch(TouchPhase::Ended, {x, y + 0.3f}), h.clock.t));
    frame(d);
  }
};

TEST_F(RateTest, ConfirmWaitsForAStarAndCancelCloses) {
  tarvo::rate::RateDialog d(false, tarvo::page::default_illustration());
  EXPECT_EQ(d.first.value, 0);
  open(d);
  // Taken once and reused, even for the taps during and after closing, where only the position
  // matters.
  const auto confirm = centre(d.confirm);
  ASSERT_TRUE(tap_rate(d, confirm));
  EXPECT_EQ(d.take_confirmed(), tarvo::rate::Confirmed::None);
  drag(d, d.first, d.first.rect.x + d.first.rect.w);
  EXPECT_EQ(d.first.value, 10) << "released below the row, the value stays";
  ASSERT_TRUE(tap_rate(d, confirm));
  EXPECT_EQ(d.take_confirmed(), tarvo::rate::Confirmed::Confirmed);
  EXPECT_TRUE(d.shown) << "the owner closes it";
  ASSERT_TRUE(tap_rate(d, centre(d.cancel)));
  EXPECT_EQ(d.take_confirmed(), tarvo::rate::Confirmed::Cancelled);
  EXPECT_FALSE(d.shown);
  // While it closes every touch is used and nothing reacts.
  EXPECT_TRUE(tap_rate(d, confirm));
  // Reading the confirmation also clears it: the Cancelled read above does not come back.
  EXPECT_EQ(d.take_confirmed(), tarvo::rate::Confirmed::None);
  frame(d, 0.6f);
  EXPECT_FALSE(tap_rate(d, confirm)) << "closed";
}

TEST_F(RateTest, FilterBoundsMoveTogether) {
  tarvo::rate::RateDialog d(true, tarvo::page::default_illustration());
  EXPECT_EQ(d.first.value, 3);
  EXPECT_EQ(d.second->value, 10);
  open(d);
  ASSERT_FALSE(d.confirm.inner.quad) << "filter mode has no confirm";
  // Set below the drag's target so that raising the first bound has to push this one up.
  d.second->value = 4;
  // Four fifths of a row of ten half stars is about 8. The check asks for at least 7, so it does
  // not hang on the exact edges of the stars.
  drag(d, d.first, d.first.rect.x + d.first.rect.w * 0.8f);
  EXPECT_GE(d.first.value, 7);
  EXPECT_EQ(d.second->value, d.first.value) << "raising the lower bound raises the upper";
  // Press and move share the same x in the left half of the first star, so the upper bound drops
  // to 1, its lowest value inside the row.
  drag(d, *d.second, d.second->rect.x + 0.001f);
  EXPECT_EQ(d.second->value, 1);
  frame(d);
  EXPECT_EQ(d.first.value, 1) << "lowering the upper bound lowers the lower";
  // A touch that starts outside closes it without a confirmation.
  ASSERT_TRUE(tap_rate(d, {0.0f, 0.5f}));
  EXPECT_FALSE(d.shown);
  EXPECT_EQ(d.take_confirmed(), tarvo::rate::Confirmed::None);
  frame(d, 0.6f);
  open(d);
  ASSERT_TRUE(tap_rate(d, centre(d.filter_by_tags)));
  EXPECT_TRUE(d.take_to_tags());
  EXPECT_FALSE(d.shown);
}

}  // namespace
