#pragma once
// Starting threads, and thread names as the program gave them. Linux copies a thread's
// kernel name to the threads it starts, so the kernel name cannot tell a thread that was
// never named; the name kept here can.

#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "support/error.h"
#include "support/panic.h"

namespace support {

// Names the calling thread (also for debuggers and thread listings, where the kernel
// keeps the first 15 bytes).
void set_thread_name(std::string name);
// The calling thread's name, or nothing when it was never named.
std::optional<std::string> thread_name();

// Starts a thread running `f`. A thread the system refuses (no memory for its stack, the
// process's thread limit) is an error whose message starts with "failed to spawn thread":
// a caller that can go on without the thread reports it and goes on.
template <class F>
Result<std::thread> spawn_thread(F&& f) {
  try {
    return std::thread(std::forward<F>(f));
  } catch (const std::system_error& e) {
    return failf(ErrorKind::Io, "{}: {}", panic_text::spawn_failed, e.what());
  }
}

// Starts a thread the program cannot go on without (the input poller, the presence
// client): a refusal panics with exactly "failed to spawn thread" on the calling thread.
template <class F>
std::thread spawn_required_thread(F&& f) {
  auto thread = spawn_thread(std::forward<F>(f));
  check(thread.has_value(), panic_text::spawn_failed);
  return std::move(thread).value();
}

namespace detail {

// What every long-lived thread does around its work.
template <class F>
auto long_lived(std::string name, F&& f) {
  return [name = std::move(name), body = std::forward<F>(f)]() mutable {
    // The alternate stack first: a stack overflow on this thread is still reported.
    install_thread_signal_stack();
    set_thread_name(std::move(name));
    // A panic has run the hooks and left its report when it was raised; escaping the
    // thread it would end the process through std::terminate, so it ends the thread.
    (void)catch_panic(body);
  };
}

}  // namespace detail

// Starts a long-lived thread named `name`: it gets its alternate signal stack and its name
// before `f` runs, and a panic in `f` ends the thread, not the process. Every thread that
// outlives the call starting it is started here (or through spawn_required_named_thread),
// so none forgets its crash report. Refused as spawn_thread is.
template <class F>
Result<std::thread> spawn_named_thread(std::string name, F&& f) {
  return spawn_thread(detail::long_lived(std::move(name), std::forward<F>(f)));
}

// The same for a thread the program cannot go on without: a refusal panics as
// spawn_required_thread does.
template <class F>
std::thread spawn_required_named_thread(std::string name, F&& f) {
  return spawn_required_thread(detail::long_lived(std::move(name), std::forward<F>(f)));
}

}  // namespace support
