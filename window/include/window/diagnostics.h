#pragma once
// Diagnostics of the layers below the logger: they go straight to standard error.

#include <string_view>

namespace window {

// Writes the message and a newline to standard error.
void log_to_stderr(std::string_view message);

}  // namespace window
