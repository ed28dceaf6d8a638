// The dump writers. The panic path runs as an ordinary hook and may allocate; the signal
// path runs inside a fatal-signal handler (or std::terminate) on the thread's alternate
// stack and keeps to the signal-safe writer of platform/crash_dump.h.

#include <sys/prctl.h>

#include <cxxabi.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace.hpp>
#include <boost/stacktrace/safe_dump_to.hpp>

#include <fmt/format.h>

#include "app/crash.h"
#include "service/version.h"
#include "platform/crash_dump.h"
#include "support/fatal_signal.h"
#include "support/panic.h"
#include "support/thread.h"

namespace tarvo::crash {

namespace {

// The dump folder, written once before `g_folder_ready` is published and never again, so
// any number of hooks may read it at once without a lock.
char g_folder[4096];
std::atomic<bool> g_folder_claimed{false};
std::atomic<bool> g_folder_ready{false};

// Set by the signal path before the panic chain runs after it: that chain writes no
// second dump. The process is dying, so it is never cleared.
std::atomic<bool> g_fatal_reported{false};

// The thread whose panic dump is written. When that panic is never caught it ends in
// std::terminate, which reaches the signal hook as SIGABRT: that dump is already there.
std::atomic<std::thread::id> g_panic_dump_thread{};

// The version line is this, the version and " (unknown)", as in the crash report text.
constexpr std::string_view kProductName = "Tarvo ";

// Whether std::terminate is ending this thread for a panic whose dump it wrote. Reads
// the thread's exception state only, which is safe here.
bool ends_uncaught_panic() noexcept {
  if (g_panic_dump_thread.load() != std::this_thread::get_id()) return false;
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type != nullptr && *type == typeid(support::Panic);
}

// "<folder>/tarvo-<seconds>.dmp"
template <std::size_t N>
bool dump_path(platform::FixedText<N>& path) noexcept {
  path.append(g_folder).append("/tarvo-").append_decimal(platform::unix_seconds_now()).append(".dmp");
  return !path.truncated();
}

template <std::size_t N>
void append_version(platform::FixedText<N>& text) noexcept {
  text.append(kProductName).append(CLIENT_VERSION).append(" (unknown)\n");
}

void signal_hook(int sig) noexcept {
  const bool already = g_fatal_reported.exchange(true);
  if (already || !g_folder_ready.load(std::memory_order_acquire)) return;
  if (sig == SIGABRT && ends_uncaught_panic()) return;
  if (!platform::make_private_dirs(g_folder)) return;
  platform::FixedText<4200> path;
  if (!dump_path(path)) return;
  const int fd = platform::open_dump_file(path.c_str());
  if (fd < 0) return;

  platform::FixedText<512> head;
  append_version(head);
  head.append("kind=signal ")
      .append_decimal(static_cast<unsigned>(sig))
      .append(" (")
      .append(support::fatal_signal_name(sig));
  head.append(") addr=").append_hex(support::fatal_signal_address()).append("\n");
  char name[17] = {};
  if (::prctl(PR_GET_NAME, name, 0, 0, 0) != 0) name[0] = '\0';
  head.append("thread=").append(name[0] != '\0' ? name : "unnamed").append("\nbacktrace:\n");
  bool ok = platform::write_fully(fd, head.view());

  // Raw return addresses only: symbolising is neither signal-safe nor needed on the spot.
  void* frames[128];
  const std::size_t count = boost::stacktrace::safe_dump_to(frames, sizeof frames);
  // The list may end in a null frame.
  for (std::size_t i = 0; ok && i < count && frames[i] != nullptr; ++i) {
    platform::FixedText<32> line;
    line.append_hex(reinterpret_cast<std::uintptr_t>(frames[i])).append("\n");
    ok = platform::write_fully(fd, line.view());
  }
  if (ok && platform::write_fully(fd, "mappings:\n")) (void)platform::write_executable_mappings(fd);
  ::close(fd);
}

// The panic hook installed first: the dump, then the hook it replaced.
struct CrashHook {
  support::PanicHook previous;
  void operator()(const support::PanicInfo& info) const {
    try {
      write_panic_dump(info);
    } catch (...) {
      // A dump that cannot be written is given up; the report still follows.
    }
    previous(info);
  }
};

}  // namespace

void set_dump_root(std::string_view root) {
  if (g_folder_claimed.exchange(true)) return;
  platform::FixedText<sizeof g_folder> folder;
  folder.append(root);
  if (!root.ends_with('/')) folder.append("/");
  folder.append("data/logs/minidumps");
  if (folder.truncated() || root.empty() || root.front() != '/') return;
  std::memcpy(g_folder, folder.c_str(), folder.view().size() + 1);
  g_folder_ready.store(true, std::memory_order_release);
}

void write_panic_dump(const support::PanicInfo& info) {
  if (!g_folder_ready.load(std::memory_order_acquire) || g_fatal_reported.load()) return;
  const std::string text = fmt::format(
      "{}{} (unknown)\nkind=panic\nthread={}\nlocation={}\nsummary={}\nbacktrace:\n{}", kProductName,
      CLIENT_VERSION, support::thread_name().value_or("unnamed"), info.location.to_string(),
      info.payload_or("unknown panic"), boost::stacktrace::to_string(boost::stacktrace::stacktrace()));
  if (!platform::make_private_dirs(g_folder)) return;
  platform::FixedText<4200> path;
  if (!dump_path(path)) return;
  const int fd = platform::open_dump_file(path.c_str());
  if (fd < 0) return;
  (void)platform::write_fully(fd, text);
  ::close(fd);
  g_panic_dump_thread.store(std::this_thread::get_id());
}

void install_crash_hooks() {
  support::install_fatal_handlers();
  static std::once_flag once;
  std::call_once(once, [] {
    support::set_panic_hook(CrashHook{support::take_panic_hook()});
    (void)support::add_fatal_signal_hook(signal_hook);
  });
}

}  // namespace tarvo::crash
