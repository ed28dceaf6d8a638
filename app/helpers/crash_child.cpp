// A process that crashes on request, for the crash dump tests. Usage:
//   crash_child <mode> <data root> [anything]
// It installs the program's crash hooks as the game does (first thing), sets the dump root
// (except in "early-panic") and starts logging below it, then:
//   worker-panic   panics in a job of a runtime worker, which catches it
//   main-panic     panics on the main thread (the window thread), caught there
//   early-panic    panics, caught, with no dump root set
//   twice          panics twice within one second (the second "second panic")
//   segv, abort, terminate   dies of SIGSEGV, abort() or a bare std::terminate()
//   uncaught       panics with nothing to catch it
// Modes that survive print "report stored" or "no report" on standard error and exit 0.
// Extra arguments are ignored: the tests put a marker there that no dump may repeat.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <future>
#include <string>

#include <asio/awaitable.hpp>

#include "app/crash.h"
#include "log/crash.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/thread.h"

namespace {

int report_and_exit() {
  std::fputs(tarvo_log::crash_info() ? "report stored\n" : "no report\n", stderr);
  std::fflush(stderr);
  return 0;
}

// Keeps the crash below as it is written: no inlining into a caller the unwinder skips.
// Writes into the unmapped first page, at 0x40: the dump names that address.
[[gnu::noinline]] void write_into_the_first_page() {
  // Both volatile: the compiler may neither see where the pointer points nor drop the store.
  volatile int* volatile p = reinterpret_cast<volatile int*>(std::uintptr_t{0x40});
  *p = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  tarvo::crash::install_crash_hooks();
  support::set_thread_name("main");
  const std::string mode = argv[1];
  const std::filesystem::path root = argv[2];
  if (mode != "early-panic") tarvo::crash::set_dump_root(root.string());
  tarvo_log::init_logging(root / "data" / "logs");

  if (mode == "worker-panic") {
    support::Runtime runtime;
    std::promise<void> ended;
    // The promise goes in as a parameter: a coroutine keeps its parameters, while the
    // lambda object, and so a capture, is gone once this statement ends.
    runtime.spawn([](std::promise<void>& ended) -> asio::awaitable<void> {
      struct Done {
        std::promise<void>& ended;
        ~Done() { ended.set_value(); }
      } done{ended};
      support::panic("worker panic");
      co_return;
    }(ended));
    ended.get_future().wait();
    return report_and_exit();
  }
  if (mode == "main-panic" || mode == "early-panic") {
    (void)support::catch_panic([] { support::panic("main panic"); });
    return report_and_exit();
  }
  if (mode == "twice") {
    // Both within one second of the clock, however long the first takes.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::time_t before = std::time(nullptr);
      (void)support::catch_panic([] { support::panic("first panic"); });
      (void)support::catch_panic([] { support::panic("second panic"); });
      if (std::time(nullptr) == before) return report_and_exit();
      std::filesystem::remove_all(root / "data" / "logs" / "minidumps");
    }
    return 3;
  }
  if (mode == "segv") write_into_the_first_page();
  if (mode == "abort") std::abort();
  if (mode == "terminate") std::terminate();
  if (mode == "uncaught") support::panic("uncaught panic");
  return 2;
}
