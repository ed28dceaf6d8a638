#pragma once
// Helpers shared by the headless window tests.

#include <functional>
#include <string>

#include <support/panic.h>

namespace window::test {

// The payload of the panic that `f` raises, or "<no panic>".
inline std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const support::Panic& p) {
    return std::string(p.payload_or_unknown());
  }
  return "<no panic>";
}

// Keeps expected panics from printing reports while a test runs.
struct QuietPanics {
  QuietPanics() { support::set_panic_hook([](const support::PanicInfo&) {}); }
  ~QuietPanics() { support::set_panic_hook(nullptr); }
};

}  // namespace window::test
