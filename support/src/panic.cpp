#include "support/panic.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "support/fatal_signal.h"
#include "support/thread.h"

namespace support {

std::string Location::to_string() const {
  if (file.empty()) return "<unknown>";
  return fmt::format("{}:{}:{}", file, line, column);
}

namespace {

void default_hook(const PanicInfo& info) {
  auto name = thread_name();
  std::string text = fmt::format("thread '{}' panicked at {}:\n{}\n", name ? *name : "unnamed",
                                 info.location.to_string(), info.payload_or("unknown panic"));
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

struct HookSlot {
  std::mutex mutex;
  std::shared_ptr<const PanicHook> hook;
};

HookSlot& hook_slot() {
  static HookSlot* slot = new HookSlot();  // never destroyed: panics may come during exit
  return *slot;
}

thread_local bool in_hook = false;

}  // namespace

void set_panic_hook(PanicHook hook) {
  auto next = std::make_shared<const PanicHook>(hook ? std::move(hook) : PanicHook(default_hook));
  std::lock_guard lock(hook_slot().mutex);
  hook_slot().hook = std::move(next);
}

PanicHook take_panic_hook() {
  std::shared_ptr<const PanicHook> previous;
  {
    std::lock_guard lock(hook_slot().mutex);
    previous = std::move(hook_slot().hook);
  }
  if (!previous) return PanicHook(default_hook);
  return *previous;
}

void run_panic_hook(const PanicInfo& info) noexcept {
  if (in_hook) return;  // a panic inside a hook: the outer report is already on its way
  in_hook = true;
  std::shared_ptr<const PanicHook> hook;
  {
    std::lock_guard lock(hook_slot().mutex);
    hook = hook_slot().hook;
  }
  try {
    if (hook) {
      (*hook)(info);
    } else {
      default_hook(info);
    }
  } catch (...) {
    // A hook must not turn one failure into two.
  }
  in_hook = false;
}

void panic(std::string payload, std::source_location location) {
  Location loc = Location::from(location);
  run_panic_hook(PanicInfo{std::string_view(payload), loc});
  throw Panic(std::move(payload), std::move(loc));
}

CaughtPanic caught_panic_from(std::exception_ptr ex) noexcept {
  try {
    std::rethrow_exception(ex);
  } catch (const Panic& p) {
    return CaughtPanic{p.payload(), p.location()};
  } catch (const std::exception& e) {
    CaughtPanic caught{std::string(e.what()), Location{}};
    run_panic_hook(PanicInfo{std::string_view(*caught.payload), caught.location});
    return caught;
  } catch (...) {
    CaughtPanic caught{std::nullopt, Location{}};
    run_panic_hook(PanicInfo{std::nullopt, caught.location});
    return caught;
  }
}

// ---- fatal signals and std::terminate --------------------------------------------------

namespace {

std::array<std::atomic<FatalSignalHook>, 8> fatal_hooks{};
std::atomic<bool> fatal_entered{false};
std::atomic<std::uintptr_t> fatal_address{0};
std::once_flag install_once;

void write_stderr(const char* text) noexcept {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void run_fatal_hooks(int sig) noexcept {
  for (auto& slot : fatal_hooks) {
    if (auto hook = slot.load(std::memory_order_acquire)) hook(sig);
  }
}

[[noreturn]] void die_of(int sig) noexcept {
  std::signal(sig, SIG_DFL);
  // Inside its own handler the signal is blocked; unblock it so it takes effect now.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  std::_Exit(128 + sig);
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  if (fatal_entered.exchange(true)) die_of(sig);  // a crash while reporting a crash
  // Only a fault's si_addr is an address; for a sent signal the field holds the sender.
  if (info != nullptr && sig != SIGABRT) fatal_address.store(reinterpret_cast<std::uintptr_t>(info->si_addr));
  write_stderr("fatal signal ");
  write_stderr(fatal_signal_name(sig));
  write_stderr("\n");
  run_fatal_hooks(sig);
  // Not signal-safe, but the report is worth the risk: the process is dying anyway.
  std::string payload = std::string("fatal signal ") + fatal_signal_name(sig);
  Location loc{};
  run_panic_hook(PanicInfo{std::string_view(payload), loc});
  die_of(sig);
}

void on_terminate() {
  if (!fatal_entered.exchange(true)) {
    std::optional<std::string> payload;
    Location loc{};
    if (auto ex = std::current_exception()) {
      try {
        std::rethrow_exception(ex);
      } catch (const Panic& p) {
        // The hooks ran when the panic was raised.
        payload = p.payload();
        loc = p.location();
        write_stderr("terminate after an uncaught panic\n");
        run_fatal_hooks(SIGABRT);
        die_of(SIGABRT);
      } catch (const std::exception& e) {
        payload = e.what();
      } catch (...) {
      }
    } else {
      payload = "terminate called without an active exception";
    }
    run_fatal_hooks(SIGABRT);
    run_panic_hook(PanicInfo{payload ? std::optional<std::string_view>(*payload) : std::nullopt, loc});
  }
  die_of(SIGABRT);
}

}  // namespace

bool add_fatal_signal_hook(FatalSignalHook hook) noexcept {
  for (auto& slot : fatal_hooks) {
    FatalSignalHook expected = nullptr;
    if (slot.compare_exchange_strong(expected, hook)) return true;
  }
  return false;
}

std::uintptr_t fatal_signal_address() noexcept { return fatal_address.load(); }

const char* fatal_signal_name(int sig) noexcept {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

void install_fatal_handlers() {
  std::call_once(install_once, [] {
    std::set_terminate(on_terminate);
    struct sigaction sa{};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
  });
  install_thread_signal_stack();
}

namespace {

// The report runs the panic hooks (formatting, a backtrace, the crash slot) on this stack.
constexpr std::size_t kSignalStackBytes = 256 * 1024;

// The mapping is reserved, not committed: a thread that never crashes costs no memory. The
// lowest page stays inaccessible, so a report that overruns the stack dies there instead
// of writing over whatever lies below.
struct ThreadSignalStack {
  void* mapping = nullptr;
  std::size_t size = 0;
  ~ThreadSignalStack() {
    if (mapping == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(mapping, size);
  }
};

thread_local ThreadSignalStack tl_signal_stack;

}  // namespace

void install_thread_signal_stack() {
  if (tl_signal_stack.mapping != nullptr) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = kSignalStackBytes + page;
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return;  // the thread runs on, only its overflow goes unreported
  mprotect(mapping, page, PROT_NONE);
  stack_t ss{};
  ss.ss_sp = static_cast<char*>(mapping) + page;
  ss.ss_size = kSignalStackBytes;
  if (sigaltstack(&ss, nullptr) != 0) {
    munmap(mapping, size);
    return;
  }
  tl_signal_stack.mapping = mapping;
  tl_signal_stack.size = size;
}

}  // namespace support
