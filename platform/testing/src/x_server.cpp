#include "platform/testing/x_server.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace platform::testing {

XServerHold::XServerHold() {
  for (int attempt = 0; attempt < 300 && !display_; ++attempt) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

XServerHold::~XServerHold() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

}  // namespace platform::testing
