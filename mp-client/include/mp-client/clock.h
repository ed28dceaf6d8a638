#pragma once
// The clock the client's timers run on: the heartbeat's pause and Pong wait, and the
// requests' answer wait. The game uses the monotonic clock; tests pass a clock they move
// by hand, so no test waits real seconds.

#include <chrono>
#include <memory>

#include <asio/awaitable.hpp>

namespace tarvo_mp_client {

class Clock {
 public:
  using duration = std::chrono::nanoseconds;
  virtual ~Clock() = default;

  // Monotonic time since some fixed start.
  virtual duration now() const = 0;
  // Resumes once now() has advanced by `d`. Cancellable like any Asio wait: a cancelled
  // sleep ends with an exception.
  virtual asio::awaitable<void> sleep_for(duration d) = 0;
};

// std::chrono::steady_clock with Asio's steady timer.
std::shared_ptr<Clock> steady_clock();

}  // namespace tarvo_mp_client
