#pragma once
// Diagnostics of the layers below the logger: they go straight to standard error.

#include <string_view>

namespace window {

// Writes the message and a newline to standard error.
void log_to_stderr(std::string_view message);

// Notes of the window layer for the program's log (the GL version of the context, say).
// Logging sits above this library and installs the sink as it starts; until then, and
// with no sink, a note goes to standard error.
enum class DiagnosticLevel { Debug, Info, Warn };
using DiagnosticSink = void (*)(DiagnosticLevel level, std::string_view message);
// Installs the sink (nullptr restores standard error) and returns the previous one.
DiagnosticSink set_diagnostic_sink(DiagnosticSink sink);
void diagnostic(DiagnosticLevel level, std::string_view message);

}  // namespace window
