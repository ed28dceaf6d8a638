#pragma once
// The window's start routine.

#include <functional>
#include <memory>
#include <utility>

#include "support/error.h"
#include "window/conf.h"
#include "window/events.h"

// Xlib's connection record, declared the way Xlib itself declares it for C++.
struct _XDisplay;

namespace window {

class GraphicsContext;

// An open connection to the X display, owned: closed when dropped. The start's display
// check hands its connection to the window, so the display is opened once: a server that
// resets when its last client leaves may refuse a connection made just after the previous
// one closed.
class DisplayConnection {
 public:
  explicit DisplayConnection(_XDisplay* display) : display_(display) {}
  DisplayConnection(DisplayConnection&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}
  DisplayConnection& operator=(DisplayConnection&& other) noexcept {
    if (this != &other) {
      close();
      display_ = std::exchange(other.display_, nullptr);
    }
    return *this;
  }
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;
  ~DisplayConnection() { close(); }

  _XDisplay* get() const { return display_; }

 private:
  void close();
  _XDisplay* display_;
};

// Builds the frame handler once the graphics context exists (the framework stores the main
// routine, creates its global context and returns its Stage).
using HandlerFactory = std::function<std::unique_ptr<EventHandler>(GraphicsContext&)>;

// Opens the X display that DISPLAY names: the connection the window is then opened on.
// The error tells the user what is missing, in one line:
// "cannot open the X display \":0\": is a desktop session running?".
support::Result<DisplayConnection> check_display();

// Opens the window on `display` with its GL context, runs the message loop until the
// program quits, and tears everything down, the connection last. Start-up failures stop
// the program with their message.
void run_main_window(DisplayConnection display, const Conf& conf, const HandlerFactory& make_handler);

// The same on a connection of its own; a display that cannot be opened stops the program
// with check_display's message.
void run_main_window(const Conf& conf, const HandlerFactory& make_handler);

}  // namespace window
