#pragma once
// A native display without a window, for tests of code that talks to the display through
// the graphics context: sizes, scale and quit state live in `state`, the other operations
// are remembered.

#include <optional>
#include <string>
#include <utility>

#include "window/window_state.h"

namespace window::testing {

class FakeDisplay : public DisplayBase {
 public:
  FakeDisplay(std::int32_t width = 973, std::int32_t height = 608) {
    state.width = width;
    state.height = height;
  }

  std::optional<std::string> clipboard;
  CursorIcon cursor = CursorIcon::Default;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> requested_size;
  bool cursor_grabbed = false;
  bool mouse_shown = true;
  int quit_orders = 0;   // how often the window was ordered to quit
  int quit_cancels = 0;  // how often a requested close was cancelled

  void order_quit() override {
    ++quit_orders;
    DisplayBase::order_quit();
  }
  void cancel_quit() override {
    ++quit_cancels;
    DisplayBase::cancel_quit();
  }

  void set_cursor_grab(bool grab) override { cursor_grabbed = grab; }
  void show_mouse(bool shown) override { mouse_shown = shown; }
  void set_mouse_cursor(CursorIcon icon) override {
    cursor = icon;
    state.custom_cursor = icon != CursorIcon::Default;
  }
  void set_window_size(std::uint32_t width, std::uint32_t height) override {
    requested_size = {width, height};
  }
  void set_fullscreen(bool fullscreen) override { state.fullscreen = fullscreen; }
  std::optional<std::string> clipboard_get() override { return clipboard; }
  void clipboard_set(const std::string& text) override { clipboard = text; }
};

}  // namespace window::testing
