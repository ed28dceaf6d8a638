/*
 * Runs one X11 window: the constructor creates and describes it, and drain pulls events from the
 * connection, lets the input method filter them and has translate turn the rest into messages for
 * the caller's dispatch function. Clipboard traffic shares that event queue. Requests from other
 * programs are answered inside translate, while clipboard_get waits for its own reply and leaves
 * unrelated events queued for the next drain. Long texts go out one chunk per property deletion,
 * with progress kept in incr_sends_ between events. Fullscreen, cursor and quit state live in the
 * shared state member, and client_size_ follows the server's ConfigureNotify events.
 */
#include "window/native/x11/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "support/panic.h"

#include <cstdio>

#include "window/clock.h"
#include "window/text.h"

namespace window::x11 {

namespace {

// Limit for a whole received text, not for one chunk: clipboard_get counts what it has already
// collected against it.
constexpr long kClipboardMaxBytes = 16L * 1024 * 1024;
// Longest wait for the owner's first reply, and again for each further chunk.
constexpr auto kClipboardWait = std::chrono::milliseconds(100);
// A whole chunked transfer; an owner that trickles its text would otherwise hold the
// window thread for as long as it likes.
constexpr auto kClipboardTransferWait = std::chrono::seconds(2);
// The value ICCCM gives IconicState, found in the first item of the WM_STATE property.
constexpr long kWmStateIconic = 3;
// Chunks of a clipboard text sent in pieces; readers hold one chunk at a time.
constexpr long kIncrChunkBytes = 256L * 1024;

// The lower bound matters because X refuses a window with a zero side: 0 becomes 1.
std::uint32_t clamp_side(std::uint32_t v) { return std::clamp<std::uint32_t>(v, 1, kMaxWindowSide); }

// The Unicode text of a keysym, for when no input method is available.
char32_t keysym_to_unicode(KeySym sym) {
  // Latin-1 keysyms equal their code points, so 0xE9 is U+00E9. The gap from 0x7F to 0x9F holds no
  // printable text and is left to the steps below.
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return static_cast<char32_t>(sym);
  // Keysyms with top byte 0x01 carry the code point in the low 24 bits: 0x010020AC gives U+20AC.
  if ((sym & 0xFF000000) == 0x01000000) return static_cast<char32_t>(sym & 0x00FFFFFF);
  switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
      return U'\r';
    case XK_BackSpace:
      return U'\b';
    case XK_Tab:
      return U'\t';
    case XK_Escape:
      return 0x1B;
    default:
      // 0 means the key has no text, and key_text then appends nothing.
      return 0;
  }
}

// Gives the CSS name, which set_mouse_cursor tries first. The switch has no default label, so a
// compiler can warn when a new icon lacks a case; cursor_fallback is built the same way and needs
// the same new case.
const char* cursor_name(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Default:
      return "default";
    case CursorIcon::Help:
      return "help";
    case CursorIcon::Pointer:
      return "pointer";
    case CursorIcon::Wait:
      return "wait";
    case CursorIcon::Crosshair:
      return "crosshair";
    case CursorIcon::Text:
      return "text";
    case CursorIcon::Move:
      return "move";
    case CursorIcon::NotAllowed:
      return "not-allowed";
    case CursorIcon::EWResize:
      return "ew-resize";
    case CursorIcon::NSResize:
      return "ns-resize";
    case CursorIcon::NESWResize:
      return "nesw-resize";
    case CursorIcon::NWSEResize:
      return "nwse-resize";
  }
  return "default";
}

// The classic X cursor font names, for themes without the CSS names.
const char* cursor_fallback(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Default:
      return "left_ptr";
    case CursorIcon::Help:
      return "question_arrow";
    case CursorIcon::Pointer:
      return "hand2";
    case CursorIcon::Wait:
      return "watch";
    case CursorIcon::Crosshair:
      return "crosshair";
    case CursorIcon::Text:
      return "xterm";
    case CursorIcon::Move:
      return "fleur";
    case CursorIcon::NotAllowed:
      return "crossed_circle";
    case CursorIcon::EWResize:
      return "sb_h_double_arrow";
    case CursorIcon::NSResize:
      return "sb_v_double_arrow";
    case CursorIcon::NESWResize:
      return "fd_double_arrow";
    case CursorIcon::NWSEResize:
      return "bd_double_arrow";
  }
  return "left_ptr";
}

}  // namespace

// Sets the window up in an order that matters: hints, protocols and the fullscreen state are
// written before the window is mapped, because a window manager reads them when the window first
// appears. The visual and depth must belong together, as both go into the colormap and the window.
X11Display::X11Display(::Display* display, const Conf& conf, Visual* visual, int depth) : display_(display) {
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
  // The names are matched to the fields of atoms_ by position, so a new atom has to be inserted at
  // the same place in both. Two swapped entries would still compile, since they are all plain
  // atoms. Passing False creates an atom that the server doesn't know yet.
  atoms_ = {atom("WM_PROTOCOLS"),
            atom("WM_DELETE_WINDOW"),
            atom("WM_STATE"),
            atom("_NET_WM_NAME"),
            atom("_NET_WM_ICON"),
            atom("_NET_WM_STATE"),
            atom("_NET_WM_STATE_FULLSCREEN"),
            atom("_NET_SUPPORTED"),
            atom("_NET_SUPPORTING_WM_CHECK"),
            atom("UTF8_STRING"),
            atom("CLIPBOARD"),
            atom("TARGETS"),
            atom("TEXT"),
            atom("INCR"),
            atom("TARVO_SELECTION")};

  state.fullscreen = conf.fullscreen;
  state.resizable = conf.resizable;
  // A negative size is raised to 1 before the cast; cast first, -5 would become 4294967291 and be
  // clamped to the largest side instead of the smallest.
  std::uint32_t width = clamp_side(static_cast<std::uint32_t>(std::max(conf.width, 1)));
  std::uint32_t height = clamp_side(static_cast<std::uint32_t>(std::max(conf.height, 1)));
  if (conf.fullscreen) {
    width = static_cast<std::uint32_t>(DisplayWidth(display_, screen_));
    height = static_cast<std::uint32_t>(DisplayHeight(display_, screen_));
  }

  colormap_ = XCreateColormap(display_, root_, visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = colormap_;
  // A window whose visual or depth differs from its parent's needs its own border pixel and
  // colormap. With the defaults inherited from the root, the server would answer such a window
  // with BadMatch.
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;
  // translate depends on these: StructureNotifyMask brings ConfigureNotify and DestroyNotify, and
  // PropertyChangeMask brings WM_STATE changes as well as the chunk announcements clipboard_get
  // waits for.
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask |
                          ExposureMask;
  window_ = XCreateWindow(display_, root_, 0, 0, width, height, 0, depth, InputOutput, visual,
                          CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
  if (window_ == 0) support::panic("assertion failed: window != 0");
  client_size_ = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};

  XClassHint class_hint{};
  class_hint.res_name = const_cast<char*>("RAVIVARURA");
  class_hint.res_class = const_cast<char*>("RAVIVARURA");
  XSetClassHint(display_, window_, &class_hint);
  XStoreName(display_, window_, conf.title.c_str());
  // The same title again, declared as UTF-8 for window managers that follow EWMH. The length is
  // passed explicitly, without a terminating zero.
  XChangeProperty(display_, window_, atoms_.net_wm_name, atoms_.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(conf.title.data()),
                  static_cast<int>(conf.title.size()));
  // Asks for a ClientMessage when the user closes the window, which translate turns into Close.
  // Without it a window manager would usually cut the connection instead.
  XSetWMProtocols(display_, window_, &atoms_.wm_delete_window, 1);
  // A fullscreen window is not pinned even when it is configured as not resizable, since min and
  // max hints could keep a window manager from sizing it to the screen.
  set_fixed_size_hints(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                       !conf.resizable && !conf.fullscreen);
  if (conf.icon) set_icon(*conf.icon);

  // With this on, a held key sends repeated presses and one release at the end. If the server
  // declines, translate has to recognise the false releases itself.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
  detectable_repeat_ = detectable == True;

  // The modifiers must be set before XOpenIM, which uses them to choose an input method. If no
  // input context results, key_text falls back to plain keysyms.
  XSetLocaleModifiers("");
  im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (im_ != nullptr) {
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window_,
                    XNFocusWindow, window_, nullptr);
  }

  // Touches through XInput 2.2.
  int event_base = 0, error_base = 0;
  if (XQueryExtension(display_, "XInputExtension", &xi_opcode_, &event_base, &error_base)) {
    int major = 2, minor = 2;
    // The call writes the version the server agrees to back into major and minor. Touch events
    // start with 2.2, so 2.0 is turned down and 2.3 or 3.0 accepted.
    if (XIQueryVersion(display_, &major, &minor) == Success && (major > 2 || minor >= 2)) {
      unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
      XISetMask(mask_bits, XI_TouchBegin);
      XISetMask(mask_bits, XI_TouchUpdate);
      XISetMask(mask_bits, XI_TouchEnd);
      XIEventMask mask{XIAllMasterDevices, sizeof mask_bits, mask_bits};
      XISelectEvents(display_, window_, &mask, 1);
    } else {
      xi_opcode_ = -1;
    }
  } else {
    // No event carries extension number -1, so translate then passes over every GenericEvent.
    xi_opcode_ = -1;
  }

  // Before mapping, the state is written straight into the property, where the window manager
  // finds it on mapping. Once the window is mapped, a change has to be requested by message, as
  // enter_fullscreen does.
  if (conf.fullscreen && window_manager_supports(atoms_.net_wm_state_fullscreen)) {
    XChangeProperty(display_, window_, atoms_.net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms_.net_wm_state_fullscreen), 1);
  }
  if (!conf.hidden) {
    XMapWindow(display_, window_);
    mapped_ = true;
  }
  // The server counts suspensions per client, so each True needs one False: set_fullscreen gives
  // it on leaving, or the destructor if the window is still fullscreen.
  if (conf.fullscreen) XScreenSaverSuspend(display_, True);
  XFlush(display_);
}

// Releases in reverse order of dependence: the input context before its input method, the window
// before its colormap. The connection itself is not closed here, so it has to stay open until this
// has run. A window already destroyed from outside is skipped, since destroying it again would
// raise BadWindow.
X11Display::~X11Display() {
  if (state.fullscreen) XScreenSaverSuspend(display_, False);
  if (ic_ != nullptr) XDestroyIC(ic_);
  if (im_ != nullptr) XCloseIM(im_);
  if (cursor_ != 0) XFreeCursor(display_, cursor_);
  if (!destroyed_) XDestroyWindow(display_, window_);
  XFreeColormap(display_, colormap_);
  XFlush(display_);
}

// Pins the size by making minimum and maximum equal. The call replaces the whole property, so
// passing fixed as false also lifts an earlier pin; width and height are then unused, which is why
// set_fullscreen may pass 0, 0.
void X11Display::set_fixed_size_hints(std::int32_t width, std::int32_t height, bool fixed) {
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PPosition;
  hints->x = 0;
  hints->y = 0;
  if (fixed) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
  }
  XSetWMNormalHints(display_, window_, hints);
  XFree(hints);
}

// Each image is a square of RGBA bytes. The list holds two side lengths before the pixels of each:
// 258 + 1026 + 4098 = 5382 longs in all.
void X11Display::set_icon(const Icon& icon) {
  // _NET_WM_ICON: for each image its width, height and ARGB pixels, one long each.
  std::vector<unsigned long> data;
  auto add = [&](const std::uint8_t* rgba, unsigned long side) {
    data.push_back(side);
    data.push_back(side);
    for (unsigned long i = 0; i < side * side; ++i) {
      const std::uint8_t* p = rgba + i * 4;
      // Alpha moves from the last byte to the top: bytes 11 22 33 FF in hex become 0xFF112233. The
      // elements must be long, because Xlib reads format 32 data as longs even where a long has 64
      // bits.
      data.push_back((static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[0]) << 16) |
                     (static_cast<unsigned long>(p[1]) << 8) | p[2]);
    }
  };
  add(icon.small.data(), 16);
  add(icon.medium.data(), 32);
  add(icon.big.data(), 64);
  XChangeProperty(display_, window_, atoms_.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

// Two steps: the check window on the root shows that a window manager following EWMH has announced
// itself, then its list of supported atoms is searched. A missing property is reported as Success
// with no items, hence the tests on data and count. Both are read afresh on each call, so a window
// manager started later is noticed.
bool X11Display::window_manager_supports(Atom wanted) const {
  // A window manager that follows EWMH names its check window on the root.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, root_, atoms_.net_supporting_wm_check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) != Success ||
      data == nullptr || count == 0 || format != 32) {
    if (data != nullptr) XFree(data);
    return false;
  }
  XFree(data);
  data = nullptr;
  bool found = false;
  // Lengths are counted in 32-bit units, so this reads at most 4096 atoms.
  if (XGetWindowProperty(display_, root_, atoms_.net_supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    found = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// Tries the theme's CSS name, then the classic name. If neither loads, the window keeps the cursor
// it had.
void X11Display::set_mouse_cursor(CursorIcon icon) {
  Cursor cursor = XcursorLibraryLoadCursor(display_, cursor_name(icon));
  if (cursor == 0) cursor = XcursorLibraryLoadCursor(display_, cursor_fallback(icon));
  if (cursor != 0) {
    // The new cursor is attached before the old one is freed, and cursor_ then owns it until the
    // next change or the destructor.
    XDefineCursor(display_, window_, cursor);
    if (cursor_ != 0) XFreeCursor(display_, cursor_);
    cursor_ = cursor;
    XFlush(display_);
  }
  state.custom_cursor = icon != CursorIcon::Default;
}

void X11Display::set_window_size(std::uint32_t width, std::uint32_t height) {
  width = clamp_side(width);
  height = clamp_side(height);
  // The pin has to move first: a window manager would otherwise hold the window to its old minimum
  // and maximum and refuse the new size.
  if (!state.resizable && !state.fullscreen) {
    set_fixed_size_hints(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), true);
  }
  // This is a request; client_size_ changes when ConfigureNotify reports the size actually given.
  XResizeWindow(display_, window_, width, height);
  XFlush(display_);
}

// Asks the window manager when it supports the state and the window is mapped, as the message is
// meant for mapped windows; otherwise sizes the window directly. Leaving ends in the resize to the
// launch size on both paths.
void X11Display::enter_fullscreen(bool entering) {
  if (window_manager_supports(atoms_.net_wm_state_fullscreen) && mapped_) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_;
    ev.xclient.message_type = atoms_.net_wm_state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = entering ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    ev.xclient.data.l[1] = static_cast<long>(atoms_.net_wm_state_fullscreen);
    ev.xclient.data.l[3] = 1;  // a normal application
    // EWMH wants such requests sent to the root with these two masks, so that the window manager,
    // which listens for them there, receives the message.
    XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &ev);
    if (entering) return;
  } else if (entering) {
    // No window manager to ask: cover the screen ourselves.
    XMoveResizeWindow(display_, window_, 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen_)),
                      static_cast<unsigned>(DisplayHeight(display_, screen_)));
    return;
  }
  XMoveResizeWindow(display_, window_, 0, 0, kLaunchWidth, kLaunchHeight);
}

void X11Display::set_fullscreen(bool fullscreen) {
  // Beyond skipping needless work, this keeps the screen saver suspensions paired: a repeated call
  // with the same value must not suspend or resume a second time.
  if (fullscreen == state.fullscreen) return;
  if (!fullscreen) {
    // Leaving always gives the resizable style, whatever the configuration asked for.
    state.resizable = true;
    set_fixed_size_hints(kLaunchWidth, kLaunchHeight, false);
  } else {
    // Lifts a fixed size before growing, so that the window manager is free to cover the screen.
    set_fixed_size_hints(0, 0, false);
  }
  enter_fullscreen(fullscreen);
  state.fullscreen = fullscreen;
  XScreenSaverSuspend(display_, fullscreen ? True : False);
  // A window created hidden is shown by its first fullscreen change, in either direction.
  if (!mapped_) {
    XMapWindow(display_, window_);
    mapped_ = true;
  }
  XFlush(display_);
}

// ---- Clipboard -------------------------------------------------------------------------

void X11Display::clipboard_set(const std::string& text) {
  // The text is shared, so a chunked send already under way keeps the old text alive while new
  // requests get this one.
  owned_clipboard_ = std::make_shared<const std::string>(text);
  XSetSelectionOwner(display_, atoms_.clipboard, window_, CurrentTime);
  // XSetSelectionOwner returns no result, so the owner is read back to learn whether the claim
  // worked. On failure the text is dropped, so that it isn't offered to others.
  if (XGetSelectionOwner(display_, atoms_.clipboard) != window_) {
    owned_clipboard_.reset();
    std::printf("Failed to open clipboard\n");
    std::fflush(stdout);
  }
  XFlush(display_);
}

// Waits until a matching event arrives or the deadline passes. XCheckIfEvent removes just the
// match and leaves other events in order for drain. The property argument counts for
// PropertyNotify alone, and deletions are ignored there, since the reader's own deletions raise
// events too.
bool X11Display::wait_for_event(XEvent& out, int type, Atom property,
                                std::chrono::steady_clock::time_point deadline) {
  struct Match {
    ::Window window;
    int type;
    Atom property;
  } match{window_, type, property};
  // Xlib runs this while it searches the queue, so it must not call Xlib itself; what it needs
  // comes in through arg.
  auto predicate = [](::Display*, XEvent* ev, XPointer arg) -> Bool {
    const auto* m = reinterpret_cast<const Match*>(arg);
    if (ev->type != m->type) return False;
    if (ev->type == SelectionNotify) return ev->xselection.requestor == m->window;
    return ev->xproperty.window == m->window && ev->xproperty.atom == m->property &&
           ev->xproperty.state == PropertyNewValue;
  };
  for (;;) {
    if (XCheckIfEvent(display_, &out, predicate, reinterpret_cast<XPointer>(&match))) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // The rest is rounded down to whole milliseconds, so 0.4 ms would give 0 and make poll return
    // at once; waiting at least 1 ms avoids a busy loop.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::max<long long>(1, left.count())));
    XEventsQueued(display_, QueuedAfterReading);
  }
}

// Returns nothing on timeout, refusal, an unsuitable type or too much text, never a partial
// transfer. Blocks the calling thread meanwhile: up to 100 ms for the first reply and about 2
// seconds for chunks.
std::optional<std::string> X11Display::clipboard_get() {
  // Our own text is returned directly. Asking ourselves would time out, because the request would
  // sit in the queue that this method is holding up.
  if (XGetSelectionOwner(display_, atoms_.clipboard) == window_ && owned_clipboard_) {
    return *owned_clipboard_;
  }
  // Removes any leftover from an earlier transfer, so that what is read later comes from this
  // request.
  XDeleteProperty(display_, window_, atoms_.selection_property);
  XConvertSelection(display_, atoms_.clipboard, atoms_.utf8_string, atoms_.selection_property, window_,
                    CurrentTime);
  XFlush(display_);
  XEvent ev{};
  // A notification whose property is None means that the owner can't supply the text as UTF-8.
  if (!wait_for_event(ev, SelectionNotify, 0, std::chrono::steady_clock::now() + kClipboardWait) ||
      ev.xselection.property == None) {
    return std::nullopt;
  }
  // Appends the property's bytes to out and deletes the property in the same request. During a
  // chunked transfer that deletion is what asks the owner for the next chunk.
  auto read_property = [&](bool& incr, std::string& out) -> bool {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Room for the bytes still allowed, rounded up to 4-byte units plus one spare. With nothing
    // read yet that is 4194305 units, or 16777220 bytes, just over the limit.
    const long room = (kClipboardMaxBytes - static_cast<long>(out.size()) + 3) / 4 + 1;
    if (XGetWindowProperty(display_, window_, atoms_.selection_property, 0, room, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success) {
      return false;
    }
    incr = type == atoms_.incr;
    bool ok = true;
    if (!incr && data != nullptr) {
      // Text is a list of bytes; Xlib would hand wider items over as shorts or longs.
      if (type != atoms_.utf8_string && type != XA_STRING && type != atoms_.text) ok = false;
      if (format != 8) ok = false;
      const std::size_t bytes = count;
      // after counts the bytes left on the server, so an oversized text is refused here without
      // being fetched whole. With 10 MiB collected, a further chunk of 7 MiB fails.
      if (ok && out.size() + bytes + after > static_cast<std::size_t>(kClipboardMaxBytes)) ok = false;
      if (ok) out.append(reinterpret_cast<const char*>(data), bytes);
    }
    if (data != nullptr) XFree(data);
    return ok;
  };
  // The owner's own writes of the property (the INCR announcement) are older than the
  // notification; only values written from now on count.
  {
    // This has to come before read_property: its deletion asks for the first chunk, and clearing
    // the queue after that could throw away the chunk's own announcement.
    XEvent stale{};
    auto is_stale = [](::Display*, XEvent* e, XPointer arg) -> Bool {
      return e->type == PropertyNotify && e->xproperty.atom == *reinterpret_cast<Atom*>(arg);
    };
    while (
        XCheckIfEvent(display_, &stale, is_stale, reinterpret_cast<XPointer>(&atoms_.selection_property))) {
    }
  }
  std::string text;
  bool incr = false;
  if (!read_property(incr, text)) return std::nullopt;
  if (incr) {
    // The owner sends the text in chunks, each announced by a new value of the property;
    // an empty chunk ends it.
    XFlush(display_);
    const auto transfer_deadline = std::chrono::steady_clock::now() + kClipboardTransferWait;
    for (;;) {
      XEvent pe{};
      // Each chunk gets 100 ms, but never beyond the overall limit. An owner sending one every 90
      // ms would meet the first rule forever and is stopped by the second after 2 seconds.
      const auto deadline = std::min(std::chrono::steady_clock::now() + kClipboardWait, transfer_deadline);
      if (!wait_for_event(pe, PropertyNotify, atoms_.selection_property, deadline)) {
        return std::nullopt;
      }
      const std::size_t before = text.size();
      bool chunk_incr = false;
      if (!read_property(chunk_incr, text)) {
        // The server deletes a property on reading just when it was read to its end, so after a
        // refused chunk it may still be there.
        XDeleteProperty(display_, window_, atoms_.selection_property);
        return std::nullopt;
      }
      XFlush(display_);
      if (text.size() == before) break;
    }
  }
  // Text ends at the first zero byte: "ab", zero, "cd" gives "ab". Without a zero, find returns
  // npos and the whole text stays.
  text = text.substr(0, text.find('\0'));
  return utf8_lossy(text);
}

// Always sends a reply, since the requestor waits for one. The property field starts as None,
// which means refusal, and is filled in once the data has been written, so the reader finds it in
// place when the notification arrives.
void X11Display::answer_selection_request(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  // Older clients may leave the property out; ICCCM then uses the target's atom as the property
  // name.
  Atom property = request.property == None ? request.target : request.property;
  if (request.selection == atoms_.clipboard && owned_clipboard_) {
    if (request.target == atoms_.targets) {
      const Atom targets[] = {atoms_.targets, atoms_.utf8_string, atoms_.text};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 3);
      reply.property = property;
    } else if (request.target == atoms_.utf8_string || request.target == atoms_.text) {
      if (static_cast<long>(owned_clipboard_->size()) <= max_property_bytes()) {
        XChangeProperty(display_, request.requestor, property, atoms_.utf8_string, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(owned_clipboard_->data()),
                        static_cast<int>(owned_clipboard_->size()));
      } else {
        // Announce the size; the reader's deletion of the property asks for the first chunk.
        // A reader that asks again on the same property starts over.
        std::erase_if(incr_sends_, [&](const IncrSend& s) {
          return s.requestor == request.requestor && s.property == property;
        });
        // The requestor's window belongs to another program, so its property events must be asked
        // for. This comes before the INCR value is written, or a quick reader's deletion could be
        // missed and the transfer would never start.
        XSelectInput(display_, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(owned_clipboard_->size());
        XChangeProperty(display_, request.requestor, property, atoms_.incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        // The entry shares the text and starts at offset 0, so the send can finish even after the
        // clipboard has changed hands.
        incr_sends_.push_back(
            {request.requestor, property, owned_clipboard_, 0, std::chrono::steady_clock::now()});
      }
      reply.property = property;
    }
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

long X11Display::max_property_bytes() const {
  // One request, less room for its header; the extended size when the server has one.
  const long units =
      XExtendedMaxRequestSize(display_) > 0 ? XExtendedMaxRequestSize(display_) : XMaxRequestSize(display_);
  // Request sizes are in 4-byte units. A limit of 65535 units gives 262140 - 1024 = 261116 bytes;
  // a larger one is cut to 262144.
  return std::min(units * 4 - 1024, kIncrChunkBytes);
}

// Writes the next chunk when a reader has deleted the previous one, and returns true if the event
// belonged to a transfer. With chunks of 262144 bytes, a text of 600000 goes out as 262144,
// 262144, 75712 and finally 0 bytes; the empty one tells the reader that the text is complete.
bool X11Display::continue_incr_send(const XPropertyEvent& event) {
  if (event.state != PropertyDelete) return false;
  auto it = std::find_if(incr_sends_.begin(), incr_sends_.end(), [&](const IncrSend& s) {
    return s.requestor == event.window && s.property == event.atom;
  });
  if (it == incr_sends_.end()) return false;
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(max_property_bytes()), it->text->size() - it->sent);
  XChangeProperty(display_, it->requestor, it->property, atoms_.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(it->text->data() + it->sent), static_cast<int>(n));
  it->sent += n;
  it->last_progress = std::chrono::steady_clock::now();
  if (n == 0) {
    // The empty chunk is written: the transfer is over.
    XSelectInput(display_, it->requestor, NoEventMask);
    incr_sends_.erase(it);
  }
  XFlush(display_);
  return true;
}

// The time runs from the last chunk written, not from the start, so a long transfer survives as
// long as its reader keeps asking.
void X11Display::drop_stalled_incr_sends() {
  // A reader that stops asking (or whose window is gone) must not pin its text forever.
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(incr_sends_,
                [&](const IncrSend& s) { return now - s.last_progress > kClipboardTransferWait; });
}

// ---- Events ----------------------------------------------------------------------------

std::string X11Display::key_text(XKeyEvent& event) {
  std::string text;
  KeySym sym = 0;
  if (ic_ != nullptr) {
    char buffer[64];
    Status status = 0;
    int n = Xutf8LookupString(ic_, &event, buffer, sizeof buffer, &sym, &status);
    // On overflow n is the length needed, so the second lookup gets a buffer that fits. The text
    // isn't zero-terminated, hence the explicit lengths.
    if (status == XBufferOverflow) {
      std::vector<char> big(static_cast<std::size_t>(n) + 1);
      n = Xutf8LookupString(ic_, &event, big.data(), n + 1, &sym, &status);
      text.assign(big.data(), static_cast<std::size_t>(std::max(n, 0)));
    } else if (status == XLookupChars || status == XLookupBoth) {
      text.assign(buffer, static_cast<std::size_t>(std::max(n, 0)));
    }
    return text;
  }
  char buffer[32];
  // Called for the keysym, with Shift and the like applied; the characters in the buffer are not
  // used.
  XLookupString(&event, buffer, sizeof buffer, &sym, nullptr);
  if (char32_t c = keysym_to_unicode(sym)) append_utf8(text, c);
  return text;
}

void X11Display::translate(XEvent& event, const std::function<void(const WindowMessage&)>& dispatch) {
  switch (event.type) {
    case KeyPress: {
      // X keycodes lie 8 above the Linux evdev codes: Escape is 9 here and 1 there.
      const auto evdev = static_cast<std::uint32_t>(event.xkey.keycode) - 8;
      dispatch(message::Key{true, evdev, key_text(event.xkey)});
      break;
    }
    case KeyRelease:
      // XPeekEvent blocks on an empty queue, so it is called once an event is known to be waiting.
      // For a held key, a release and a press with the same keycode, both stamped 5000, drop the
      // release; the press stays queued and is dispatched as a repeat.
      if (!detectable_repeat_ && XEventsQueued(display_, QueuedAfterReading) > 0) {
        // Without detectable repeat a held key sends release-press pairs with one time stamp;
        // the release is not real.
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode &&
            next.xkey.time == event.xkey.time) {
          break;
        }
      }
      dispatch(message::Key{false, static_cast<std::uint32_t>(event.xkey.keycode) - 8, {}});
      break;
    case ButtonPress:
      // X reports wheel steps as button presses, so the wheel is tried before the ordinary
      // buttons.
      if (auto wheel = wheel_from_x11(event.xbutton.button)) {
        dispatch(*wheel);
      } else if (auto button = mouse_button_from_x11(event.xbutton.button)) {
        dispatch(message::PointerButton{true, *button, static_cast<float>(event.xbutton.x),
                                        static_cast<float>(event.xbutton.y)});
      }
      break;
    case ButtonRelease:
      if (auto button = mouse_button_from_x11(event.xbutton.button)) {
        dispatch(message::PointerButton{false, *button, static_cast<float>(event.xbutton.x),
                                        static_cast<float>(event.xbutton.y)});
      }
      break;
    case MotionNotify:
      dispatch(
          message::PointerMove{static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y)});
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        client_size_ = {event.xconfigure.width, event.xconfigure.height};
      }
      break;
    case FocusIn:
      if (ic_ != nullptr) XSetICFocus(ic_);
      dispatch(message::Focus{true});
      break;
    case FocusOut:
      if (ic_ != nullptr) XUnsetICFocus(ic_);
      dispatch(message::Focus{false});
      break;
    case PropertyNotify:
      // Transfers come first because, while one runs, property events from other programs' windows
      // arrive here too.
      if (continue_incr_send(event.xproperty)) break;
      if (event.xproperty.atom == atoms_.wm_state && event.xproperty.window == window_) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // WM_STATE holds two items, the state and an icon window; the first is enough here. A
        // state of 3 dispatches Size with true, and the normal state 1 with false.
        if (XGetWindowProperty(display_, window_, atoms_.wm_state, 0, 2, False, atoms_.wm_state, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && count > 0 && format == 32) {
          const long wm_state = *reinterpret_cast<const long*>(data);
          dispatch(message::Size{wm_state == kWmStateIconic});
        }
        if (data != nullptr) XFree(data);
      }
      break;
    case DestroyNotify:
      // Killed from outside (a window manager's kill, xdotool): there is no window left to
      // ask about closing or to draw into, so the loop ends now instead of failing every
      // frame against a dead drawable.
      if (event.xdestroywindow.window == window_) {
        // Tells the destructor that the window is gone.
        destroyed_ = true;
        state.quit_ordered = true;
      }
      break;
    case ClientMessage:
      // WM_PROTOCOLS messages share one type; the first data item says which protocol is meant.
      if (event.xclient.message_type == atoms_.wm_protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == atoms_.wm_delete_window) {
        dispatch(message::Close{});
      }
      break;
    case SelectionRequest:
      answer_selection_request(event.xselectionrequest);
      break;
    case SelectionClear:
      // Another program has taken the clipboard. Sends in progress hold their own reference and
      // carry on.
      if (event.xselectionclear.selection == atoms_.clipboard) owned_clipboard_.reset();
      break;
    case GenericEvent:
      // The event's details are stored apart from the event: XGetEventData fetches them, and each
      // successful fetch must be matched by XFreeEventData.
      if (event.xcookie.extension == xi_opcode_ && XGetEventData(display_, &event.xcookie)) {
        const auto* xi = static_cast<const XIDeviceEvent*>(event.xcookie.data);
        std::optional<WindowTouchPhase> phase;
        switch (xi->evtype) {
          case XI_TouchBegin:
            phase = WindowTouchPhase::Started;
            break;
          case XI_TouchUpdate:
            phase = WindowTouchPhase::Moved;
            break;
          case XI_TouchEnd:
            phase = WindowTouchPhase::Ended;
            break;
          default:
            break;
        }
        if (phase) {
          const double time =
              touch_clock_.map(static_cast<std::uint32_t>(xi->time), performance_counter_seconds());
          // detail is the touch's number, the same from begin to end, which lets a receiver tell
          // several fingers apart.
          dispatch(message::Touch{*phase, static_cast<std::uint64_t>(xi->detail),
                                  static_cast<float>(xi->event_x), static_cast<float>(xi->event_y), time});
        }
        XFreeEventData(display_, &event.xcookie);
      }
      break;
    default:
      break;
  }
}

// Handles what is waiting and returns without blocking. Stalled sends are dropped first, since a
// reader that has gone quiet causes no event that would do it.
void X11Display::drain(const std::function<void(const WindowMessage&)>& dispatch) {
  if (!incr_sends_.empty()) drop_stalled_incr_sends();
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // The input method sees each event first and may keep it, for instance in the middle of a
    // compose sequence. Translating such an event as well would dispatch a key that it has already
    // consumed.
    if (XFilterEvent(&event, None)) continue;
    translate(event, dispatch);
  }
}

}  // namespace window::x11
