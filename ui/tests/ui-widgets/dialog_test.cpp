/*
 * Drives dialogs with touches and frames at times the tests pass in, and checks the answers,
 * listener calls, geometry and toasts that follow. A dialog learns where its panel, buttons and
 * links lie by being drawn, so a test renders a frame before it aims at one of them. A dialog's
 * own touch routine answers true while the dialog stays and false when it closes; the routine of
 * the shared slot answers whether the touch was consumed. The slot, the toasts, the reduced-motion
 * flag and the audio factory outlive a single dialog, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include "log/log.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "audio/backend/device.h"
#include "audio/testing/fake_host.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "quiet_audio.h"
#include "support/error.h"

namespace {

using framework::Rect;
using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;
using namespace ui;
using uitest::UiTest;

// Corners 0 and 2 lie opposite each other, so their mean is the middle. The quad is empty until
// the button has been drawn, so a frame must come first.
Vec2 centre(const RectButton& b) {
  const auto& q = *b.quad;
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}
// Takes corner 0 as the top left and corner 2 as the bottom right, which holds for upright quads
// only. Like the helper above, it needs a drawn button.
Rect bounds(const RectButton& b) {
  const auto& q = *b.quad;
  return {q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y};
}

class Dialogs : public UiTest {
 protected:
  // Runs after a failed test too, so a test may change the globals without restoring them. The
  // audio is released before the quiet factory goes back in, so that a backend made by a test's
  // own factory is not carried into the next test. The base class is torn down last.
  void TearDown() override {
    release_ui_audio();
    set_ui_audio_backend_factory(uitest::quiet_audio());
    clear_shown_dialog();
    ui::reset_messages_for_tests();
    REDUCED_MOTION = false;
    UiTest::TearDown();
  }
  // Rendering is more than output here: it fills in the panel's rectangle and the quads that later
  // touches are tested against.
  void frame(Dialog& d, float t = 0) {
    Ui ui = make_ui();
    d.render(ui, t);
  }
  // A press and release at p; the two answers.
  std::pair<bool, bool> tap(Dialog& d, Vec2 p, float t = 0, std::uint64_t id = 1) {
    // Both touches carry the same id, which ties the release to its press. The release is sent
    // even if the press already closed the dialog.
    const bool down = d.touch({id, TouchPhase::Started, p, 0}, t);
    const bool up = d.touch({id, TouchPhase::Ended, p, 0}, t);
    return {down, up};
  }
  // A listener that records its indices and answers `keep`.
  static Dialog::Listener recorder(std::vector<std::int32_t>& calls, bool keep) {
    // The vector is captured by reference and has to outlive the dialog that holds the listener.
    // Returning true asks for the dialog to stay open.
    return [&calls, keep](Dialog&, std::int32_t i) {
      calls.push_back(i);
      return keep;
    };
  }
};

// Checks the state before any drawing: a countdown of -1 stands for none, and the panel has no
// rectangle yet.
TEST_F(Dialogs, DefaultsAndSimple) {
  Dialog d = Dialog::simple("Saved.");
  EXPECT_EQ(d.title, "Notice");
  EXPECT_EQ(d.message, "Saved.");
  EXPECT_EQ(d.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(d.button_states.size(), 1u);
  EXPECT_EQ(d.countdown, -1);
  EXPECT_FALSE(d.panel_rect);
  EXPECT_EQ(Dialog::plain("T", "M").title, "T");
  // Replacing the labels must also resize the button states, since each button needs a state of
  // its own to be drawn and touched.
  Dialog two = Dialog::simple("m").with_buttons({"No", "Yes"});
  EXPECT_EQ(two.button_states.size(), 2u);
}

// Walks through what a touch can hit and who decides the outcome: without a listener a button or
// an outside touch closes the dialog, and with one its answer counts, with -1 passed for outside.
TEST_F(Dialogs, TouchOutcomes) {
  struct Case {
    std::string name;
    std::vector<std::string> labels;
    // Three states are needed, because a listener that answers false is still called, while no
    // listener leaves the calls empty.
    std::optional<bool> listener_keeps;  // none: no listener
    // What is touched after the first frame: a button index, -1 outside, -3 inside the
    // panel but on nothing, -4 outside but moving in.
    int target;
    bool stays;
    std::vector<std::int32_t> calls;
  };
  const std::vector<Case> cases = {
      {"OK closes", {"OK"}, std::nullopt, 0, false, {}},
      {"outside closes", {"OK"}, std::nullopt, -1, false, {}},
      {"inside on nothing keeps", {"OK"}, std::nullopt, -3, true, {}},
      {"a touch moving in from outside keeps", {"OK"}, std::nullopt, -4, true, {}},
      {"a listener keeping index 1 open", {"A", "B"}, true, 1, true, {1}},
      {"a listener closing on index 0", {"A", "B"}, false, 0, false, {0}},
      {"a listener keeping on an outside touch", {"A"}, true, -1, true, {-1}},
      {"no buttons: outside closes", {}, std::nullopt, -1, false, {}},
      {"no buttons: a listener may keep it", {}, true, -1, true, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> calls;
    Dialog d = Dialog::simple("Hello").with_buttons(c.labels);
    if (c.listener_keeps) d.listener = recorder(calls, *c.listener_keeps);
    frame(d);
    // The panel's rectangle exists only after the frame above, and the targets below are derived
    // from it.
    ASSERT_TRUE(d.panel_rect);
    const Rect p = *d.panel_rect;
    bool stays = true;
    if (c.target >= 0) {
      // The press alone must keep the dialog open; the button acts on the release, so only the
      // second answer is compared with the case.
      const auto [down, up] = tap(d, centre(d.button_states[static_cast<std::size_t>(c.target)].inner));
      EXPECT_TRUE(down);
      stays = up;
    } else if (c.target == -1) {
      // The panel reaches from -0.5 to 0.5, so x = 0.9 is well to its right. An outside touch acts
      // on its start, without waiting for a release.
      stays = d.touch({1, TouchPhase::Started, {0.9f, 0}, 0}, 0);
    } else if (c.target == -3) {
      // A point 0.01 in from the panel's top left corner is inside it but clear of the title, the
      // message and the buttons.
      stays = tap(d, {p.x + 0.01f, p.y + 0.01f}).second;
    } else {
      // Only a touch that starts outside closes the dialog. Both answers must be true, so closing
      // on the move or on the release would fail the case.
      stays =
          d.touch({1, TouchPhase::Moved, {0.9f, 0}, 0}, 0) && d.touch({1, TouchPhase::Ended, {0, 0}, 0}, 0);
    }
    EXPECT_EQ(stays, c.stays);
    EXPECT_EQ(calls, c.calls);
    // The listener is back in place after its call.
    if (c.listener_keeps) {
      EXPECT_TRUE(d.listener);
    }
  }
  // The panel's right and bottom edges count as outside.
  Dialog d = Dialog::simple("Hello");
  frame(d);
  const Rect p = *d.panel_rect;
  EXPECT_FALSE(d.touch({1, TouchPhase::Started, {p.x + p.w, 0}, 0}, 0));
  // The left and top edges belong to the panel, so the corner itself keeps the dialog open.
  EXPECT_TRUE(d.touch({1, TouchPhase::Started, {p.x, p.y}, 0}, 0));
  // Before the first draw nothing is outside.
  Dialog fresh = Dialog::simple("x");
  EXPECT_TRUE(fresh.touch({1, TouchPhase::Started, {0.9f, 0}, 0}, 0));
}

// The recorder answers false, which would close the dialog after a button tap. The dialog staying
// open therefore shows that the answer is ignored for the message.
TEST_F(Dialogs, MessageAndLinkTaps) {
  std::vector<std::int32_t> calls;
  std::vector<std::uint32_t> links;
  Dialog d = Dialog::simple("Tap me")
                 .with_links({{"Site", "https://example.org"}, {"Help", "https://example.org/help"}})
                 .with_listener(recorder(calls, false))
                 .with_link_listener([&](std::uint32_t i) { links.push_back(i); });
  frame(d);
  // A tap on the message tells the listener -2 and keeps the dialog, whatever it answers.
  EXPECT_EQ(tap(d, centre(d.message_button)), std::pair(true, true));
  // -2 keeps a message tap apart from button indices, which start at 0, and from -1 for an outside
  // touch.
  EXPECT_EQ(calls, std::vector<std::int32_t>{-2});
  // A link tap goes to the link listener alone.
  EXPECT_EQ(tap(d, centre(d.link_buttons[1])), std::pair(true, true));
  EXPECT_EQ(links, std::vector<std::uint32_t>{1});
  EXPECT_EQ(calls.size(), 1u);
}

// Time is passed to each call, so the test can jump between moments of the countdown without
// waiting.
TEST_F(Dialogs, Countdown) {
  struct Case {
    std::string name;
    std::vector<std::string> labels;
  };
  for (const Case& c :
       std::vector<Case>{{"two buttons", {"Cancel", "Confirm"}},
                         {"three buttons: the middle one is disabled too", {"A", "B", "Confirm"}}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> calls;
    Dialog d =
        Dialog::simple("Sure?").with_buttons(c.labels).with_countdown(5).with_listener(recorder(calls, true));
    // The first update fixes the start at 10, so with 5 seconds to run the countdown ends at 15. A
    // later update must not move it, or the countdown would never finish.
    d.update(10);
    EXPECT_EQ(d.countdown_start, 10);
    d.update(11);  // started once only
    EXPECT_EQ(d.countdown_start, 10);
    const std::size_t last = c.labels.size() - 1;
    // The number is the time left rounded up: at 11.01 there are 3.99 seconds left, shown as 4,
    // and at 14.5 half a second still shows as 1. At 15 nothing is left and the suffix goes.
    const std::vector<std::pair<float, std::string>> seen = {{10, "Confirm (5)"},
                                                             {10.5f, "Confirm (5)"},
                                                             {11.01f, "Confirm (4)"},
                                                             {14.5f, "Confirm (1)"},
                                                             {15, "Confirm"}};
    for (const auto& [t, label] : seen) EXPECT_EQ(dialog_button_label(d, last, t), label) << t;
    if (last > 1) {
      // The middle button is locked as well but shows no number; only the last label carries it.
      EXPECT_EQ(dialog_button_label(d, 1, 10), "B");
    }
    // Drawn at 12, with 3 seconds left, to give the buttons their quads before they are tapped.
    frame(d, 12);
    // The later buttons ignore touches until the countdown ends; the first works at once.
    for (std::size_t i = 1; i < c.labels.size(); ++i) tap(d, centre(d.button_states[i].inner), 12);
    EXPECT_TRUE(calls.empty());
    // An ignored press must leave no pressed state behind, or a release after the countdown could
    // complete it.
    EXPECT_FALSE(d.button_states[last].pressed);
    tap(d, centre(d.button_states[last].inner), 15);
    tap(d, centre(d.button_states[0].inner), 12);
    // The listener keeps the dialog open, so both taps reach the same one. The last button answers
    // at 15 and the first at 12, in the middle of the countdown, which gives 1, 0 for two buttons
    // and 2, 0 for three.
    EXPECT_EQ(calls, (std::vector<std::int32_t>{static_cast<std::int32_t>(last), 0}));
  }
}

TEST_F(Dialogs, ButtonRowAndPanelHeight) {
  // Half the screen's height in layout units; the screen runs from -a to a.
  const float a = 0.5625f;
  {
    SCOPED_TRACE("a short message: a panel just tall enough");
    Dialog d = Dialog::simple("One line").with_buttons({"A", "B"});
    frame(d);
    Ui ui = make_ui();
    // The size and wrap width have to match those the dialog uses for its message, or the expected
    // height drifts from the drawn one.
    const float m = ui.text("One line").size(0.5f).max_width(0.94f).multiline(true).measure().h;
    const float t = ui.text("Notice").size(0.95f).baseline(false).measure().h;
    ASSERT_TRUE(d.panel_height);
    // The title and message are measured; 0.31 is the fixed remainder for the gaps and the button
    // row.
    EXPECT_NEAR(*d.panel_height, m + t + 0.31f, 1e-5);
    const float H = *d.panel_height;
    // Two buttons 0.47 wide, 0.02 apart and from the panel's sides and bottom.
    const Rect b0 = bounds(d.button_states[0].inner), b1 = bounds(d.button_states[1].inner);
    // The panel is 1 wide and centred, so the row starts at -0.5 + 0.02. Three gaps of 0.02 leave
    // 0.94, or 0.47 for each of the two buttons, and the second starts at -0.48 + 0.47 + 0.02 =
    // 0.01.
    EXPECT_NEAR(b0.x, -0.48f, 1e-5);
    EXPECT_NEAR(b0.w, 0.47f, 1e-5);
    EXPECT_NEAR(b1.x, 0.01f, 1e-5);
    EXPECT_NEAR(b0.y + b0.h, H / 2 - 0.02f, 1e-5);
    EXPECT_NEAR(d.panel_rect->h, H, 1e-6);
    // Measured once: later text changes do not resize the panel.
    d.message = std::string(2000, 'x');
    frame(d);
    EXPECT_EQ(*d.panel_height, H);
  }
  {
    SCOPED_TRACE("a message far longer than the screen: 0.7 of the height, and the message scrolls");
    std::string text;
    for (int i = 0; i < 80; ++i) text += "line\n";
    Dialog d = Dialog::simple(text);
    frame(d);
    // The cap comes to 0.7 * 1.125 = 0.7875, however long the message is.
    EXPECT_NEAR(*d.panel_height, 0.7f * 2 * a, 1e-6);
    EXPECT_GT(d.scroll.y_scroller.limit, 1);
  }
  {
    SCOPED_TRACE("fewer states than labels: only those buttons");
    Dialog d = Dialog::simple("x").with_buttons({"A", "B", "C"});
    // The row is shared out by the number of states and not of labels: two buttons get 0.47 each,
    // where three would get about 0.307.
    d.button_states.resize(2);
    frame(d);
    EXPECT_TRUE(d.button_states[1].inner.quad);
    EXPECT_NEAR(bounds(d.button_states[0].inner).w, 0.47f, 1e-5);
  }
}

TEST_F(Dialogs, HeldButtonsShrinkUnlessMotionIsReduced) {
  // The extent of the white button fill, told from the grey label and the panel.
  const auto button_width = [&](Dialog& d, float t) {
    // Draw calls pile up until the renderer is reset, so only those added by this frame are
    // searched.
    const std::size_t before = quad().draw_calls_count();
    frame(d, t);
    // The extremes start crossed over, so the first matching vertex replaces both. If none
    // matches, the width comes out as -20 and the test fails.
    float x0 = 10, x1 = -10;
    // A height just above the button row, counted from the panel's bottom edge. Vertices above it
    // are skipped, which keeps other white drawing, such as text higher up, out of the
    // measurement.
    const float row = *d.panel_height / 2 - 0.115f;
    for (std::size_t i = before; i < quad().draw_calls_count(); ++i) {
      for (const auto& v : quad().draw_call(i).vertices) {
        if (v.color[0] != 255 || v.color[1] != 255 || v.color[3] != 255 || v.position[1] < row) continue;
        x0 = std::min(x0, v.position[0]);
        x1 = std::max(x1, v.position[0]);
      }
    }
    return x1 - x0;
  };
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    REDUCED_MOTION = reduced;
    Dialog d = Dialog::simple("x");
    frame(d);
    quad().reset();
    // A single button fills the panel's width less a gap on either side: 1 - 2 * 0.02 = 0.96.
    EXPECT_NEAR(button_width(d, 0), 0.96f, 1e-4);
    d.touch({1, TouchPhase::Started, centre(d.button_states[0].inner), 0}, 0);
    quad().reset();
    // Drawn one second after the press, when the shrinking has settled at 0.96 of the full width:
    // 0.96 * 0.96 = 0.9216. With reduced motion the width must not change at all.
    EXPECT_NEAR(button_width(d, 1), reduced ? 0.96f : 0.96f * 0.96f, 1e-4);
  }
}

// The content's height is the message, a gap of 0.04, and one label height plus 0.03 for each link
// drawn.
TEST_F(Dialogs, ContentLayout) {
  Ui ui = make_ui();
  const float label_h = ui.text("Site").size(0.45f).measure().h;
  struct Case {
    std::string name;
    std::string message;
    std::size_t links, link_buttons;
    // The smaller of the two counts before it: a link needs both a label and a hit area to be
    // drawn.
    std::size_t drawn;
  };
  for (const Case& c : std::vector<Case>{{"no links", "Body", 0, 0, 0},
                                         {"three links, two hit areas", "Body", 3, 2, 2},
                                         {"an empty message still leaves 0.04", "", 1, 1, 1},
                                         {"hit areas without labels", "Body", 1, 3, 1}}) {
    SCOPED_TRACE(c.name);
    Dialog d = Dialog::simple(c.message).with_links(std::vector<DialogLink>(c.links, {"Site", "t"}));
    // Done after the links are set, which gives the dialog its usual hit areas, so that the two
    // counts can differ.
    d.link_buttons.resize(c.link_buttons);
    // As the text layer measures it: an empty text is no taller than the font's descent.
    const float msg_h = ui.text(c.message).size(0.5f).max_width(0.94f).multiline(true).measure().h;
    Ui content = make_ui();
    // Drawn directly, without the panel or its scrolling, so the quads are measured from the
    // content's own top left corner.
    const Vec2 size = d.draw_content(content);
    EXPECT_NEAR(size.y, msg_h + 0.04f + static_cast<float>(c.drawn) * (label_h + 0.03f), 1e-5);
    for (std::size_t i = 0; i < c.link_buttons; ++i) {
      // A hit area without a label gets no quad, so there is nothing for a touch to hit.
      EXPECT_EQ(d.link_buttons[i].quad.has_value(), i < c.drawn) << i;
      if (i >= c.drawn) continue;
      // The label grown by 0.012 on every side, one link below the other.
      const Rect r = bounds(d.link_buttons[i]);
      EXPECT_NEAR(r.h, label_h + 0.024f, 1e-5);
      EXPECT_NEAR(r.x, 0.02f - 0.012f, 1e-5);
      EXPECT_NEAR(r.y, msg_h + 0.04f + static_cast<float>(i) * (label_h + 0.03f) - 0.012f, 1e-4);
    }
  }
  // A link label wider than the content is cut with an ellipsis to the content's width.
  Dialog d = Dialog::simple("Body").with_links({{std::string(300, 'w'), "t"}});
  Ui content = make_ui();
  (void)d.draw_content(content);
  // The label may fill the content's 0.94, and its hit area adds 0.012 on both sides, which makes
  // 0.964. The lower bound below checks that the cut leaves the label nearly full width.
  EXPECT_LE(bounds(d.link_buttons[0]).w, 0.94f + 0.024f + 1e-5);
  EXPECT_GT(bounds(d.link_buttons[0]).w, 0.8f);
}

// The scroll offset must reach the message's hit area exactly once: applied twice, it would shift
// the quad by 0.2 for a drag of 0.1.
TEST_F(Dialogs, ADragOfTheMessageMovesItOnce) {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "line\n";
  Dialog d = Dialog::simple(text);
  frame(d);
  const Vec2 before = (*d.message_button.quad)[0];
  const Vec2 start{0, d.panel_rect->y + 0.2f};  // on the message area
  d.touch({1, TouchPhase::Started, start, 0}, 0);
  d.touch({1, TouchPhase::Moved, {start.x, start.y - 0.1f}, 0}, 0.05f);
  // Dragging up by 0.1 raises the offset by the same amount, which moves the content up.
  EXPECT_NEAR(d.scroll.offset(), 0.1f, 1e-6);
  frame(d, 0.05f);
  EXPECT_NEAR((*d.message_button.quad)[0].y, before.y - 0.1f, 1e-5);
  EXPECT_NEAR((*d.message_button.quad)[0].x, before.x, 1e-6);
}

TEST_F(Dialogs, ErrorDialog) {
  struct Case {
    std::string name;
    std::vector<std::string> causes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"one cause", {"disk full"}, "save failed\n\nCaused by:\n    disk full"},
      {"three causes", {"c0", "c1", "c2"}, "save failed\n\nCaused by:\n    0: c0\n    1: c1\n    2: c2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The causes are listed from the outermost inwards, while an error is built from the inside
    // out. The last cause therefore comes first, the others wrap it in reverse order, and the
    // message goes on top. With one cause the loop does not run.
    support::Error e(c.causes.back());
    for (auto it = c.causes.rbegin() + 1; it != c.causes.rend(); ++it) e.context(*it);
    e.context("save failed");
    Dialog d = Dialog::error(e);
    EXPECT_EQ(d.title, "Error");
    EXPECT_EQ(d.message, c.text);
    EXPECT_EQ(d.buttons, (std::vector<std::string>{"Copy Error", "OK"}));
    frame(d);
    // Emptied first, so that the text found afterwards can only come from this tap.
    display.clipboard.reset();
    // Copying also closes the dialog.
    EXPECT_FALSE(tap(d, centre(d.button_states[0].inner)).second);
    EXPECT_EQ(display.clipboard, c.text);
    const auto toasts = ui::toasts_for_tests();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Copied");
    EXPECT_EQ(toasts[0].kind, ui::MessageKind::Ok);
    EXPECT_NEAR(toasts[0].end - toasts[0].start, 2.0f, 1e-6);
    ui::reset_messages_for_tests();
    display.clipboard.reset();
    Dialog again = Dialog::error(e);
    frame(again);
    EXPECT_FALSE(tap(again, centre(again.button_states[1].inner)).second);
    // The OK button closes without touching the clipboard or raising a toast.
    EXPECT_FALSE(display.clipboard);
    EXPECT_TRUE(ui::toasts_for_tests().empty());
  }
}

// The slot holds one dialog at a time, and the blocks below share it, so those that need it empty
// or fresh clear it first.
TEST_F(Dialogs, CurrentDialogSlot) {
  {
    SCOPED_TRACE("a second show replaces the first without its listener");
    std::vector<std::int32_t> calls;
    // Its listener would record any call, so the empty list below shows that being replaced is not
    // reported as a dismissal.
    Dialog::simple("first").with_listener(recorder(calls, false)).show();
    Dialog::simple("second").show();
    std::string shown;
    with_shown_dialog([&](Dialog& d) { shown = d.message; });
    EXPECT_EQ(shown, "second");
    EXPECT_TRUE(calls.empty());
    // Never drawn: nothing is outside yet, so the touch is taken and the dialog stays.
    EXPECT_TRUE(touch_shown_dialog({1, TouchPhase::Started, {0.95f, 0}, 0}, 0));
    EXPECT_TRUE(dialog_shown());
  }
  {
    SCOPED_TRACE("the slot routes touches and empties on close");
    clear_shown_dialog();
    // With an empty slot the touch is not consumed and is left for whatever lies beneath.
    EXPECT_FALSE(touch_shown_dialog({1, TouchPhase::Started, {0, 0}, 0}, 0));
    Dialog::simple("x").show();
    Ui ui = make_ui();
    // Without this frame the panel would have no rectangle, and the touch below could not count as
    // outside.
    render_shown_dialog(ui, 0);
    EXPECT_TRUE(touch_shown_dialog({1, TouchPhase::Started, {0.95f, 0}, 0}, 0));  // consumed, and closed
    EXPECT_FALSE(dialog_shown());
  }
  // A dialog shown from inside a listener waits for the touch routine and then takes the
  // slot, whether the first one closes or stays.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the first stays" : "the first closes");
    clear_shown_dialog();
    Dialog::simple("first")
        .with_listener([keep](Dialog&, std::int32_t) {
          Dialog::simple("from the listener").show();
          // The new dialog already counts as shown here, although it takes the slot only when the
          // touch routine is done.
          EXPECT_TRUE(dialog_shown());
          return keep;
        })
        .show();
    Ui ui = make_ui();
    render_shown_dialog(ui, 0);
    Vec2 ok;
    with_shown_dialog([&](Dialog& d) { ok = centre(d.button_states[0].inner); });
    // The listener runs on the release. If the first dialog were put back afterwards, it would
    // overwrite the new one, which is what the case with keep set to true checks.
    touch_shown_dialog({1, TouchPhase::Started, ok, 0}, 0);
    touch_shown_dialog({1, TouchPhase::Ended, ok, 0}, 0);
    std::string shown;
    with_shown_dialog([&](Dialog& d) { shown = d.message; });
    EXPECT_EQ(shown, "from the listener");
  }
}

// The click is the thread's first use of the UI audio, on a machine without an output
// device: the dialog's click is answered as usual, and the failure goes to the log alone,
// with no error dialog in place of the one clicked.
TEST_F(Dialogs, AClickThatFindsNoSoundDeviceIsAnsweredAndShowsNoErrorDialog) {
  auto host = std::make_shared<audio::testing::FakeHost>(nullptr);
  // The factory holds its own share of the host, so the host lives as long as a backend may still
  // be made from it.
  set_ui_audio_backend_factory(
      [host] { return std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{}, host); });
  tarvo_log::LogCapture log;
  std::vector<std::int32_t> calls;
  Dialog::simple("Delete it?").with_listener(recorder(calls, false)).show();
  {
    Ui ui = make_ui();
    render_shown_dialog(ui, 0);
  }
  Vec2 ok;
  with_shown_dialog([&](Dialog& d) { ok = centre(d.button_states[0].inner); });
  EXPECT_TRUE(touch_shown_dialog({1, TouchPhase::Started, ok, 0}, 0));
  EXPECT_TRUE(touch_shown_dialog({1, TouchPhase::Ended, ok, 0}, 0.1f));
  EXPECT_EQ(calls, std::vector<std::int32_t>{0});
  // Stands in for the title when the slot is empty, which is the expected end here, as the
  // listener answers false. The slot is read only if a dialog is shown.
  std::string title = "<none>";
  if (dialog_shown()) with_shown_dialog([&](Dialog& d) { title = d.title; });
  EXPECT_NE(title, "Error") << "the missing device was shown as an error dialog";
  EXPECT_TRUE(
      log.contains(tarvo_log::Level::Warn, "Failed to initialize audio backend, running in silent mode."));
}

}  // namespace
