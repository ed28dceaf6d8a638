#pragma once
// Waits on the test thread until a condition holds. The limit only ends a test that would
// otherwise hang: on a busy machine a job may take many times its usual time, so no test
// may count on the condition holding within any time shorter than that.

#include <chrono>
#include <thread>

namespace support::testing {

inline constexpr std::chrono::seconds kHangLimit{60};

// True once `pred` holds, false once `limit` of real time has passed without it.
template <class P>
bool eventually(P pred, std::chrono::milliseconds limit = kHangLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace support::testing
