/*
 * Sends a diagnostic message to the process-wide sink when one is installed, and to stderr
 * otherwise.
 */
#include "window/diagnostics.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace window {

namespace {
std::atomic<DiagnosticSink> g_sink{nullptr};
}  // namespace

DiagnosticSink set_diagnostic_sink(DiagnosticSink sink) { return g_sink.exchange(sink); }

void diagnostic(DiagnosticLevel level, std::string_view message) {
  if (DiagnosticSink sink = g_sink.load()) {
    sink(level, message);
    return;
  }
  log_to_stderr(message);
}

void log_to_stderr(std::string_view message) {
  // Text and newline are joined first so that they go out in a single write.
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace window
