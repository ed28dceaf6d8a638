#pragma once
// The platform window as the graphics context and the rest of the program see it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace window {

enum class CursorIcon : std::uint8_t {
  Default,
  Help,
  Pointer,
  Wait,
  Crosshair,
  Text,
  Move,
  NotAllowed,
  EWResize,
  NSResize,
  NESWResize,
  NWSEResize,
};

class NativeDisplay {
 public:
  virtual ~NativeDisplay() = default;

  // The concrete type, so a caller can check for one implementation and reach it through
  // as_any (a dynamic_cast does the same).
  virtual std::type_index type_id() const { return typeid(*this); }
  // Framebuffer size in pixels.
  virtual std::pair<float, float> screen_size() const = 0;
  virtual float dpi_scale() const = 0;
  // The monitor's dots per inch, whether or not the window renders at them.
  virtual float monitor_dpi() const { return 96.0f; }
  virtual bool high_dpi() const = 0;
  virtual void order_quit() = 0;
  virtual void request_quit() = 0;
  virtual void cancel_quit() = 0;
  virtual void set_cursor_grab(bool grab) = 0;
  virtual void show_mouse(bool shown) = 0;
  virtual void set_mouse_cursor(CursorIcon icon) = 0;
  virtual void set_window_size(std::uint32_t width, std::uint32_t height) = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual std::optional<std::string> clipboard_get() = 0;
  virtual void clipboard_set(const std::string& text) = 0;
  virtual std::size_t dropped_file_count() const { return 0; }
  virtual std::optional<std::vector<std::uint8_t>> dropped_file_bytes(std::size_t) const {
    return std::nullopt;
  }
  virtual std::optional<std::filesystem::path> dropped_file_path(std::size_t) const { return std::nullopt; }
  virtual void show_keyboard(bool) {}
  // true = pause, false = resume. The desktop window never pauses, so it never calls it.
  virtual void set_window_event_callback(std::function<void(bool)>) {}
  // The platform's id of the window (an X window id), by which the platform layer's input
  // services tell whether it holds the focus; 0 when there is none.
  virtual std::uint64_t native_window_id() const { return 0; }
  NativeDisplay& as_any() { return *this; }
};

}  // namespace window
