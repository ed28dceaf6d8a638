/*
 * Shows an error dialog, taps one of its buttons and checks that a clipboard reader receives the
 * error's whole text, contexts and non-ASCII characters included. The work is spread over frames:
 * the first draws the dialog and locates the button, the second taps it and asks for the
 * clipboard, and later ones poll for the answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/testing/gl_window.h"
#include "ui/testing/ui_fixture.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "platform/testing/x_input.h"
#include "support/panic.h"

namespace {

using namespace ui;

using platform::testing::ClipboardReader;

TEST(ErrorDialogGl, CopyErrorPutsTheFullTextOnTheClipboardForOtherClients) {
  support::Error error("failed to import the chart pack");
  error.context("unpacking \xe2\x80\x9cSummer \xf0\x9f\x8c\x9e.zip\xe2\x80\x9d")
      .context("reading the archive");
  const std::string full = error.display();
  std::optional<std::string> read;
  std::optional<TextPainter> painter;
  std::optional<ClipboardReader> reader;
  Vec2 centre{};
  framework::testing::in_frames([&](window::GraphicsContext&, int frame) {
    if (frame == 0) {
      painter.emplace(
          support::must(TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font"));
      ui::show_error(error);
    }
    {
      Ui ui(*painter);
      render_shown_dialog(ui, 0);
    }
    // The button has a quad to read only after the render above, so its centre is taken here and
    // kept for the tap in the next frame.
    if (frame == 0) {
      with_shown_dialog([&](Dialog& d) {
        const auto& q = d.button_states.at(0).inner.quad.value();
        centre = {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
      });
      return true;
    }
    if (frame == 1) {
      touch_shown_dialog(Touch{1, TouchPhase::Started, centre, 0}, 0.1f);
      touch_shown_dialog(Touch{1, TouchPhase::Ended, centre, 0}, 0.2f);
      EXPECT_FALSE(dialog_shown()) << "Copy Error left the dialog open";
      reader.emplace();
      reader->ask();
      return true;
    }
    // An empty poll asks for another frame; the first text received ends the loop.
    read = reader->poll();
    return !read;
  });
  reset_ui_audio_for_tests();
  painter.reset();
  EXPECT_EQ(read, full);
}

}  // namespace
