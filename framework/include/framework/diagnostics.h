#pragma once

#include <string_view>

namespace framework {

// The drawing layer's warnings: one line each on standard error.
void log_to_stderr(std::string_view line);

}  // namespace framework
