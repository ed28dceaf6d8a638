#pragma once
// Opening a link or a file with the desktop's default handler.

#include <string>

#include "support/error.h"

namespace platform {

// Starts xdg-open with `target` as its one argument, through an argument vector and never
// a shell, and reaps it in the background (xdg-open may wait for the program it starts).
// Checking what may be opened is the caller's: this starts whatever it is given.
support::Result<void> spawn_default_handler(const std::string& target);

}  // namespace platform
