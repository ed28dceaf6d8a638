#pragma once
// Panics: programming errors and fatal internal states. `panic` runs the process-wide
// hook chain on the panicking thread (the report is written there, while the stack is
// still whole) and then throws `Panic`, an exception type used for nothing else. The
// frame loop and every job boundary catch it with `catch_panic`.

#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "support/error.h"

namespace support {

// Panic texts that more than one place raises, kept here so they cannot drift apart.
namespace panic_text {
inline constexpr std::string_view unwrap_none = "called `Option::unwrap()` on a `None` value";
inline constexpr std::string_view unwrap_err = "called `Result::unwrap()` on an `Err` value";
inline constexpr std::string_view spawn_failed = "failed to spawn thread";
}  // namespace panic_text

struct Location {
  std::string file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  static Location from(const std::source_location& loc) {
    return Location{loc.file_name(), loc.line(), loc.column()};
  }
  // "file:line:column"
  std::string to_string() const;
};

// What a hook sees. `payload` is empty when the panic carried no text (an exception of
// another type that reached a boundary).
struct PanicInfo {
  std::optional<std::string_view> payload;
  const Location& location;

  std::string_view payload_or(std::string_view fallback) const { return payload ? *payload : fallback; }
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Installs `hook` as the process-wide hook. A hook that wants to keep the previous one
// running takes it first with `take_panic_hook` and calls it itself.
void set_panic_hook(PanicHook hook);
// Removes the current hook and returns it; the default hook (a report on standard error)
// takes its place. Never returns an empty function.
PanicHook take_panic_hook();
// Runs the current hook. Re-entrant panics (a panic inside a hook) skip the hooks.
void run_panic_hook(const PanicInfo& info) noexcept;

class Panic final : public std::exception {
 public:
  Panic(std::optional<std::string> payload, Location location)
      : payload_(std::move(payload)), location_(std::move(location)) {}
  const char* what() const noexcept override { return payload_ ? payload_->c_str() : "unknown panic"; }
  const std::optional<std::string>& payload() const noexcept { return payload_; }
  std::string_view payload_or_unknown() const noexcept {
    return payload_ ? std::string_view(*payload_) : std::string_view("unknown panic");
  }
  const Location& location() const noexcept { return location_; }

 private:
  std::optional<std::string> payload_;
  Location location_;
};

[[noreturn]] void panic(std::string payload, std::source_location location = std::source_location::current());

// Panics with exactly `message` when `condition` is false.
inline void check(bool condition, std::string_view message,
                  std::source_location location = std::source_location::current()) {
  if (!condition) [[unlikely]]
    panic(std::string(message), location);
}

// Unwraps a result where a failure is a programming error (a built-in shader, the
// embedded font): the value, or a panic with "<text>: <the error on one line>".
template <ResultType R>
typename std::remove_cvref_t<R>::value_type must(
    R&& result, std::string_view text, std::source_location location = std::source_location::current()) {
  if (!result) [[unlikely]]
    panic(fmt::format("{}: {}", text, result.error().one_line()), location);
  if constexpr (!std::is_void_v<typename std::remove_cvref_t<R>::value_type>)
    return std::forward<R>(result).value();
}

// A panic (or any other exception) caught at a boundary.
struct CaughtPanic {
  std::optional<std::string> payload;
  Location location;
  std::string_view payload_or_unknown() const noexcept {
    return payload ? std::string_view(*payload) : std::string_view("unknown panic");
  }
};

// Turns the exception in flight into a CaughtPanic. A `Panic` already ran the hooks
// when it was raised; any other exception reaching a boundary is a panic too and runs
// them here, so it still leaves its report.
CaughtPanic caught_panic_from(std::exception_ptr ex) noexcept;

template <class F>
auto catch_panic(F&& f) -> std::expected<std::invoke_result_t<F>, CaughtPanic> {
  using R = std::invoke_result_t<F>;
  try {
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(f)();
      return {};
    } else {
      return std::forward<F>(f)();
    }
  } catch (...) {
    return std::unexpected(caught_panic_from(std::current_exception()));
  }
}

// A signal-safe callback run first when the process dies of a fatal signal or
// std::terminate (write a minimal note, a dump); the panic hook chain runs after it.
using FatalSignalHook = void (*)(int signal_number) noexcept;
// Up to 8 hooks; returns false when the table is full.
bool add_fatal_signal_hook(FatalSignalHook hook) noexcept;

// std::set_terminate and handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (on an
// alternate stack): a real crash still runs the hooks and leaves its report, then the
// process dies of the original signal. Idempotent. Gives the calling thread its
// alternate stack.
void install_fatal_handlers();

// Gives the calling thread an alternate signal stack of its own, freed when the thread
// ends; without one, a stack overflow on that thread dies unreported, as the handler has no
// stack left to run on. Every long-lived thread calls it first. Does nothing when the
// thread already has one.
void install_thread_signal_stack();

}  // namespace support

#define PANIC(...) ::support::panic(::fmt::format(__VA_ARGS__))
