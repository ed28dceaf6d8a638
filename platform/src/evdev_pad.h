#pragma once
// How an evdev game controller's state becomes an XInput-style pad state.

#include <linux/input.h>

#include <bitset>
#include <cstdint>

#include "platform/gamepad.h"

namespace platform::evdev {

struct Axis {
  std::int32_t value = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  bool present = false;
};

struct Snapshot {
  std::bitset<KEY_CNT> keys;  // EVIOCGKEY
  Axis hat_x, hat_y;          // ABS_HAT0X / ABS_HAT0Y
  Axis z, rz;                 // ABS_Z / ABS_RZ, the analog triggers
};

// An axis scaled onto 0–255 over its reported range; a missing axis or an empty range is 0.
std::uint8_t trigger_value(const Axis& axis);

PadState pad_state(const Snapshot& s);

}  // namespace platform::evdev
