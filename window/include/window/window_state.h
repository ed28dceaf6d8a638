#pragma once
// The platform-free half of the window: the display's state, the window messages a native
// layer produces, their handling (input events, minimise, close negotiation), the size and
// DPI arithmetic, and the message loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "window/events.h"
#include "window/keys.h"
#include "window/native_display.h"

namespace window {

class GraphicsContext;

struct DisplayState {
  float dpi = 96.0f;           // the monitor's dots per inch
  float content_scale = 1.0f;  // monitor DPI / 96 (1.0 unless high_dpi)
  float window_scale = 1.0f;   // framebuffer pixels per content pixel
  float mouse_scale = 1.0f;    // applied to every pointer coordinate
  std::int32_t width = 1;      // framebuffer size, each at least 1
  std::int32_t height = 1;
  bool quit_requested = false;  // a close was asked for and not yet decided
  bool quit_ordered = false;    // the loop ends after the current frame
  bool fullscreen = false;
  bool resizable = true;
  bool dpi_aware = false;
  bool minimized = false;
  bool custom_cursor = false;
  KeyTracker keys;
};

// The scales for a monitor of `dpi` dots per inch. Without high_dpi every scale is 1.0.
void apply_dpi(DisplayState& state, bool high_dpi, float dpi);

// Framebuffer size from the client size: divided by the content scale and multiplied by the
// window scale, truncating after each step. Returns whether it changed; a client size that
// cannot be read makes it 1 × 1 and reports no change.
bool update_dimensions(DisplayState& state, std::optional<std::pair<std::int32_t, std::int32_t>> client_size);

// A display whose size, scale and quit state live in a DisplayState.
class DisplayBase : public NativeDisplay {
 public:
  DisplayState state;
  std::pair<float, float> screen_size() const override {
    return {static_cast<float>(state.width), static_cast<float>(state.height)};
  }
  float dpi_scale() const override { return state.window_scale; }
  float monitor_dpi() const override { return state.dpi; }
  bool high_dpi() const override { return state.window_scale != 1.0f; }
  void order_quit() override { state.quit_ordered = true; }
  void request_quit() override { state.quit_requested = true; }
  void cancel_quit() override { state.quit_requested = false; }
};

namespace message {
struct Size {
  bool minimized;
};
struct Close {};
// A physical key by its evdev code; `text` is what the press types (UTF-8), if anything.
struct Key {
  bool down;
  std::uint32_t evdev;
  std::string text;
};
struct Focus {
  bool in;
};
// One notch is 120; up and right are positive.
struct Wheel {
  bool horizontal;
  std::int32_t delta;
};
// Positions in window pixels, before the mouse scale.
struct PointerMove {
  float x, y;
};
struct PointerButton {
  bool down;
  MouseButton button;
  float x, y;
};
struct Touch {
  WindowTouchPhase phase;
  std::uint64_t id;
  float x, y;
  double time;  // performance_counter_seconds
};
}  // namespace message

using WindowMessage =
    std::variant<message::Size, message::Close, message::Key, message::Focus, message::Wheel,
                 message::PointerMove, message::PointerButton, message::Touch>;

// The X pointer button: 1, 3, 2 are Left, Right, Middle; the others none.
std::optional<MouseButton> mouse_button_from_x11(unsigned button);
// Wheel buttons 4–7 (up, down, left, right) as one notch each; others none.
std::optional<message::Wheel> wheel_from_x11(unsigned button);

// Handles one message; returns true when it ends the loop (the close negotiation ordered
// the quit). The context's display is pointed at `display` first.
bool handle_message(DisplayBase& display, EventHandler& handler, GraphicsContext& ctx,
                    const WindowMessage& msg);

// What the loop needs of the native layer.
class LoopBackend {
 public:
  virtual ~LoopBackend() = default;
  // Hands every pending message to `dispatch`, in order, without waiting for more.
  virtual void drain(const std::function<void(const WindowMessage&)>& dispatch) = 0;
  virtual void swap_buffers() = 0;
  // The client area in pixels; none when it cannot be read.
  virtual std::optional<std::pair<std::int32_t, std::int32_t>> client_size() = 0;
};

// One frame per pass: drain, update, draw, swap, size check, close post, then leave when the
// quit was ordered. Never sleeps; the swap paces it. Does not run at all when the quit is
// already ordered.
void run_message_loop(LoopBackend& backend, DisplayBase& display, EventHandler& handler,
                      GraphicsContext& ctx);

// Turns 32-bit server milliseconds into performance-counter seconds: the offset is the
// smallest (receipt − server time) seen, wrap-around is unwrapped, and a result never lies
// after its receipt. When the offset jumps by more than a second the receipt time is used
// and the offset starts again.
class ServerTimeMapper {
 public:
  double map(std::uint32_t server_ms, double receipt_seconds);

 private:
  std::optional<double> offset_;
  std::optional<std::uint32_t> last_ms_;
  std::uint64_t wraps_ = 0;
};

// Xft.dpi from an X resource string ("Xft.dpi:\t144\n..."); 96 when missing, not a finite
// number, or outside 48..480.
float xft_dpi_from_resources(std::string_view resources);

}  // namespace window
