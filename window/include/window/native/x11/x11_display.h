#pragma once
// Includes Xlib, whose macros (Always, None, Bool, ...) clash with ordinary names: include
// this after every other window header.
// The X11 window: the native display behind the graphics context, and the source of the
// window messages that the platform-free handling turns into events.

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/conf.h"
#include "window/window_state.h"

namespace window::x11 {

class X11Display final : public DisplayBase {
 public:
  // Takes a display connection it does not own; the window is created with `visual`.
  X11Display(::Display* display, const Conf& conf, Visual* visual, int depth);
  ~X11Display() override;
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  ::Display* x_display() const { return display_; }
  ::Window x_window() const { return window_; }
  // Whether another client destroyed the window under us; nothing may draw into it then.
  bool destroyed() const { return destroyed_; }

  // NativeDisplay
  void set_cursor_grab(bool) override {}
  void show_mouse(bool) override {}
  void set_mouse_cursor(CursorIcon icon) override;
  void set_window_size(std::uint32_t width, std::uint32_t height) override;
  void set_fullscreen(bool fullscreen) override;
  std::optional<std::string> clipboard_get() override;
  void clipboard_set(const std::string& text) override;
  std::uint64_t native_window_id() const override { return static_cast<std::uint64_t>(window_); }

  // Takes every queued X event, turning those that matter into window messages.
  void drain(const std::function<void(const WindowMessage&)>& dispatch);
  // The size of the last configure notification (the client area).
  std::pair<std::int32_t, std::int32_t> client_size() const { return client_size_; }

 private:
  void translate(XEvent& event, const std::function<void(const WindowMessage&)>& dispatch);
  void answer_selection_request(const XSelectionRequestEvent& request);
  bool continue_incr_send(const XPropertyEvent& event);
  void drop_stalled_incr_sends();
  long max_property_bytes() const;
  std::string key_text(XKeyEvent& event);
  bool window_manager_supports(Atom state) const;
  void set_fixed_size_hints(std::int32_t width, std::int32_t height, bool fixed);
  void set_icon(const Icon& icon);
  void enter_fullscreen(bool entering);
  bool wait_for_event(XEvent& out, int type, Atom property, std::chrono::steady_clock::time_point deadline);

  ::Display* display_;
  ::Window window_ = 0;
  ::Window root_ = 0;
  int screen_ = 0;
  Colormap colormap_ = 0;
  XIM im_ = nullptr;
  XIC ic_ = nullptr;
  int xi_opcode_ = -1;
  Cursor cursor_ = 0;
  bool mapped_ = false;
  bool destroyed_ = false;
  bool detectable_repeat_ = false;
  std::pair<std::int32_t, std::int32_t> client_size_{1, 1};
  // Shared with the chunked transfers in flight, so that a new clipboard_set does not
  // change the text under a reader that is halfway through the old one.
  std::shared_ptr<const std::string> owned_clipboard_;
  // A text too large for one request goes to its reader in chunks (INCR): the reader
  // deletes the property to ask for the next one, an empty chunk ends the transfer.
  struct IncrSend {
    ::Window requestor;
    Atom property;
    std::shared_ptr<const std::string> text;
    std::size_t sent;
    std::chrono::steady_clock::time_point last_progress;
  };
  std::vector<IncrSend> incr_sends_;
  ServerTimeMapper touch_clock_;

  struct Atoms {
    Atom wm_protocols, wm_delete_window, wm_state, net_wm_name, net_wm_icon, net_wm_state,
        net_wm_state_fullscreen, net_supported, net_supporting_wm_check, utf8_string, clipboard, targets,
        text, incr, selection_property;
  } atoms_{};
};

}  // namespace window::x11
