#include "platform/testing/x_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform::testing {

namespace {
::Display* as_display(void* d) { return static_cast<::Display*>(d); }
}  // namespace

XInput::XInput() : display_(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
  if (display_) XCloseDisplay(as_display(display_));
}

void XInput::point_into(std::uint64_t window, int x, int y) {
  ::Display* xd = as_display(display_);
  const auto win = static_cast<::Window>(window);
  int rx = 0, ry = 0;
  ::Window child;
  XTranslateCoordinates(xd, win, DefaultRootWindow(xd), 0, 0, &rx, &ry, &child);
  XTestFakeMotionEvent(xd, DefaultScreen(xd), rx + x, ry + y, 0);
  XSetInputFocus(xd, win, RevertToParent, CurrentTime);
  XSync(xd, False);
}

void XInput::button(unsigned button, bool down) {
  ::Display* xd = as_display(display_);
  XTestFakeButtonEvent(xd, button, down ? True : False, 0);
  XSync(xd, False);
}

void XInput::key(unsigned long keysym, bool down) {
  ::Display* xd = as_display(display_);
  XTestFakeKeyEvent(xd, XKeysymToKeycode(xd, keysym), down ? True : False, 0);
  XSync(xd, False);
}

ClipboardReader::ClipboardReader() : display_(XOpenDisplay(nullptr)) {
  ::Display* d = as_display(display_);
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  clipboard_ = XInternAtom(d, "CLIPBOARD", False);
  utf8_ = XInternAtom(d, "UTF8_STRING", False);
  property_ = XInternAtom(d, "TARVO_TEST_CLIP", False);
}

ClipboardReader::~ClipboardReader() {
  XDestroyWindow(as_display(display_), window_);
  XCloseDisplay(as_display(display_));
}

void ClipboardReader::ask() {
  XConvertSelection(as_display(display_), clipboard_, utf8_, property_, window_, CurrentTime);
  XFlush(as_display(display_));
}

std::optional<std::string> ClipboardReader::poll() {
  ::Display* d = as_display(display_);
  XEvent ev;
  if (!XCheckTypedWindowEvent(d, window_, SelectionNotify, &ev)) return std::nullopt;
  if (ev.xselection.property == None) return std::string("<refused>");
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, window_, property_, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                     &data);
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  return text;
}

}  // namespace platform::testing
