#pragma once
// Helpers for tests that expect panics.

#include <functional>
#include <string>

#include "support/panic.h"

namespace support::testing {

// The payload of the panic that `f` raises, or "<no panic>".
inline std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Panic& p) {
    return std::string(p.payload_or_unknown());
  }
  return "<no panic>";
}

// Keeps expected panics from printing reports while it lives; the previous hook comes
// back afterwards.
class QuietPanics {
 public:
  QuietPanics() : previous_(take_panic_hook()) {
    set_panic_hook([](const PanicInfo&) {});
  }
  ~QuietPanics() { set_panic_hook(std::move(previous_)); }
  QuietPanics(const QuietPanics&) = delete;
  QuietPanics& operator=(const QuietPanics&) = delete;

 private:
  PanicHook previous_;
};

}  // namespace support::testing
