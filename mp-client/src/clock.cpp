/*
 * Backs Clock with the monotonic clock, which changes to the wall clock do not shift. Readings
 * count from that clock's own epoch, so only their differences mean anything. One stateless
 * instance serves all callers of `steady_clock`.
 */
#include "mp-client/clock.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace tarvo_mp_client {

namespace {

class SteadyClock final : public Clock {
 public:
  duration now() const override {
    return std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch());
  }
  asio::awaitable<void> sleep_for(duration d) override {
    asio::steady_timer timer(co_await asio::this_coro::executor, d);
    co_await timer.async_wait(asio::use_awaitable);
  }
};

}  // namespace

std::shared_ptr<Clock> steady_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}

}  // namespace tarvo_mp_client
