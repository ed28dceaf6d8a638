#include "window/diagnostics.h"

#include <cstdio>
#include <string>

namespace window {

void log_to_stderr(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace window
