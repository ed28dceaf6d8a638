#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/testing/frame_harness.h"
#include "ui/testing/ui_fixture.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "support/panic.h"

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace quil::ui;

// Another X client: asks for CLIPBOARD as UTF-8 text and reads the answer when it comes.
class ClipboardReader {
 public:
  ClipboardReader() : display_(XOpenDisplay(nullptr)) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    property_ = XInternAtom(display_, "TARVO_TEST_CLIP", False);
  }
  ~ClipboardReader() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  void ask() {
    XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
    XFlush(display_);
  }
  // The text once the owner has answered; none before, or when it refused.
  std::optional<std::string> poll() {
    XEvent ev;
    if (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &ev)) return std::nullopt;
    if (ev.xselection.property == None) return std::string("<refused>");
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window_, property_, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    std::string text(reinterpret_cast<char*>(data), count);
    XFree(data);
    return text;
  }

 private:
  ::Display* display_;
  ::Window window_;
  Atom clipboard_, utf8_, property_;
};

TEST(ErrorDialogGl, CopyErrorPutsTheFullTextOnTheClipboardForOtherClients) {
  support::Error error("failed to import the chart pack");
  error.context("unpacking \xe2\x80\x9cSummer \xf0\x9f\x8c\x9e.zip\xe2\x80\x9d")
      .context("reading the archive");
  const std::string full = error.display();
  std::optional<std::string> read;
  std::optional<TextPainter> painter;
  std::optional<ClipboardReader> reader;
  Vec2 centre{};
  servicestest::in_frames([&](window::GraphicsContext&, int frame) {
    if (frame == 0) {
      painter.emplace(
          support::must(TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font"));
      quil::scene::show_error(error);
    }
    {
      Ui ui(*painter);
      render_shown_dialog(ui, 0);
    }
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
    read = reader->poll();
    return !read;
  });
  reset_ui_audio_for_tests();
  painter.reset();
  EXPECT_EQ(read, full);
}

}  // namespace
