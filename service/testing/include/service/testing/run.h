#pragma once
// Runs one coroutine on a runtime's workers and waits for its result on the test thread;
// waits on the test thread until a condition holds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include <asio/awaitable.hpp>

#include "support/runtime.h"
#include "support/testing/eventually.h"

namespace tarvo::testing {

// Gives up the whole test process after `limit`: a hung request must fail, not stall CI.
template <class T>
T run_on(support::Runtime& rt, asio::awaitable<T> job,
         std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::promise<T> done;
  auto future = done.get_future();
  rt.spawn([&done, job = std::move(job)]() mutable -> asio::awaitable<void> {
    done.set_value(co_await std::move(job));
  });
  if (future.wait_for(limit) != std::future_status::ready) {
    std::fputs("run_on: the job did not finish in time\n", stderr);
    std::abort();
  }
  return future.get();
}

using support::testing::eventually;

}  // namespace tarvo::testing
