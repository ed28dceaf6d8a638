// The polled keyboard over X: XQueryKeymap on a display connection of the keyboard's own, so
// the polling thread never shares the window thread's connection. Codes are physical
// positions, whatever the layout.

#include <X11/Xlib.h>

#include "platform/keyboard.h"

namespace platform {

namespace {

class X11Keyboard final : public Keyboard {
 public:
  X11Keyboard() : display_(XOpenDisplay(nullptr)) {}
  ~X11Keyboard() override {
    if (display_) XCloseDisplay(display_);
  }

  std::bitset<256> keys_down(std::uint64_t focus_window) override {
    std::bitset<256> down;
    if (!display_ || !has_focus(focus_window)) return down;
    char keymap[32] = {};
    XQueryKeymap(display_, keymap);
    for (unsigned x = 8; x < 256; ++x)
      if (static_cast<unsigned char>(keymap[x / 8]) & (1u << (x % 8))) down.set(x);
    return down;
  }

 private:
  // While the window does not hold the focus every key reads up, so keys held when the
  // focus leaves are reported released.
  bool has_focus(std::uint64_t ours) {
    if (ours == 0) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == static_cast<Window>(ours);
  }

  Display* display_;
};

}  // namespace

std::unique_ptr<Keyboard> make_x11_keyboard() { return std::make_unique<X11Keyboard>(); }

}  // namespace platform
