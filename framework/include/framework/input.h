#pragma once
// Window input as the framework hands it out: touches, and the events copied into each
// subscriber's queue in arrival order.

#include <cstdint>
#include <variant>
#include <vector>

#include "framework/math.h"
#include "window/events.h"

namespace framework {

using window::KeyCode;
using window::KeyMods;
using window::MouseButton;

enum class TouchPhase { Started, Stationary, Moved, Ended, Cancelled };

struct Touch {
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::Started;
  Vec2 position;  // window pixels as the window delivers them
  double time = 0;
  bool operator==(const Touch&) const = default;
};

// The input events copied to every subscriber queue, in arrival order.
namespace event {
struct MouseMotion {
  float x, y;
};
struct MouseWheel {
  float x, y;
};
struct MouseButtonDown {
  MouseButton button;
  float x, y;
};
struct MouseButtonUp {
  MouseButton button;
  float x, y;
};
struct Char {
  char32_t character;
  KeyMods modifiers;
  bool repeat;
};
struct KeyDown {
  KeyCode key;
  KeyMods modifiers;
  bool repeat;
};
struct KeyUp {
  KeyCode key;
  KeyMods modifiers;
};
struct Touch {
  window::WindowTouchPhase phase;
  std::uint64_t id;
  float x, y;
  double time;
};
}  // namespace event

using SubscriberEvent =
    std::variant<event::MouseMotion, event::MouseWheel, event::MouseButtonDown, event::MouseButtonUp,
                 event::Char, event::KeyDown, event::KeyUp, event::Touch>;

// Appends an empty queue and returns its id.
std::size_t register_input_subscriber();
// Takes every event queued for the subscriber since the last call, in order.
std::vector<SubscriberEvent> take_input_events(std::size_t subscriber);

}  // namespace framework
