#include "log/crash.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

// Boost.Stacktrace through the linked libbacktrace back end (file and line in frames).
#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace.hpp>

#include "support/thread.h"

namespace tarvo_log {

namespace {

std::mutex g_crash_mutex;
std::optional<CrashInfo> g_crash;

std::mutex g_hook_mutex;
support::PanicHook g_previous_hook;
std::optional<std::thread::id> g_main_thread;

// The hook waits this long for the writer thread; a stuck writer must not hang a panic.
constexpr std::chrono::seconds kPanicFlushLimit{2};

}  // namespace

std::string crash_report(std::string_view thread, std::string_view location, std::string_view payload,
                         std::string_view backtrace) {
  return fmt::format("thread={}\nlocation={}\npayload={}\nbacktrace:\n{}", thread, location, payload,
                     backtrace);
}

void set_crash_info(CrashInfo info) {
  std::lock_guard lock(g_crash_mutex);
  if (!g_crash) g_crash = std::move(info);
}

std::optional<CrashInfo> crash_info() {
  std::lock_guard lock(g_crash_mutex);
  return g_crash;
}

void panic_hook(const support::PanicInfo& info) {
  std::string payload(info.payload_or("unknown panic"));
  std::string thread = support::thread_name().value_or("unnamed");
  std::string backtrace = boost::stacktrace::to_string(boost::stacktrace::stacktrace());
  std::string report = crash_report(thread, info.location.to_string(), payload, backtrace);

  support::PanicHook previous;
  bool on_main = false;
  {
    std::lock_guard lock(g_hook_mutex);
    previous = g_previous_hook;
    on_main = g_main_thread && *g_main_thread == std::this_thread::get_id();
  }
  if (on_main) set_crash_info(CrashInfo{payload, report});

  if (auto sink = global_log_writer()) report_panic_to_sink(*sink, report, kPanicFlushLimit);
  if (previous) previous(info);
}

void report_panic_to_sink(LogWriter& sink, std::string_view report, std::chrono::milliseconds limit) {
  // A panic raised while the tail is locked (by a log export, say) must not wait on it.
  (void)sink.write(fmt::format("PANIC: {}", report), /*try_tail=*/true);
  // The writer thread cannot wait for itself.
  if (!LogWriter::on_writer_thread()) sink.flush_for(limit);
}

void install_panic_hook() {
  static std::once_flag once;
  std::call_once(once, [] {
    support::PanicHook previous = support::take_panic_hook();
    {
      std::lock_guard lock(g_hook_mutex);
      if (!g_main_thread) g_main_thread = std::this_thread::get_id();
      g_previous_hook = std::move(previous);
    }
    support::set_panic_hook(panic_hook);
  });
}

std::chrono::year_month_day local_today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return std::chrono::year_month_day{std::chrono::year(tm.tm_year + 1900),
                                     std::chrono::month(unsigned(tm.tm_mon + 1)),
                                     std::chrono::day(unsigned(tm.tm_mday))};
}

}  // namespace tarvo_log
