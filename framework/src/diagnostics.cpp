/*
 * Writes one line to stderr, passing the length explicitly because a string_view need not be
 * null-terminated.
 */
#include "framework/diagnostics.h"

#include <cstdio>

namespace framework {

void log_to_stderr(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace framework
