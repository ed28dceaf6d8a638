#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "engine/ext/shared_texture.h"
#include "log/log.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "engine/time.h"
#include "ui/ui.h"

namespace {

using framework::Rect;
using namespace ui;
using Rgba = std::array<std::uint8_t, 4>;

// The kinds' box colours as the batcher stores them.
constexpr Rgba kInfo{40, 181, 244, 255};
constexpr Rgba kWarn{255, 168, 38, 255};
constexpr Rgba kOk{102, 186, 107, 255};
constexpr Rgba kError{244, 66, 53, 255};
constexpr Rgba kTimeBar{255, 255, 255, 76};
constexpr Rgba kIconSquare{255, 255, 255, 102};

class Toasts : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    reset_messages_for_tests();
    ui::set_toast_clock_for_tests(engine::TimeManager::manual([this] { return now; }));
  }
  void TearDown() override {
    reset_messages_for_tests();
    ui::clear_shown_dialog();
    UiTest::TearDown();
  }

  // One overlay pass at time t; returns the bounds of each run of vertices of `colour`, in
  // drawing order.
  std::vector<Rect> frame(double t, Rgba colour) {
    now = t;
    quad().reset();
    {
      ui::Ui ui = make_ui();
      aspect = ui.aspect;
      draw_toasts(ui);
    }
    std::vector<Rect> runs;
    bool open = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto close = [&] {
      if (open) runs.push_back({x0, y0, x1 - x0, y1 - y0});
      open = false;
    };
    for (const auto& v : batched()) {
      if (Rgba{v.color[0], v.color[1], v.color[2], v.color[3]} != colour) {
        close();
        continue;
      }
      const float x = v.position[0], y = v.position[1];
      if (!open) x0 = x1 = x, y0 = y1 = y;
      open = true;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    close();
    return runs;
  }
  // Frames at 60 per second from the current time up to t.
  void run_to(double t) {
    while (now + 1.0 / 60 < t) frame(now + 1.0 / 60, kInfo);
    frame(t, kInfo);
  }
  float row_top(float row) const { return row * 0.12f + 0.02f - aspect; }

  double now = 0;
  float aspect = 0;
};

TEST_F(Toasts, TheNewestStacksBelowAndGlidesUpWhenTheOneAboveLeaves) {
  MessageHandle a = show_message("first", 1.0f, MessageKind::Info);
  MessageHandle b = show_message("second", 3.0f, MessageKind::Error);
  // First pass: laid out off screen, one row each.
  const auto info0 = frame(0, kInfo);
  ASSERT_EQ(info0.size(), 1u);
  EXPECT_NEAR(info0[0].y, row_top(0), 1e-5);
  EXPECT_NEAR(info0[0].x + info0[0].w, 3.0f, 1e-5);
  const auto error0 = frame(0, kError);
  ASSERT_EQ(error0.size(), 1u);
  EXPECT_NEAR(error0[0].y, row_top(1), 1e-5);

  // Slid in after 0.8 s: the right edges sit at 0.98.
  run_to(0.9);
  EXPECT_NEAR(frame(0.9, kInfo)[0].x + frame(0.9, kInfo)[0].w, 0.98f, 1e-4);
  EXPECT_NEAR(frame(0.9, kError)[0].x + frame(0.9, kError)[0].w, 0.98f, 1e-4);

  // The first ended at 1.0; 0.2 s later it is a quarter of the way out. The second heads
  // for row 0 from the first pass that saw the end, over that pass's whole step: from 0.9
  // on, three halvings of its distance by 1.2.
  frame(1.0, kInfo);
  const auto first = frame(1.2, kInfo);
  ASSERT_EQ(first.size(), 1u);
  const float slide = first[0].w + 0.2f;
  EXPECT_NEAR(first[0].x + first[0].w, 0.98f + slide * (1 - std::pow(0.75f, 3.0f)), 1e-4);
  EXPECT_NEAR(first[0].y, row_top(0), 1e-5) << "a leaving toast keeps its row";
  const auto states = toasts_for_tests();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1].target_y, 0);
  EXPECT_NEAR(states[1].y, 0.125f, 1e-4);
  EXPECT_NEAR(frame(1.2, kError)[0].y, row_top(states[1].y), 1e-4);

  // Gone once its 0.8 s slide-out is over; the second sits in row 0.
  run_to(1.85);
  EXPECT_TRUE(frame(1.85, kInfo).empty());
  ASSERT_EQ(toasts_for_tests().size(), 1u);
  EXPECT_NEAR(frame(1.85, kError)[0].y, row_top(0), 2e-3);
}

TEST_F(Toasts, TheTimeBarShrinksUntilTheLastHandleGoesThenTheToastSlidesOut) {
  std::optional<MessageHandle> handle = show_message("saving", 2.0f, MessageKind::Warn);
  MessageHandle copy = *handle;
  run_to(0.5);
  const Rect box = frame(0.5, kWarn).at(0);
  const auto bar = frame(0.5, kTimeBar);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR(bar[0].w, box.w * 0.75f, 1e-4);
  EXPECT_NEAR(bar[0].y, box.y + 0.09f, 1e-5);
  EXPECT_NEAR(bar[0].h, 0.01f, 1e-5);

  handle.reset();  // one copy is still held
  EXPECT_EQ(frame(0.55, kTimeBar).size(), 1u);
  copy.reset();
  EXPECT_TRUE(frame(0.6, kTimeBar).empty()) << "a given-up toast still shows its time bar";
  EXPECT_FLOAT_EQ(toasts_for_tests().at(0).end, 0.6f);
  EXPECT_EQ(frame(1.35, kWarn).size(), 1u) << "the slide-out ends early";
  run_to(1.41);
  EXPECT_TRUE(toasts_for_tests().empty());
}

TEST_F(Toasts, AToastPostedWithoutAHandleRunsItsWholeDuration) {
  struct Form {
    const char* name;
    void (*post)();
  };
  const Form forms[] = {
      {"post_message", [] { post_message("exported", 2.0f, MessageKind::Warn); }},
      {"builder destroyed", [] { MessageBuilder("exported").kind(MessageKind::Warn); }},
      {"builder shown", [] { MessageBuilder("exported").kind(MessageKind::Warn).show(); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    reset_messages_for_tests();
    ui::set_toast_clock_for_tests(engine::TimeManager::manual([this] { return now; }));
    now = 0;
    form.post();
    ASSERT_EQ(frame(0, kWarn).size(), 1u);
    // A second after the frame that made it, it is still in place with half its time left.
    run_to(1.0);
    const auto box = frame(1.0, kWarn);
    ASSERT_EQ(box.size(), 1u) << "the toast was gone a second after it was posted";
    EXPECT_NEAR(box[0].x + box[0].w, 0.98f, 1e-4);
    const auto bar = frame(1.0, kTimeBar);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NEAR(bar[0].w, box[0].w * 0.5f, 1e-4);
    // It leaves at its end time and is gone once its slide-out is over.
    run_to(2.05);
    EXPECT_TRUE(frame(2.05, kTimeBar).empty());
    EXPECT_EQ(frame(2.05, kWarn).size(), 1u);
    run_to(2.85);
    EXPECT_TRUE(toasts_for_tests().empty());
  }
}

TEST_F(Toasts, AToastOfNoDurationIsDrawnInPlaceOnceAndLeavesAtOnce) {
  MessageBuilder("done").kind(MessageKind::Ok).duration(0);
  const auto box = frame(0, kOk);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_NEAR(box[0].x + box[0].w, 0.98f, 1e-5);
  EXPECT_TRUE(frame(0, kTimeBar).empty());
  const float slide = box[0].w + 0.2f;
  const auto later = frame(0.4, kOk);
  EXPECT_NEAR(later.at(0).x + later[0].w, 0.98f + slide * (1 - 0.125f), 1e-4);
  EXPECT_TRUE(frame(0.81, kOk).empty());
}

TEST_F(Toasts, TheBuilderPostsOnceAndTheIconSquareIsDrawnWithOrWithoutIcons) {
  {
    MessageBuilder builder("note");
    builder.show();
  }  // destroyed after show: no second toast
  ASSERT_EQ(toasts_for_tests().size(), 1u);
  EXPECT_EQ(toasts_for_tests()[0].kind, MessageKind::Info);
  EXPECT_FLOAT_EQ(toasts_for_tests()[0].end, 2.0f);

  // Measured once it has slid in, where passes at the same time draw it in the same place.
  run_to(0.9);
  const Rect box = frame(0.9, kInfo).at(0);
  const auto square = frame(0.9, kIconSquare);
  ASSERT_EQ(square.size(), 1u);
  EXPECT_NEAR(square[0].x, box.x, 1e-5);
  EXPECT_NEAR(square[0].w, 0.1f, 1e-5);
  EXPECT_NEAR(square[0].h, 0.1f, 1e-5);

  std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
  std::array<engine::SharedTexture, 4> icons;
  for (auto& icon : icons)
    icon = engine::SharedTexture::create(framework::Texture2D::from_rgba8(4, 4, pixels));
  set_message_icons(icons);
  frame(0.9, kInfo);
  bool found = false;
  for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
    const auto dc = quad().draw_call(i);
    if (dc.texture.texture != icons[0].id()) continue;
    found = true;
    float x0 = 9, x1 = -9;
    for (const auto& v : dc.vertices) x0 = std::min(x0, v.position[0]), x1 = std::max(x1, v.position[0]);
    EXPECT_NEAR(x0, box.x + 0.02f, 1e-5);
    EXPECT_NEAR(x1 - x0, 0.06f, 1e-5);
  }
  EXPECT_TRUE(found) << "the info icon was not drawn";
}

TEST_F(Toasts, OnlyTheNewestLoadingHandleKeepsTheOverlayUp) {
  EXPECT_FALSE(is_loading_shown());
  LoadingHandle first = show_loading("loading");
  LoadingHandle second = show_loading();
  engine::TimeManager clock = engine::TimeManager::manual([] { return 0.0; });
  first.reset();
  {
    ui::Ui ui = make_ui();
    EXPECT_FALSE(draw_loading_overlay(ui, clock)) << "the first caller's handle still counted";
  }
  // The dimmed screen of a spinner-only overlay covers the whole view.
  bool dimmed = false;
  for (const auto& v : batched()) dimmed |= v.color[3] == 153 && v.color[0] == 0;
  EXPECT_TRUE(dimmed);

  // A copy handed to background work keeps it up from there.
  std::thread([keep = second]() mutable { keep.reset(); }).join();
  second.reset();
  quad().reset();
  ui::Ui ui = make_ui();
  EXPECT_TRUE(draw_loading_overlay(ui, clock));
  EXPECT_EQ(batched().size(), 0u) << "a given-up overlay is still drawn";
  clear_loading_overlay();
  EXPECT_FALSE(is_loading_shown());
}

TEST_F(Toasts, ShowErrorLogsTheErrorInFullAndItsDialogCopiesIt) {
  support::Error error("failed to load chart");
  error.context("reading info.yml").context("opening the chart");
  const std::string full = error.display();
  ASSERT_NE(full.find("Caused by:"), std::string::npos);

  ui::Dialog::simple("an older dialog").show();
  tarvo_log::LogCapture log;
  show_error(error);
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "show error: " + full));

  std::string title, message;
  std::vector<std::string> buttons;
  ui::with_shown_dialog([&](ui::Dialog& d) {
    title = d.title;
    message = d.message;
    buttons = d.buttons;
  });
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(message, full) << "the error dialog did not replace the older one";
  EXPECT_EQ(buttons, (std::vector<std::string>{"Copy Error", "OK"}));

  // "Copy Error" puts the full text on the clipboard and closes the dialog.
  {
    ui::Ui ui = make_ui();
    ui::render_shown_dialog(ui, 0);
  }
  framework::Vec2 centre{};
  ui::with_shown_dialog([&](ui::Dialog& d) {
    const auto& q = d.button_states.at(0).inner.quad.value();
    centre = {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
  });
  ui::touch_shown_dialog(framework::Touch{3, framework::TouchPhase::Started, centre, 0}, 0.1f);
  ui::touch_shown_dialog(framework::Touch{3, framework::TouchPhase::Ended, centre, 0}, 0.2f);
  EXPECT_EQ(display.clipboard, full);
  EXPECT_FALSE(ui::dialog_shown());
  ui::clear_shown_dialog();
}

}  // namespace
