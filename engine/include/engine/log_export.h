#pragma once
// The log export archive. It sits beside the zip reader rather than in the log library,
// which needs nothing but support.

#include <chrono>
#include <string_view>

#include "log/crash.h"
#include "log/log.h"
#include "support/error.h"

namespace quil::log {

// Flushes the log, then writes a zip archive to `fd` (closed in every case): the day files
// dated from 6 days before `today` to the day after, "log-tail.txt" and "crash.txt".
support::Result<void> export_logs(LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today = local_today());

}  // namespace quil::log
