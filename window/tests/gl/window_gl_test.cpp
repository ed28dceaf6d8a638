/*
 * Opens windows on a live X server and checks them through the GL context and as other X clients
 * see them. A test gives a ScriptHandler a per-frame callback and passes it to test::run_window,
 * which returns once the loop has ended. The callback acts by frame number and stores what it sees
 * in captured locals, and most expectations run after the loop. The frames between a request and
 * its check let the loop take in the server's answers. Root window properties and the GLX hook
 * outlive a window, so the tests that set them also remove them.
 */
#include "gl_harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include <gmock/gmock.h>

#include "log/log.h"
#include "window/native/x11/glx.h"

namespace window {
namespace {

using test::ScriptHandler;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The clipboard test talks to a second client from another thread.
const bool x_threads = XInitThreads() != 0;

// Reads up to 1024 four-byte units, so 4096 bytes, of the UTF-8 title. A missing property leaves
// data null and gives an empty string. Xlib allocates the buffer, so it is freed here after the
// copy.
std::string window_name(::Display* d, ::Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                     XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data);
  std::string name = data != nullptr ? std::string(reinterpret_cast<char*>(data), count) : "";
  if (data != nullptr) XFree(data);
  return name;
}

TEST(WindowGl, OpensTheGameWindowClearsFramesAndClosesOnRequest) {
  // Xlib needs XInitThreads before its other calls. Initialising a namespace-scope constant runs
  // it before the test body opens a display.
  ASSERT_TRUE(x_threads);
  ScriptHandler h;
  bool colour_ok = true;
  std::string name, wm_class;
  ::testing::internal::CaptureStdout();
  tarvo_log::LogCapture log;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    ctx.begin_default_pass(PassAction::clear_color(0.0f, 1.0f, 0.0f, 1.0f));
    const auto p = test::read_pixel(10, 10);
    // The pixel is read before commit_frame, since a swap may leave the back buffer undefined. The
    // result is accumulated, so one wrong frame out of the sixty fails the test.
    colour_ok = colour_ok && p == std::array<std::uint8_t, 4>{0, 255, 0, 255};
    ctx.end_render_pass();
    ctx.commit_frame();
    if (frame == 0) {
      auto& d = test::x11_display(ctx);
      name = window_name(d.x_display(), d.x_window());
      XClassHint hint{};
      // The two strings belong to the caller once the call succeeds, so both are freed, though
      // only the class is kept.
      if (XGetClassHint(d.x_display(), d.x_window(), &hint)) {
        wm_class = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    // Frames count from 0, so this is the sixtieth. The close request is handled some time after
    // it is sent, which is why the frame count is checked as a range from 60 to 70.
    if (frame == 59) {
      // Close the way a window manager does, from another client.
      auto& d = test::x11_display(ctx);
      ::Display* other = XOpenDisplay(nullptr);
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = d.x_window();
      ev.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
      ev.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers the event to the client that created the
      // window, which is how WM_PROTOCOLS messages reach their target.
      XSendEvent(other, d.x_window(), False, NoEventMask, &ev);
      XSync(other, False);
      XCloseDisplay(other);
    }
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  test::run_window(conf, h);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The version is for the log, not program output.
  EXPECT_TRUE(log.contains(tarvo_log::Level::Info, "GL_VERSION: "));
  EXPECT_THAT(out, Not(HasSubstr("GL_VERSION")));
  EXPECT_TRUE(colour_ok);
  EXPECT_EQ(name, "DAVERA");
  EXPECT_EQ(wm_class, "RAVIVARURA");
  EXPECT_GE(h.frames, 60);
  EXPECT_LE(h.frames, 70);
  // One close message must give one quit request, even if a few more frames run after it.
  EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "quit_requested"), 1);
}

TEST(WindowGl, ReportsTheLaunchSizeIconsAndFixedStyle) {
  ScriptHandler h;
  std::pair<float, float> size;
  unsigned long icon_longs = 0, first_argb = 0;
  XSizeHints hints{};
  h.on_frame = [&](GraphicsContext& ctx, int) {
    size = ctx.screen_size();
    auto& d = test::x11_display(ctx);
    Atom type;
    int format;
    unsigned long after;
    unsigned char* data = nullptr;
    // The limit of 65536 units is well above the 5382 that three images with their size headers
    // take, so the whole property comes back in one read.
    XGetWindowProperty(d.x_display(), d.x_window(), XInternAtom(d.x_display(), "_NET_WM_ICON", False), 0,
                       1 << 16, False, XA_CARDINAL, &type, &format, &icon_longs, &after, &data);
    if (data != nullptr) {
      // Skips the width and height, then goes to row 8, column 8 of the 16-pixel-wide first image:
      // 2 + 128 + 8 = item 138. Xlib hands format 32 items over as longs, whatever size a long
      // has.
      first_argb = reinterpret_cast<unsigned long*>(data)[2 + 8 * 16 + 8];
      XFree(data);
    }
    long supplied = 0;
    XGetWMNormalHints(d.x_display(), d.x_window(), &hints, &supplied);
    ctx.order_quit();
  };
  Icon icon;
  icon.small.fill(0);
  for (std::size_t i = 0; i < icon.small.size(); i += 4) {
    // The icon is given as bytes in R, G, B, A order, while the window property packs a pixel as
    // ARGB. Bytes 11 22 33 44 must therefore come out as 0x44112233.
    icon.small[i] = 0x11, icon.small[i + 1] = 0x22, icon.small[i + 2] = 0x33, icon.small[i + 3] = 0x44;
  }
  Conf conf = launch_conf(std::nullopt, icon);
  conf.resizable = false;
  test::run_window(conf, h);
  EXPECT_EQ(size, std::pair(973.0f, 608.0f));
  // Width, height and the pixels of each of the three images.
  EXPECT_EQ(icon_longs, 2u + 16 * 16 + 2u + 32 * 32 + 2u + 64 * 64);
  EXPECT_EQ(first_argb, 0x44112233u);
  // X has no flag for a fixed size. A window that may not be resized says so with equal minimum
  // and maximum sizes, here both the launch size.
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 973);
  EXPECT_EQ(hints.max_width, 973);
  EXPECT_EQ(hints.min_height, 608);
  EXPECT_EQ(hints.max_height, 608);
}

TEST(WindowGl, XTestKeysArriveAsKeyCodesWithTheirMods) {
  ScriptHandler h;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    auto& d = test::x11_display(ctx);
    ::Display* x = d.x_display();
    // XTest keys go to whichever window has the focus, so the focus is taken two frames before the
    // first key is sent.
    if (frame == 2) {
      XSetInputFocus(x, d.x_window(), RevertToParent, CurrentTime);
      XSync(x, False);
    }
    // Types a plain a and then a shifted one. Keycodes are looked up from keysyms because they
    // depend on the server's keyboard map.
    if (frame == 4) {
      const unsigned shift = XKeysymToKeycode(x, XK_Shift_L);
      const unsigned a = XKeysymToKeycode(x, XK_a);
      XTestFakeKeyEvent(x, a, True, 0);
      XTestFakeKeyEvent(x, a, False, 0);
      XTestFakeKeyEvent(x, shift, True, 0);
      XTestFakeKeyEvent(x, a, True, 0);
      XTestFakeKeyEvent(x, a, False, 0);
      XTestFakeKeyEvent(x, shift, False, 0);
      XSync(x, False);
    }
    // The sixteen frames since the keys were sent leave time for the events to come back through
    // the server.
    if (frame == 20) ctx.order_quit();
  };
  test::run_window(launch_conf(std::nullopt, Icon::builtin()), h);
  // The characters are in hex: 61 is a and 41 is A. X reports modifiers as they were before an
  // event, yet the press of shift itself must already say shift=true and its release shift=false.
  // The release of a plain key gives no char event.
  EXPECT_THAT(h.events, ElementsAre("down 18 shift=false repeat=false", "char 61", "up 18 shift=false",
                                    "down 111 shift=true repeat=false", "down 18 shift=true repeat=false",
                                    "char 41", "up 18 shift=true", "up 111 shift=false"));
}

TEST(WindowGl, LeavingFullscreenGivesTheResizableLaunchSize) {
  ScriptHandler h;
  std::pair<float, float> fullscreen_size, windowed_size;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    // The size is taken before leaving fullscreen, so it is that of the saved fullscreen launch.
    // Frame 10 reads it again after the resize has had seven frames to arrive.
    if (frame == 3) {
      fullscreen_size = ctx.screen_size();
      ctx.set_fullscreen(false);
      ctx.set_fullscreen(false);  // the current value changes nothing
    }
    if (frame == 10) {
      windowed_size = ctx.screen_size();
      ctx.order_quit();
    }
  };
  SavedDisplaySettings saved;
  saved.fullscreen_mode = true;
  Conf conf = launch_conf(saved, Icon::builtin());
  // The launch size has to come back even though the user may not resize the window, so the
  // program's own size change must not be stopped by the fixed style.
  conf.resizable = false;
  test::run_window(conf, h);
  EXPECT_EQ(fullscreen_size, std::pair(1280.0f, 1024.0f));
  EXPECT_EQ(windowed_size, std::pair(973.0f, 608.0f));
  EXPECT_EQ(h.last_resize, std::pair(973.0f, 608.0f));
}

// What the window manager supports is read from a list of atoms on the root window; a
// list written in 8-bit units is no list of atoms, even when its bytes spell one.
TEST(WindowGl, FullscreenIsAskedOfTheWindowManagerOnlyWhenItListsIt) {
  ::Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const ::Window root = DefaultRootWindow(other);
  ::Window wm = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom check = XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom supported = XInternAtom(other, "_NET_SUPPORTED", False);
  const Atom fullscreen = XInternAtom(other, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom wm_state = XInternAtom(other, "_NET_WM_STATE", False);
  // Stands in for a running window manager by naming a live window of this client on the root. The
  // window must stay alive for as long as the launches below may look at it.
  XChangeProperty(other, root, check, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&wm), 1);
  SavedDisplaySettings saved;
  saved.fullscreen_mode = true;
  // Writes the support list in the given format, launches a window in saved fullscreen mode, and
  // tells whether that window carries the fullscreen state. The list holds the same bytes either
  // way; only the declared item size differs.
  auto launch_asks_fullscreen = [&](int format) {
    // Xlib takes format 32 data as an array of long, even where a long has eight bytes, so the
    // atom is widened before it is passed.
    const long list[] = {static_cast<long>(fullscreen)};
    unsigned char bytes[sizeof(long)];
    std::memcpy(bytes, list, sizeof bytes);
    if (format == 32)
      XChangeProperty(other, root, supported, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 1);
    else
      XChangeProperty(other, root, supported, XA_ATOM, 8, PropModeReplace, bytes, sizeof bytes);
    // The window under test uses a connection of its own. Without this round trip it could read
    // the root before the new list is there.
    XSync(other, False);
    ScriptHandler h;
    bool asked = false;
    h.on_frame = [&](GraphicsContext& ctx, int) {
      auto& d = test::x11_display(ctx);
      Atom type = 0;
      int fmt = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(d.x_display(), d.x_window(), wm_state, 0, 16, False, XA_ATOM, &type, &fmt, &count,
                         &after, &data);
      // Asks for exactly one state atom, the fullscreen one. A window without the property gives
      // null data, which counts as not asked.
      asked = data != nullptr && count == 1 && *reinterpret_cast<const Atom*>(data) == fullscreen;
      if (data != nullptr) XFree(data);
      ctx.order_quit();
    };
    Conf conf = launch_conf(saved, Icon::builtin());
    conf.hidden = true;
    test::run_window(conf, h);
    return asked;
  };
  EXPECT_TRUE(launch_asks_fullscreen(32));
  EXPECT_FALSE(launch_asks_fullscreen(8));
  // Properties on the root stay after their writer disconnects, so a later launch would still see
  // a window manager here if they were left.
  XDeleteProperty(other, root, supported);
  XDeleteProperty(other, root, check);
  XDestroyWindow(other, wm);
  XCloseDisplay(other);
}

TEST(WindowGl, SetWindowSizeIsClamped) {
  ScriptHandler h;
  std::pair<float, float> tiny, normal;
  std::pair<unsigned, unsigned> huge;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    // A window of zero size is an error in X, so 0 by 0 must turn into 1 by 1.
    if (frame == 1) ctx.set_window_size(0, 0);
    if (frame == 6) {
      tiny = ctx.screen_size();
      ctx.set_window_size(640, 400);
    }
    if (frame == 12) {
      normal = ctx.screen_size();
      // The upper clamp, seen on the server; sized back within the frame, before anything
      // is drawn at that size.
      ::Display* x = test::x11_display(ctx).x_display();
      ctx.set_window_size(100000, 20000);
      XSync(x, False);
      ::Window root;
      int px, py;
      unsigned border, depth;
      // Asks the server for the real geometry, which does not depend on the context having seen a
      // resize event yet. The values are the window's width and height without its border.
      XGetGeometry(x, test::x11_display(ctx).x_window(), &root, &px, &py, &huge.first, &huge.second, &border,
                   &depth);
      ctx.set_window_size(640, 400);
      XSync(x, False);
      ctx.order_quit();
    }
  };
  test::run_window(launch_conf(std::nullopt, Icon::builtin()), h);
  EXPECT_EQ(tiny, std::pair(1.0f, 1.0f));
  EXPECT_EQ(normal, std::pair(640.0f, 400.0f));
  // Both requested sides, 100000 and 20000, must end at the same limit, so each side is clamped by
  // itself and the proportions are not kept.
  EXPECT_EQ(huge, std::pair(kMaxWindowSide, kMaxWindowSide));
}

// A second client that owns the clipboard and serves `text` until stopped: as one property,
// or in chunks (INCR) of `chunk` bytes, each `chunk_delay` after the last was taken, when it
// is larger than one chunk; with `offer_text` false it offers only an image. With
// `format` 32 the single property holds the text four bytes to an item, as no owner should.
class ClipboardOwner {
 public:
  // Returns only once the thread owns the clipboard, so a read made right after construction is
  // answered by this owner and not by an earlier one.
  explicit ClipboardOwner(std::string text, bool offer_text = true, std::size_t chunk = 64 * 1024,
                          std::chrono::milliseconds chunk_delay = {}, int format = 8)
      : text_(std::move(text)),
        offer_text_(offer_text),
        chunk_(chunk),
        chunk_delay_(chunk_delay),
        format_(format) {
    thread_ = std::thread([this] { serve(); });
    while (!ready_) std::this_thread::yield();
  }
  // Waits for the thread to leave its loop, which also lets the next owner in a test start after
  // this one has gone. The join can take as long as the idle poll, or a chunk delay in progress.
  ~ClipboardOwner() {
    stop_ = true;
    thread_.join();
  }

 private:
  // Body of the owner thread. The display connection is opened, used and closed here, so no other
  // thread shares it. Text that fits one chunk is answered in one go; longer text is sent piece by
  // piece as the requestor deletes the property.
  void serve() {
    ::Display* d = XOpenDisplay(nullptr);
    ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom png = XInternAtom(d, "image/png", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    // The round trip makes sure the server has recorded the new owner before ready_ lets the
    // constructor return.
    XSync(d, False);
    ready_ = true;
    // An INCR transfer in progress: the requestor, its property and the next offset.
    ::Window incr_window = 0;
    Atom incr_property = 0;
    std::size_t sent = 0;
    while (!stop_) {
      while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        // The requestor deletes the property when it has taken the value, and only then may the
        // next chunk be written. The first deletion is that of the INCR announcement, so it
        // triggers the first chunk.
        if (ev.type == PropertyNotify && ev.xproperty.window == incr_window &&
            ev.xproperty.atom == incr_property && ev.xproperty.state == PropertyDelete) {
          std::this_thread::sleep_for(chunk_delay_);
          // For 300000 bytes in chunks of 65536 this gives four full chunks, one of 37856, and
          // then 0.
          const std::size_t n = std::min(chunk_, text_.size() - sent);
          XChangeProperty(d, incr_window, incr_property, utf8, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text_.data() + sent), static_cast<int>(n));
          sent += n;
          // The empty chunk just written is the end mark of an INCR transfer. Clearing the window
          // keeps the deletion of that mark from starting another chunk.
          if (n == 0) incr_window = 0;
          XFlush(d);
          continue;
        }
        if (ev.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = ev.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        // None is the protocol's refusal. It stays for a target that this owner does not serve,
        // such as text when only an image is offered.
        reply.property = None;
        if (r.target == utf8 && offer_text_) {
          // Text of exactly one chunk still goes out whole; INCR starts at one byte more.
          if (text_.size() > chunk_) {
            // Deletions on another client's window are reported only after asking for them. This
            // comes before the property is written, since a quick requestor could otherwise delete
            // it unnoticed and the transfer would stall.
            XSelectInput(d, r.requestor, PropertyChangeMask);
            const long size = static_cast<long>(text_.size());
            XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            incr_window = r.requestor;
            incr_property = r.property;
            sent = 0;
          } else if (format_ == 32) {
            // Packs four bytes to an item, the first in the lowest bits, and rounds the count up.
            // The text abcdefgh becomes two items, the first 0x64636261.
            std::vector<long> items((text_.size() + 3) / 4, 0);
            for (std::size_t i = 0; i < text_.size(); ++i)
              items[i / 4] |= long{static_cast<unsigned char>(text_[i])} << (8 * (i % 4));
            XChangeProperty(d, r.requestor, r.property, utf8, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(items.data()),
                            static_cast<int>(items.size()));
          } else {
            XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()),
                            static_cast<int>(text_.size()));
          }
          reply.property = r.property;
        } else if (r.target == png && !offer_text_) {
          reply.property = r.property;
        }
        // Sent after the property is written, because the requestor reads the property as soon as
        // it gets this event.
        XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
      }
      // Reached when the queue is empty. The 5 ms limit brings the loop back to look at stop_ even
      // if the server sends nothing.
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      ::poll(&fd, 1, 5);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }

  std::string text_;
  bool offer_text_;
  std::size_t chunk_;
  std::chrono::milliseconds chunk_delay_;
  int format_;
  // The flags pass between the two threads, so they are atomic. The text and the settings need no
  // lock, as they do not change once the thread runs.
  std::atomic<bool> ready_{false}, stop_{false};
  std::thread thread_;
};

TEST(WindowGl, ClipboardWorksBothWaysWithAnotherClient) {
  // Both texts hold multi-byte UTF-8, so a conversion that treats a byte as a character would show
  // up.
  const std::string ours = "tarvo \xF0\x9F\x98\x80 clip";
  const std::string theirs = "\xC3\xBCn\xC3\xAF \xF0\x9F\x8E\xB5";
  platform::testing::XServerHold keeper;
  ScriptHandler h;
  ::Display* other = XOpenDisplay(nullptr);
  ::Window other_window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
  const Atom prop = XInternAtom(other, "TEST_CLIP", False);
  std::optional<std::string> read_by_other, own_read, read_by_us;
  std::unique_ptr<ClipboardOwner> owner;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    if (frame == 1) {
      ctx.clipboard_set(ours);
      // The window owns the clipboard at this point, so the read must succeed inside the same
      // frame, with no turn of the event loop in between.
      own_read = ctx.clipboard_get();
      XConvertSelection(other, clipboard, utf8, prop, other_window, CurrentTime);
      XFlush(other);
    }
    // Looks for the answer without blocking. The request is answered by the window's own loop, so
    // waiting for it inside a frame would keep the loop from ever replying.
    if (frame > 1 && !read_by_other) {
      XEvent ev;
      if (XCheckTypedWindowEvent(other, other_window, SelectionNotify, &ev) &&
          ev.xselection.property != None) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(other, other_window, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        read_by_other = std::string(reinterpret_cast<char*>(data), count);
        XFree(data);
        // Takes the clipboard away from the window. By the time the constructor returns the
        // ownership has changed, so the read just below, in this same frame, must fetch the other
        // client's text.
        owner = std::make_unique<ClipboardOwner>(theirs);
      }
    }
    if (owner && !read_by_us) {
      read_by_us = ctx.clipboard_get();
      ctx.order_quit();
    }
    // Ends the test with unset results if the other client never gets its answer.
    if (frame == 100) ctx.order_quit();
  };
  test::run_window(launch_conf(std::nullopt, Icon::builtin()), h);
  owner.reset();
  XDestroyWindow(other, other_window);
  XCloseDisplay(other);
  EXPECT_EQ(own_read, ours);
  EXPECT_EQ(read_by_other, ours);
  EXPECT_EQ(read_by_us, theirs);
}

TEST(WindowGl, ClipboardReadsLargeTextInChunksAndNoTextAsNone) {
  std::string large;
  // At least 300000 bytes is more than the owner's default chunk of 64 KiB, so this goes by INCR.
  // With four-byte characters throughout, a chunk border may fall inside one, and the joined text
  // must still be intact.
  for (int i = 0; large.size() < 300000; ++i) large += fmt::format("line {} \xF0\x9F\x98\x80\n", i);
  ScriptHandler h;
  // Two results start as a real string, so finding none afterwards proves that the read ran and
  // returned nothing.
  std::optional<std::string> large_read, image_read = std::string("unset"), wide_read = std::string("unset");
  h.on_frame = [&](GraphicsContext& ctx, int) {
    {
      ClipboardOwner owner(large);
      large_read = ctx.clipboard_get();
    }
    {
      ClipboardOwner owner("", false);
      image_read = ctx.clipboard_get();
    }
    {
      // The eight bytes are far below the chunk size, which leads the owner to its single-property
      // branch, the one that honours format 32.
      ClipboardOwner owner("abcdefgh", true, 64 * 1024, {}, 32);
      wide_read = ctx.clipboard_get();
    }
    ctx.order_quit();
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  ASSERT_TRUE(large_read.has_value());
  EXPECT_EQ(large_read->size(), large.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both large texts.
  EXPECT_TRUE(*large_read == large);
  EXPECT_EQ(image_read, std::nullopt);
  EXPECT_EQ(wide_read, std::nullopt);  // text comes in bytes; 32-bit items are not text
}

// Reads the clipboard as another client would, following an INCR transfer to its end; none
// when the owner refuses or stops answering.
std::optional<std::string> read_clipboard_as_other_client() {
  ::Display* d = XOpenDisplay(nullptr);
  ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  // Chunks are announced by property events on this window, so they are selected before the
  // request goes out.
  XSelectInput(d, w, PropertyChangeMask);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  const Atom prop = XInternAtom(d, "OTHER_CLIP", False);
  XConvertSelection(d, clipboard, utf8, prop, w, CurrentTime);
  XFlush(d);
  // One limit covers the whole exchange and is not renewed per chunk, so a reader that gets no
  // answer ends after about ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Events in the order the server sent them: the property's value before the
  // notification is the owner's announcement, not a chunk.
  auto next_event = [&](XEvent& ev) {
    while (std::chrono::steady_clock::now() < deadline) {
      if (XPending(d) > 0) {
        XNextEvent(d, &ev);
        return true;
      }
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      ::poll(&fd, 1, 5);
    }
    return false;
  };
  // Reads the property and deletes it in the same call. The deletion is the signal that makes an
  // INCR owner write its next chunk, so a value must be taken exactly once.
  auto take = [&](Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, prop, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after, &data);
    std::string bytes = data != nullptr ? std::string(reinterpret_cast<char*>(data), count) : "";
    if (data != nullptr) XFree(data);
    XFlush(d);
    return bytes;
  };
  std::optional<std::string> text;
  std::optional<std::string> incr_text;  // set while chunks are coming
  XEvent ev;
  while (!text && next_event(ev)) {
    if (ev.type == SelectionNotify && !incr_text) {
      // The owner refused, so the function returns none at once and does not wait for the
      // deadline.
      if (ev.xselection.property == None) break;
      Atom type = 0;
      std::string first = take(type);
      // Taking the announcement has already deleted it, so the owner can start sending. Its value,
      // a size, is not used.
      if (type == incr)
        incr_text.emplace();
      else
        text = first;
    } else if (ev.type == PropertyNotify && incr_text && ev.xproperty.atom == prop &&
               ev.xproperty.state == PropertyNewValue) {
      // Only new values get this far. The deletions made by take raise property events on the same
      // window too, and reading on those would mistake an absent property for the empty end chunk.
      Atom type = 0;
      std::string chunk = take(type);
      if (chunk.empty())
        text = std::move(*incr_text);
      else
        *incr_text += chunk;
    }
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  return text;
}

TEST(WindowGl, ClipboardSendsTextLargerThanOneRequestInChunks) {
  std::string large;
  ScriptHandler h;
  std::future<std::optional<std::string>> large_read, small_read;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    if (frame == 1) {
      // More than the server takes in one request, even with big requests.
      ::Display* x = test::x11_display(ctx).x_display();
      // The limits are in four-byte units. XExtendedMaxRequestSize gives 0 when the server lacks
      // big requests, and the larger of the two then falls back to the plain limit.
      const auto one_request =
          static_cast<std::size_t>(std::max(XExtendedMaxRequestSize(x), XMaxRequestSize(x))) * 4;
      for (int i = 0; large.size() <= one_request; ++i) large += fmt::format("row {} \xC3\xA9\n", i);
      ctx.clipboard_set(large);
      // The other client runs on its own thread because its chunks are served by this window's
      // loop, which has to keep turning meanwhile.
      large_read = std::async(std::launch::async, read_clipboard_as_other_client);
    }
    // Starts the second round once, after the first reader is done. It shows that a finished INCR
    // transfer leaves the clipboard able to serve short text whole. The zero wait only polls, so
    // the frame never blocks.
    if (frame > 1 && large_read.valid() && !small_read.valid() &&
        large_read.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      ctx.clipboard_set("small");
      small_read = std::async(std::launch::async, read_clipboard_as_other_client);
    }
    // Each reader gives up after its own deadline, so the loop comes to an end even when a
    // transfer fails.
    if (small_read.valid() && small_read.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      ctx.order_quit();
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  ASSERT_TRUE(large_read.valid());
  const auto got = large_read.get();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->size(), large.size());
  EXPECT_TRUE(*got == large);
  ASSERT_TRUE(small_read.valid());
  EXPECT_EQ(small_read.get(), "small");
}

TEST(WindowGl, ClipboardReadsAreCappedAt16MiBAndRepaired) {
  constexpr std::size_t kCap = 16u << 20;
  struct Case {
    const char* name;
    std::string served;
    std::optional<std::string> expected;
  };
  std::vector<Case> cases;
  // 0xFF never occurs in UTF-8 and a lone 0x80 continues nothing, so each is replaced by the three
  // bytes EF BF BD. The literals are split because a following b would be read as another hex
  // digit.
  cases.push_back({"invalid UTF-8 becomes U+FFFD",
                   "a\xFF"
                   "b\x80",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"});
  // The length is given because building the string from the bare literal would already stop at
  // the NUL, and the case would test nothing.
  cases.push_back({"text ends at its first NUL", std::string("ab\0cd", 5), "ab"});
  cases.push_back({"exactly the cap", std::string(kCap, 'x'), std::string(kCap, 'x')});
  // With chunks of 4 MiB the four full ones reach the cap exactly, and a fifth of one byte passes
  // it. The read must then give none, not a text cut to the cap.
  cases.push_back({"one byte over the cap", std::string(kCap + 1, 'x'), std::nullopt});
  std::vector<std::optional<std::string>> reads;
  ScriptHandler h;
  h.on_frame = [&](GraphicsContext& ctx, int) {
    for (const Case& c : cases) {
      // A new owner for each case takes over the clipboard and is gone before the next one starts,
      // so the results line up with the cases by index.
      ClipboardOwner owner(c.served, true, 4u << 20);
      reads.push_back(ctx.clipboard_get());
    }
    ctx.order_quit();
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  // A hard stop, since the loop below indexes the results by case number.
  ASSERT_EQ(reads.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(reads[i] == cases[i].expected) << cases[i].name;
  }
}

TEST(WindowGl, AnXProtocolErrorIsLoggedAndTheLoopGoesOn) {
  ScriptHandler h;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    if (frame == 1) {
      ::Display* x = test::x11_display(ctx).x_display();
      XMapWindow(x, static_cast<::Window>(0x7fffff0));  // no such window
      // Errors arrive asynchronously. The round trip makes the server report this one during frame
      // 1, while there are still frames to run.
      XSync(x, False);
    }
    if (frame == 3) ctx.order_quit();
  };
  ::testing::internal::CaptureStderr();
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("X error: BadWindow"));
  EXPECT_THAT(err, HasSubstr("(request 8.0, resource 0x7fffff0)"));  // X_MapWindow
  // Frames 0 to 3 make four. A smaller count would mean that the error had ended the loop.
  EXPECT_EQ(h.frames, 4);
}

TEST(WindowGl, AWindowDestroyedByAnotherClientEndsTheLoopQuietly) {
  ScriptHandler h;
  bool quit_asked = false;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    if (frame == 1) {
      // Another client (a window manager's kill, xdotool windowclose) destroys our window.
      ::Display* other = XOpenDisplay(nullptr);
      ASSERT_NE(other, nullptr);
      // X lets any client destroy a window by its id. The sync makes sure it is gone before this
      // frame goes on to touch it.
      XDestroyWindow(other, test::x11_display(ctx).x_window());
      XSync(other, False);
      XCloseDisplay(other);
    }
    // A guard only: without it a loop that never notices the destruction would not end.
    if (frame == 200) {
      quit_asked = true;
      ctx.order_quit();
    }
  };
  ::testing::internal::CaptureStderr();
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(quit_asked) << "the loop ran on after its window was destroyed";
  // The context's own teardown may still touch the dead drawable once; what must not happen
  // is an error for every frame.
  std::size_t errors = 0;
  // Counts the error reports by searching on from one character past the last match.
  for (std::size_t at = err.find("X error"); at != std::string::npos; at = err.find("X error", at + 1))
    ++errors;
  EXPECT_LE(errors, 1u) << err;
}

TEST(WindowGl, Xft144WithHighDpiGivesScale15) {
  platform::testing::XServerHold keeper;
  ::Display* x = XOpenDisplay(nullptr);
  const Window root = DefaultRootWindow(x);
  // Uses a tab after the colon, as resource files may. Against the usual 96 dpi, 144 gives a scale
  // of 1.5.
  const std::string resources = "Xft.dpi:\t144\n";
  XChangeProperty(x, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  // The resource must be on the root before the launch, which reads it through another connection.
  XSync(x, False);
  ScriptHandler h;
  float scale = 0;
  bool high = false;
  std::pair<float, float> size;
  h.on_frame = [&](GraphicsContext& ctx, int frame) {
    // The first frame still has the client size; the size check after it applies the scale.
    if (frame < 1) return;
    scale = ctx.dpi_scale();
    high = ctx.high_dpi();
    size = ctx.screen_size();
    ctx.order_quit();
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.high_dpi = true;
  test::run_window(conf, h);
  // The resource string belongs to the whole server, so it is removed to keep later windows at
  // their normal scale.
  XDeleteProperty(x, root, XA_RESOURCE_MANAGER);
  XSync(x, False);
  XCloseDisplay(x);
  EXPECT_EQ(scale, 1.5f);
  EXPECT_TRUE(high);
  // The launch size of 973 by 608 does not survive scaling unchanged: 972 is 648 times 1.5, and
  // 607 is 405 times 1.5 without its fraction.
  EXPECT_EQ(size, std::pair(972.0f, 607.0f));
  EXPECT_EQ(h.last_resize, std::pair(972.0f, 607.0f));
}

// The replacement must be a plain function pointer and so cannot capture anything. The real entry
// point and the versions asked for are therefore kept at namespace scope.
x11::GLXContext (*g_real_create)(::Display*, x11::GLXFBConfig, x11::GLXContext, Bool, const int*) = nullptr;
std::vector<int> g_majors;

TEST(WindowGl, ARefused32ContextFallsBackTo21) {
  g_majors.clear();
  // Installed before the launch so that the window creates its context through the changed table.
  // The real function is saved first, since the replacement still needs it for the second attempt.
  x11::set_glx_table_hook([](x11::GlxFunctions& fn) {
    g_real_create = fn.glXCreateContextAttribsARB;
    fn.glXCreateContextAttribsARB = [](::Display* d, x11::GLXFBConfig c, x11::GLXContext s, Bool direct,
                                       const int* attributes) -> x11::GLXContext {
      // The attributes are name and value pairs. Index 1 is the value of the first pair, which
      // this test takes as the major version.
      g_majors.push_back(attributes[1]);
      // A null context is how GLX reports a refusal. A request for version 2 passes through to the
      // real function.
      if (attributes[1] == 3) return nullptr;
      return g_real_create(d, c, s, direct, attributes);
    };
  });
  ScriptHandler h;
  std::array<std::uint8_t, 4> pixel{};
  ::testing::internal::CaptureStdout();
  h.on_frame = [&](GraphicsContext& ctx, int) {
    ctx.begin_default_pass(PassAction::clear_color(1.0f, 0.0f, 1.0f, 1.0f));
    pixel = test::read_pixel(5, 5);
    ctx.end_render_pass();
    ctx.order_quit();
  };
  test::run_window(launch_conf(std::nullopt, Icon::builtin()), h);
  // Removed right after the run so that later tests get their contexts from the untouched table.
  x11::set_glx_table_hook(nullptr);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::cout << out;
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < out.size();) {
    std::size_t end = out.find('\n', pos);
    lines.push_back(out.substr(pos, end - pos));
    pos = end + 1;
  }
  // Compares whole lines, so the message must stand alone on its line and appear once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "GLX: failed to create 3.2 context, trying 2.1"), 1);
  EXPECT_THAT(g_majors, ElementsAre(3, 2));
  // The magenta clear shows that the fallback context can really draw, not just that it was
  // created.
  EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{255, 0, 255, 255}));
}

// An owner that hands its text over a byte at a time, each just inside the wait for the
// next chunk, would hold the window thread for a minute; the transfer is given up instead.
TEST(WindowGl, ClipboardGivesUpOnAnOwnerThatTricklesItsText) {
  ScriptHandler h;
  std::optional<std::string> read = std::string("unset");
  std::chrono::steady_clock::duration took{};
  h.on_frame = [&](GraphicsContext& ctx, int) {
    // 3000 chunks of one byte, each 20 ms after the last was taken, add up to 60 seconds. No
    // single wait is long, so a limit per chunk alone would not end this transfer.
    ClipboardOwner owner(std::string(3000, 'x'), true, 1, std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    read = ctx.clipboard_get();
    // Measured before the owner is destroyed, so the time to join its thread is not counted.
    took = std::chrono::steady_clock::now() - start;
    ctx.order_quit();
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  EXPECT_FALSE(read.has_value());
  // The bound is loose: it lies far below the full minute but leaves room for a slow machine.
  EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
}  // namespace window
