#pragma once
// What keeps the display from blanking and the system from sleeping: a suspension of the
// screen saver that the game turns on and off.

#include <memory>

namespace platform {

class ScreenSaverControl {
 public:
  virtual ~ScreenSaverControl() = default;
  // The X server counts suspensions: callers ask only on a change.
  virtual void suspend(bool on) = 0;
};

// XScreenSaverSuspend over a display connection of its own, kept open while the control
// lives (the suspension ends with the connection); without a display it does nothing.
std::unique_ptr<ScreenSaverControl> make_x11_screen_saver_control();

}  // namespace platform
