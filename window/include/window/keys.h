#pragma once
// Physical keys: scan codes (set 1, 0x100 marks an extended key) and the Linux evdev codes
// that X reports (X keycode − 8), both mapped onto KeyCode. The input-polling thread uses
// the same map.

#include <cstdint>
#include <optional>
#include <map>

#include "window/events.h"

namespace window {

// Every scan code the key table does not list gives Unknown.
KeyCode keycode_from_scancode(std::uint16_t scancode);

// The scan code of an evdev key code; 0 for keys without one.
std::uint16_t scancode_from_evdev(std::uint32_t evdev);

inline KeyCode keycode_from_evdev(std::uint32_t evdev) {
  return keycode_from_scancode(scancode_from_evdev(evdev));
}

// X keycodes are evdev codes offset by 8.
inline KeyCode keycode_from_x11(std::uint32_t x_keycode) {
  return x_keycode < 8 ? KeyCode::Unknown : keycode_from_evdev(x_keycode - 8);
}

// Characters that reach char_event: Unicode scalar values other than 0 and DEL.
bool is_char_event_scalar(std::uint32_t c);

// Which keys are down, kept from the key events themselves: gives the repeat flag (a press
// of a key already down is a repeat) and the modifiers as they are once the event is
// applied, so Shift's own press already reports shift.
class KeyTracker {
 public:
  struct Press {
    KeyCode key;
    KeyMods mods;
    bool repeat;
  };
  // Keys are told apart by their evdev code, so unmapped keys repeat correctly too.
  Press press(std::uint32_t evdev);
  // The key and the mods after the release.
  std::pair<KeyCode, KeyMods> release(std::uint32_t evdev);
  KeyMods mods() const;
  // Focus left the window: keys released elsewhere are never reported.
  void clear() { held_.clear(); }

 private:
  std::map<std::uint32_t, KeyCode> held_;
};

}  // namespace window
