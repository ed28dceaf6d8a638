// The edit widgets on a real window under the test X server: the caret, the selection
// highlight, the password stars, the slider's marker and the open combo list drawn over a
// known clear colour and read back from the framebuffer where the toolkit recorded them;
// and the clipboard as another X client sees it after Ctrl+C in a plain and a password box.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/camera.h"
#include "framework/color.h"
#include "framework/context.h"
#include "framework/toolkit/root.h"
#include "framework/toolkit/widgets/combobox.h"
#include "framework/toolkit/widgets/editbox.h"
#include "framework/toolkit/widgets/editbox/text_editor.h"
#include "platform/testing/x_server.h"
#include "toolkit-gl/probe.h"
#include "window/native/gl/gl_functions.h"
#include "window/native/x11/x11_display.h"
#include "window/run.h"
// Last: Xlib defines macros that clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace framework;
using namespace framework::toolkit;
using toolkit_gl::Pixel;

namespace {

#define REQUIRE_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display"

using toolkit_gl::Frame;
using toolkit_gl::H;
using toolkit_gl::Probe;
using toolkit_gl::W;
const Color kClear = rgba(0, 0, 128, 255);

// Another X client asking for CLIPBOARD as UTF-8 text.
class ClipboardReader {
 public:
  // Opens its own connection, which makes it a separate client to the X server. The 1 by 1 window
  // is never mapped: it serves as the requestor, and the selection's owner stores its answer in
  // property_ on it.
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
  // Sends the request without waiting for the answer, which comes once the owner has handled the
  // request among its own events. Call poll on later frames to collect it.
  void ask() {
    XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
    XFlush(display_);
  }
  // Returns at once: nullopt while no answer has come, or a refusal marker when the answer names
  // no property, as happens when CLIPBOARD has no owner or cannot be given as UTF-8.
  std::optional<std::string> poll() {
    XEvent ev;
    if (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &ev)) return std::nullopt;
    if (ev.xselection.property == None) return std::string("<refused>");
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 20 allows 4 MiB. True deletes the property once it
    // has been read to the end, leaving it clear for the next request.
    XGetWindowProperty(display_, window_, property_, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    std::string text(reinterpret_cast<char*>(data), count);
    XFree(data);
    return text;
  }
  bool primary_owned() { return XGetSelectionOwner(display_, XA_PRIMARY) != None; }

 private:
  ::Display* display_;
  ::Window window_;
  Atom clipboard_, utf8_, property_;
};

constexpr WidgetId PLAIN = 10, PASSWORD = 11, STARS = 12, LETTERS = 13, SLIDER = 14, COMBO = 15;
constexpr std::array<std::string_view, 3> VARIANTS{"one", "two", "three"};

// What the routine draws, and what it recorded of its last frame.
struct Shared {
  bool done = false;
  std::optional<WidgetId> focus;
  std::optional<Selection> plain_selection, password_selection;
  bool open_combo = false;
  // password and letters hold the same text and stars has the same length, so the masked box can
  // be compared both with what it must look like and with what it must not.
  std::string plain = "hello world", password = "i.i", stars = "***", letters = "i.i";
  float slider = 0.25f;
  // Recorded by the routine from the painters: where each was drawn, and in what colour.
  struct Drawn {
    Rect rect;
    Color color;
  };
  std::optional<Drawn> caret, space_selection, marker, first_row;
};

Pixel bytes(Color c) {
  return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
          static_cast<int>(c.b * 255 + 0.5f)};
}

// Finds the parts by their shape among the painted commands: the caret is outlined without a fill,
// the marker is a filled 8 by 20 rectangle, and the list's row is the first filled rectangle of
// the modal window. The previous results are dropped first, so a part that is no longer drawn
// reads as empty.
void record(Shared& s, ToolkitState& ui) {
  const WidgetStyle& edit = ui.default_skin.edit_box;
  s.caret = s.space_selection = s.marker = s.first_row = std::nullopt;
  auto scan = [&](const Painter& p, auto&& on_rect) {
    for (const PaintCommand& c : p.commands())
      if (const auto* r = std::get_if<cmd::Rectangle>(&c)) on_rect(*r);
  };
  if (ToolkitWindow* w = ui.find_window(PLAIN)) {
    // Goes up for highlight rectangles alone, since the count comes last in the && chain. The
    // letters of "hello" take 0 to 4 and the space takes 5; with no ink over it, its middle shows
    // the bare highlight colour.
    int selected = 0;
    scan(w->painter, [&](const cmd::Rectangle& r) {
      if (r.outline && !r.fill) s.caret = Shared::Drawn{r.rect, *r.outline};
      // The space of "hello world" is its sixth character.
      if (r.fill && *r.fill == edit.color_selected && selected++ == 5)
        s.space_selection = Shared::Drawn{r.rect, *r.fill};
    });
  }
  if (ToolkitWindow* w = ui.find_window(1))
    scan(w->painter, [&](const cmd::Rectangle& r) {
      if (r.fill && r.rect.w == 8 && r.rect.h == 20) s.marker = Shared::Drawn{r.rect, *r.fill};
    });
  if (ui.modal_window && ui.modal_window->visible)
    scan(ui.modal_window->painter, [&](const cmd::Rectangle& r) {
      if (r.fill && !s.first_row) s.first_row = Shared::Drawn{r.rect, *r.fill};
    });
}

void draw_widgets(Shared* s_);

// Draws one frame per resume until the script sets done. It keeps a plain pointer, so the Shared
// must outlive the routine.
support::FrameTask<void> app(Shared* s) {
  while (!s->done) {
    clear_background(kClear);
    draw_widgets(s);
    co_await support::next_frame();
  }
}

void draw_widgets(Shared* s_) {
  Shared* s = s_;
  auto root = toolkit_root();
  WindowArgs a;
  a.id = 1;
  a.title = "Edit";
  a.position = {20, 20};
  a.size = {600, 440};
  a.movable = false;
  root->window(a);
  auto box = [&](WidgetId id, Vec2 at, std::string& text, bool password, std::optional<Selection> sel) {
    if (s->focus == id) {
      // Written on each frame before the box runs, so focus, cursor and selection hold whatever
      // the toolkit did in between. Without a given selection the editor keeps its own.
      root->edit_focus.owner = id;
      TextEditorState& st = root->state_store.get_or_default<TextEditorState>(derive_id(id, "cursor"));
      if (sel) st.selection = sel;
      st.cursor = 2;
    }
    EditBox b;
    b.id = id;
    b.size = {220, 24};
    b.position = at;
    b.password = password;
    (void)b.ui(*root, text);
  };
  // The slider and the combo box are placed by the layout at the window's top, the boxes
  // below where the open list reaches.
  box(PLAIN, {40, 200}, s->plain, false, s->plain_selection);
  box(PASSWORD, {40, 240}, s->password, true, s->password_selection);
  box(STARS, {40, 280}, s->stars, false, std::nullopt);
  box(LETTERS, {40, 320}, s->letters, false, std::nullopt);
  NumberSlider slider;
  slider.id = SLIDER;
  slider.label = "level";
  slider.min = 0;
  slider.max = 1;
  slider.ui(*root, s->slider);
  if (s->open_combo) root->bool_state(derive_id(COMBO, "combobox_state")) = true;
  ComboBox combo;
  combo.id = COMBO;
  combo.label = "count";
  combo.variants = VARIANTS;
  std::size_t selected = 0;
  (void)combo.ui(*root, selected);
  root->end_window();
  record(*s, *root);
}

// Allows a difference of 2 per channel: against 128, 130 matches and 131 does not.
bool near(Pixel p, Pixel want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > 2) return false;
  return true;
}
std::string str(Pixel p) { return fmt::format("({}, {}, {})", p[0], p[1], p[2]); }
// Coordinates are cut to whole pixels. The arguments are expanded several times, so they must have
// no side effects; the open end lets a caller stream more text.
#define EXPECT_PIXEL(frame, x, y, want)                                                                  \
  EXPECT_PRED2(near, (frame).at(static_cast<int>(x), static_cast<int>(y)), (want))                       \
      << "at " << (x) << "," << (y) << ": " << str((frame).at(static_cast<int>(x), static_cast<int>(y))) \
      << " wanted " << str(want)

}  // namespace

// The script gets the frame number n and that frame's pixels, and moves through steps 0, 1, 2, 3,
// 30, 4, 5 and 6. A step changes Shared, the routine draws the change, and the next step waits
// some frames before reading the result. The plain copy comes first, so the clipboard holds a
// known text that the password box must leave in place.
TEST(EditWidgetsGl, CaretSelectionStarsMarkerAndListReadBackAndAPasswordNeverReachesTheClipboard) {
  REQUIRE_DISPLAY();
  platform::testing::XServerHold keeper;
  Shared shared;
  set_main_routine(app(&shared));
  std::optional<ClipboardReader> reader;
  std::optional<std::string> after_plain, after_password;
  // Starts as true so that a script that stops short fails the last check.
  bool primary = true;
  std::string password_after;
  int step = 0, wait_from = 0;
  const Pixel clear = bytes(kClear);

  auto script = [&](window::GraphicsContext& ctx, int n, const Frame& f) {
    auto& d = dynamic_cast<window::x11::X11Display&>(ctx.display().as_any());
    ::Display* xd = d.x_display();
    auto key = [&](KeySym sym, bool down) {
      XTestFakeKeyEvent(xd, XKeysymToKeycode(xd, sym), down ? True : False, 0);
      XSync(xd, False);
    };
    // Ctrl is held over several frames, as a player's hand holds it.
    auto chord = [&](int since, std::initializer_list<KeySym> keys) {
      // Must be called on every frame, since each key event is tied to one exact t. With one key,
      // Ctrl goes down at 0, the key goes down at 3 and up at 5, Ctrl goes up at 8, and the result
      // is true from 12. A second key goes down at 8 and up at 10, which moves Ctrl's release to
      // 13 and the end to 17.
      const int t = n - since;
      if (t == 0) key(XK_Control_L, true);
      int at = 3;
      for (KeySym k : keys) {
        if (t == at) key(k, true);
        if (t == at + 2) key(k, false);
        at += 5;
      }
      if (t == at) key(XK_Control_L, false);
      return t > at + 3;
    };
    auto expect_drawn = [&](const std::optional<Shared::Drawn>& drawn, float dx, float dy, const char* what) {
      // A failed ASSERT leaves this lambda and not the script, so later steps still run. Callers
      // guard their offsets against an empty value because arguments are evaluated before this
      // check.
      ASSERT_TRUE(drawn) << what << " was not drawn";
      EXPECT_PIXEL(f, drawn->rect.x + dx, drawn->rect.y + dy, bytes(drawn->color)) << what;
      EXPECT_NE(bytes(drawn->color), clear) << what;
    };
    switch (step) {
      case 0:
        if (n < 5) return;
        EXPECT_PIXEL(f, 5, 5, clear) << "the clear colour around the window";
        // Unfocused: the password box draws one star per character, as "***" is drawn.
        // Compared column by column: the boxes' glyphs may land a pixel row apart.
        EXPECT_EQ(f.inked_columns(42, 242, 60, 20), f.inked_columns(42, 282, 60, 20))
            << "the password box shows stars";
        EXPECT_NE(f.inked_columns(42, 242, 60, 20), f.inked_columns(42, 322, 60, 20))
            << "the password box shows its letters";
        expect_drawn(shared.marker, 4, 10, "the slider's marker");
        shared.focus = PLAIN;
        shared.open_combo = true;
        step = 1;
        return;
      case 1:
        if (n < 8) return;
        expect_drawn(shared.caret, 0.5f, shared.caret ? shared.caret->rect.h / 2 : 0, "the caret");
        expect_drawn(shared.first_row, shared.first_row ? shared.first_row->rect.w - 4 : 0,
                     shared.first_row ? shared.first_row->rect.h / 2 : 0, "the open combo list's first row");
        shared.open_combo = false;
        shared.plain_selection = Selection{0, 11};
        step = 2;
        wait_from = n;
        return;
      case 2:
        if (n < wait_from + 3) return;
        expect_drawn(shared.space_selection, shared.space_selection ? shared.space_selection->rect.w / 2 : 0,
                     shared.space_selection ? shared.space_selection->rect.h / 2 : 0,
                     "the selection highlight");
        // Keys reach the window under the pointer once it has the focus.
        XSetInputFocus(xd, d.x_window(), RevertToParent, CurrentTime);
        XSync(xd, False);
        reader.emplace();
        step = 3;
        // The next call comes at n + 1, so a start at n would miss t = 0 and Ctrl would never go
        // down.
        wait_from = n + 2;
        return;
      case 3:
        if (!chord(wait_from, {XK_c})) return;
        step = 30;
        wait_from = n;
        return;
      case 30:
        if (n < wait_from + 10) return;
        // The equality makes ask run once; from then on poll is tried on each frame. After 200
        // frames without an answer the script moves on, and the empty result fails the check at
        // the end.
        if (wait_from + 10 == n) reader->ask();
        if (!after_plain) after_plain = reader->poll();
        if (!after_plain && n < wait_from + 200) return;
        shared.focus = PASSWORD;
        shared.plain_selection.reset();
        shared.password_selection = Selection{0, 3};
        step = 4;
        wait_from = n;
        return;
      case 4:
        // The start lies three frames ahead, which gives the new focus and selection time to take
        // effect before Ctrl goes down.
        if (!chord(wait_from + 3, {XK_c, XK_x})) return;
        step = 5;
        wait_from = n;
        return;
      case 5:
        if (n < wait_from + 10) return;
        if (wait_from + 10 == n) reader->ask();
        if (!after_password) after_password = reader->poll();
        if (!after_password && n < wait_from + 200) return;
        primary = reader->primary_owned();
        password_after = shared.password;
        shared.done = true;
        step = 6;
        return;
      default:
        return;
    }
  };

  window::Conf conf;
  conf.title = "edit widgets test";
  conf.width = W;
  conf.height = H;
  window::run_main_window(
      conf, [&](window::GraphicsContext& ctx) { return std::make_unique<Probe>(make_stage(ctx), script); });
  reset_global_context_for_tests();
  // The checks inside the script run only when their step is reached; ending at 6 shows that none
  // was left out.
  EXPECT_EQ(step, 6);
  EXPECT_EQ(after_plain, "hello world") << "Ctrl+C in a plain box reaches the clipboard";
  EXPECT_EQ(after_password, "hello world") << "Ctrl+C and Ctrl+X in a password box leave the clipboard alone";
  EXPECT_EQ(password_after, "i.i") << "Ctrl+X in a password box cuts nothing";
  EXPECT_FALSE(primary) << "nothing is offered as the primary selection";
}
