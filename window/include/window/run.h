#pragma once
// The window's start routine.

#include <functional>
#include <memory>

#include "support/error.h"
#include "window/conf.h"
#include "window/events.h"

namespace window {

class GraphicsContext;

// Builds the frame handler once the graphics context exists (the framework stores the main
// routine, creates its global context and returns its Stage).
using HandlerFactory = std::function<std::unique_ptr<EventHandler>(GraphicsContext&)>;

// Whether a window can be opened here: the X display that DISPLAY names accepts a
// connection. The error tells the user what is missing, in one line:
// "cannot open the X display \":0\": is a desktop session running?".
support::Result<void> check_display();

// Opens the window with its GL context, runs the message loop until the program quits, and
// tears everything down. Start-up failures stop the program with their message.
void run_main_window(const Conf& conf, const HandlerFactory& make_handler);

}  // namespace window
