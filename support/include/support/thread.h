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

// Names the calling thread (also for debuggers and thread listings, where the kernel
// keeps the first 15 bytes).
void set_thread_name(std::string name);
// The calling thread's name, or nothing when it was never named.
std::optional<std::string> thread_name();

}  // namespace support
