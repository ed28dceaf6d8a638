#pragma once
// Opening a link or a file with the desktop's default handler.

#include <string>

#include "support/error.h"

namespace platform {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // Hands `target` to the default handler. Checking what may be opened is the caller's:
  // this opens whatever it is given.
  virtual support::Result<void> open(const std::string& target) = 0;
};

// xdg-open, started with `target` as its one argument through an argument vector (never a
// shell) and reaped in the background, as xdg-open may wait for the program it starts.
// Fails when xdg-open cannot be started.
DesktopOpener& xdg_opener();

}  // namespace platform
