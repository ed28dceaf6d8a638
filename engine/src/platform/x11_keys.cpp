// The polled keyboard over X: XQueryKeymap on a display connection of the polling thread's
// own, each X keycode mapped to the physical key it stands for (the window layer's key map),
// so the keys go by position whatever the layout.

#include <X11/Xlib.h>

#include "engine/platform/input.h"
#include "window/keys.h"

namespace quil {

namespace {

class X11KeySource final : public KeySource {
 public:
  X11KeySource() : display_(XOpenDisplay(nullptr)) {}
  ~X11KeySource() override {
    if (display_) XCloseDisplay(display_);
  }

  std::bitset<128> keys_down() override {
    std::bitset<128> down;
    if (!display_ || !has_focus()) return down;
    char keymap[32] = {};
    XQueryKeymap(display_, keymap);
    for (unsigned x = 8; x < 256; ++x) {
      if (!(static_cast<unsigned char>(keymap[x / 8]) & (1u << (x % 8)))) continue;
      const auto key = window::keycode_from_x11(x);
      if (key != window::KeyCode::Unknown) down.set(static_cast<std::size_t>(key));
    }
    return down;
  }

 private:
  // Only while the game window holds the input focus; while it does not, every key reads up,
  // so keys held when the focus leaves are reported released.
  bool has_focus() {
    const std::uint64_t ours = polled_input_window();
    if (ours == 0) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == static_cast<Window>(ours);
  }

  Display* display_;
};

}  // namespace

std::unique_ptr<KeySource> make_x11_key_source() { return std::make_unique<X11KeySource>(); }

}  // namespace quil
