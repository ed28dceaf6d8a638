#pragma once
// The input vocabulary of the window and the event-handler interface the frame driver
// implements.

#include <cstdint>

namespace window {

class GraphicsContext;

// Physical key identity (by position, not by layout).
enum class KeyCode : std::uint8_t {
  Space,
  Apostrophe,
  Comma,
  Minus,
  Period,
  Slash,
  Key0,
  Key1,
  Key2,
  Key3,
  Key4,
  Key5,
  Key6,
  Key7,
  Key8,
  Key9,
  Semicolon,
  Equal,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  LeftBracket,
  Backslash,
  RightBracket,
  GraveAccent,
  World1,  // never produced
  IntlBackslash,
  Escape,
  Enter,
  Tab,
  Backspace,
  Insert,
  Delete,
  Right,
  Left,
  Down,
  Up,
  PageUp,
  PageDown,
  Home,
  End,
  CapsLock,
  ScrollLock,
  NumLock,
  PrintScreen,
  Pause,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  F25,  // never produced
  Kp0,
  Kp1,
  Kp2,
  Kp3,
  Kp4,
  Kp5,
  Kp6,
  Kp7,
  Kp8,
  Kp9,
  KpDecimal,
  KpDivide,
  KpMultiply,
  KpSubtract,
  KpAdd,
  KpEnter,
  KpEqual,  // never produced
  LeftShift,
  LeftControl,
  LeftAlt,
  LeftSuper,
  RightShift,
  RightControl,
  RightAlt,
  RightSuper,
  Menu,
  Unknown,
};
static_assert(static_cast<int>(KeyCode::Unknown) == 120);
static_assert(static_cast<int>(KeyCode::A) == 18);
static_assert(static_cast<int>(KeyCode::Pause) == 68);
static_assert(static_cast<int>(KeyCode::F24) == 92);
static_assert(static_cast<int>(KeyCode::KpEnter) == 109);

struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool logo = false;
  bool operator==(const KeyMods&) const = default;
};

enum class MouseButton : std::uint8_t { Right, Left, Middle, Unknown };

enum class WindowTouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

// The sink of window events, one per window. Every call gets the graphics context, whose
// display points at the window. All calls come on the window thread.
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void update(GraphicsContext& ctx) = 0;
  virtual void draw(GraphicsContext& ctx) = 0;
  virtual void resize_event(GraphicsContext&, float /*width*/, float /*height*/) {}
  virtual void mouse_motion_event(GraphicsContext&, float /*x*/, float /*y*/) {}
  virtual void mouse_wheel_event(GraphicsContext&, float /*dx*/, float /*dy*/) {}
  virtual void mouse_button_down_event(GraphicsContext&, MouseButton, float /*x*/, float /*y*/) {}
  virtual void mouse_button_up_event(GraphicsContext&, MouseButton, float /*x*/, float /*y*/) {}
  virtual void char_event(GraphicsContext&, char32_t /*character*/, KeyMods, bool /*repeat*/) {}
  virtual void key_down_event(GraphicsContext&, KeyCode, KeyMods, bool /*repeat*/) {}
  virtual void key_up_event(GraphicsContext&, KeyCode, KeyMods) {}
  // time: seconds on the performance_counter_seconds clock.
  virtual void touch_event(GraphicsContext&, WindowTouchPhase, std::uint64_t /*id*/, float /*x*/, float /*y*/,
                           double /*time*/) {}
  virtual void raw_mouse_motion(GraphicsContext&, float /*dx*/, float /*dy*/) {}
  virtual void window_minimized_event(GraphicsContext&) {}
  virtual void window_restored_event(GraphicsContext&) {}
  // A close was asked for; the handler may call cancel_quit.
  virtual void quit_requested_event(GraphicsContext&) {}
  virtual void files_dropped_event(GraphicsContext&) {}
};

}  // namespace window
