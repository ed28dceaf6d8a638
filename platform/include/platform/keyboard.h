#pragma once
// The physical keyboard, read by polling: which keys are down right now, by their native key
// codes (X keycodes here, the evdev code + 8), and only while a given window of ours holds the
// input focus. It stands in for an asynchronous key-state query; turning codes into the
// game's key names is the window layer's key map.

#include <bitset>
#include <cstdint>
#include <memory>

namespace platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Indexed by native key code. Every key reads up when `focus_window` (a native window id;
  // 0 = none) does not hold the input focus, or when there is no keyboard to read.
  virtual std::bitset<256> keys_down(std::uint64_t focus_window) = 0;
};

// Over a display connection of its own, so it may be polled from any one thread; without a
// display every key reads up.
std::unique_ptr<Keyboard> make_x11_keyboard();

}  // namespace platform
