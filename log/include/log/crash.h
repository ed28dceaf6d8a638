#pragma once
// Panic hook and crash slot of the window thread.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "log/log.h"
#include "support/error.h"
#include "support/panic.h"

namespace tarvo_log {

struct CrashInfo {
  std::string payload;  // the panic message
  std::string report;   // the full crash report
  bool operator==(const CrashInfo&) const = default;
};

// Once per process: records the calling thread as the main thread and puts panic_hook
// in front of the hook installed before.
void install_panic_hook();

// Builds the report, keeps it in the crash slot when on the main thread, writes
// "PANIC: {report}" into the sink and waits (bounded) for it to reach the day file, then
// calls the previous hook.
void panic_hook(const support::PanicInfo& info);

// The log part of panic_hook: writes "PANIC: {report}" into the sink without waiting for
// the tail's lock, then waits at most `limit` for the writer thread to store it; on the
// writer thread itself, which cannot wait for itself, it does not wait.
void report_panic_to_sink(LogWriter& sink, std::string_view report, std::chrono::milliseconds limit);

// "thread={}\nlocation={}\npayload={}\nbacktrace:\n{}".
std::string crash_report(std::string_view thread, std::string_view location, std::string_view payload,
                         std::string_view backtrace);

// First report wins; later ones are dropped.
void set_crash_info(CrashInfo info);
std::optional<CrashInfo> crash_info();

// The local calendar date now.
std::chrono::year_month_day local_today();

}  // namespace tarvo_log
