#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/screen_saver.h"

namespace platform {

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
  ~X11ScreenSaverControl() override {
    if (display_) XCloseDisplay(display_);
  }
  void suspend(bool on) override {
    if (!display_) return;
    XScreenSaverSuspend(display_, on ? True : False);
    XFlush(display_);
  }

 private:
  Display* display_;
};

}  // namespace

std::unique_ptr<ScreenSaverControl> make_x11_screen_saver_control() {
  return std::make_unique<X11ScreenSaverControl>();
}

}  // namespace platform
