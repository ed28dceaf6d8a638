#pragma once
// A window that records what the framework asks of it, for tests and benchmarks that run
// the framework over the recording or a no-op GL table.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "window/native_display.h"

namespace framework::fake {

struct FakeDisplay final : window::NativeDisplay {
  float width = 1280, height = 720, dpi = 1;
  int quit_orders = 0, quit_cancels = 0;
  std::optional<bool> grab;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> requested_size;
  std::optional<std::string> clipboard;

  std::pair<float, float> screen_size() const override { return {width, height}; }
  float dpi_scale() const override { return dpi; }
  bool high_dpi() const override { return dpi != 1; }
  void order_quit() override { ++quit_orders; }
  void request_quit() override {}
  void cancel_quit() override { ++quit_cancels; }
  void set_cursor_grab(bool g) override { grab = g; }
  void show_mouse(bool) override {}
  void set_mouse_cursor(window::CursorIcon) override {}
  void set_window_size(std::uint32_t w, std::uint32_t h) override { requested_size = {w, h}; }
  void set_fullscreen(bool) override {}
  std::optional<std::string> clipboard_get() override { return clipboard; }
  void clipboard_set(const std::string& text) override { clipboard = text; }
};

}  // namespace framework::fake
