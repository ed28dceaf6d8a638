#include "engine/platform/keep_awake.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quil {

namespace {

class X11ScreenSaverControl final : public ScreenSaverControl {
 public:
  X11ScreenSaverControl() : display_(XOpenDisplay(nullptr)) {
    int event_base = 0, error_base = 0;
    if (display_ && !XScreenSaverQueryExtension(display_, &event_base, &error_base)) {
      XCloseDisplay(display_);
      display_ = nullptr;
    }
  }
  // The suspension lasts as long as the connection, so it stays open until the process ends.
  void suspend(bool on) override {
    if (!display_) return;
    XScreenSaverSuspend(display_, on ? True : False);
    XFlush(display_);
  }

 private:
  Display* display_;
};

}  // namespace

void KeepAwake::set(bool on) {
  std::lock_guard lock(mutex_);
  const std::uint32_t next = on ? kAwakeState : kReleasedState;
  // Off before any on changes nothing at the server but is still recorded.
  const bool was_on = state_ == kAwakeState;
  state_ = next;
  if (on != was_on && control_) control_->suspend(on);
}

std::uint32_t KeepAwake::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

KeepAwake& global_keep_awake() {
  static KeepAwake* instance = new KeepAwake(make_x11_screen_saver_control());
  return *instance;
}

void keep_awake(bool on) { global_keep_awake().set(on); }

std::unique_ptr<ScreenSaverControl> make_x11_screen_saver_control() {
  return std::make_unique<X11ScreenSaverControl>();
}

}  // namespace quil
