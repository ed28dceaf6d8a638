/*
 * Checks the order in which an async mutex serves coroutines and blocking threads, and how a
 * snapshot slot swaps shared values. Both mutex tests take the lock on the test thread first, so
 * that everything started later must queue. They poll waiting() between starts to fix the arrival
 * order, then release the lock and compare the order seen with the order queued. The slot test
 * runs on one thread and follows a single value through each operation.
 */
#include "support/async_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "support/runtime.h"
#include "support/snapshot.h"
#include "support/testing.h"
#include "support/testing/eventually.h"

using namespace std::chrono_literals;

namespace {

using support::testing::eventually;

TEST(AsyncMutex, WaitersGetTheLockInArrivalOrderWithoutTyingUpWorkers) {
  support::Runtime rt;
  support::AsyncMutex mutex;
  auto held = mutex.lock_blocking();

  constexpr int kWaiters = 100;
  std::vector<int> order;  // written only while the async lock is held
  std::promise<void> all_done;
  std::atomic<int> finished = 0;
  for (int i = 0; i < kWaiters; ++i) {
    // i is captured by value because the loop changes it while this coroutine is still queued.
    rt.spawn([&, i]() -> asio::awaitable<void> {
      auto guard = co_await mutex.lock();
      order.push_back(i);
      // Hold the lock across a suspension, as a refresh holds it across a request.
      co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
      // Released before the count, so the last coroutine no longer holds the lock when it wakes
      // the test. From here coroutines may overlap on several workers, which is why finished is
      // atomic. fetch_add returns the old value: the hundredth caller gets 99, and 99 + 1 equals
      // kWaiters.
      guard.release();
      if (finished.fetch_add(1) + 1 == kWaiters) all_done.set_value();
    });
    // The next waiter is started only once this one is queued, so arrival order is known.
    ASSERT_TRUE(eventually([&] { return mutex.waiting() == static_cast<std::size_t>(i + 1); }));
  }

  // With 100 coroutines waiting, the four workers still run other jobs.
  std::promise<void> probe;
  rt.spawn([&]() -> asio::awaitable<void> {
    probe.set_value();
    co_return;
  });
  EXPECT_EQ(probe.get_future().wait_for(5s), std::future_status::ready);
  // The probe ran while the test thread still held the lock, so no waiter can have got in yet.
  EXPECT_TRUE(order.empty());

  held.release();
  ASSERT_EQ(all_done.get_future().wait_for(10s), std::future_status::ready);
  std::vector<int> expected(kWaiters);
  for (int i = 0; i < kWaiters; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  EXPECT_EQ(mutex.waiting(), 0u);
}

TEST(AsyncMutex, BlockingWaiterQueuesBehindCoroutinesAndBlockingOnAWorkerPanics) {
  support::Runtime rt;
  support::AsyncMutex mutex;
  auto held = mutex.lock_blocking();

  std::promise<void> coroutine_had_it;
  rt.spawn([&]() -> asio::awaitable<void> {
    auto guard = co_await mutex.lock();
    coroutine_had_it.set_value();
  });
  ASSERT_TRUE(eventually([&] { return mutex.waiting() == 1; }));

  std::atomic<bool> window_had_it = false;
  // A plain thread, not a runtime worker, so it may block on the lock.
  std::thread window([&] {
    auto guard = mutex.lock_blocking();
    window_had_it = true;
  });
  ASSERT_TRUE(eventually([&] { return mutex.waiting() == 2; }));
  held.release();
  window.join();
  EXPECT_TRUE(window_had_it);
  // A wait of zero is enough: the coroutine sets its promise while holding the lock, so if it was
  // served first the value was there before the window thread got in.
  EXPECT_EQ(coroutine_had_it.get_future().wait_for(0s), std::future_status::ready);

  support::testing::QuietPanics quiet;
  std::promise<std::string> panicked;
  rt.spawn([&]() -> asio::awaitable<void> {
    // Nobody holds the mutex by now, so the panic comes from the calling thread being a worker and
    // not from a wait.
    auto r = support::catch_panic([&] { auto g = mutex.lock_blocking(); });
    // If no panic comes, the empty text fails the search below instead of leaving the test to time
    // out.
    panicked.set_value(r ? "" : std::string(r.error().payload_or_unknown()));
    co_return;
  });
  auto text = panicked.get_future();
  ASSERT_EQ(text.wait_for(5s), std::future_status::ready);
  EXPECT_NE(text.get().find("runtime thread"), std::string::npos);
}

TEST(SnapshotSlot, ReadersKeepTheirSnapshotWhileTheSlotMovesOn) {
  support::SnapshotSlot<std::string> slot;
  EXPECT_EQ(slot.load(), nullptr);
  slot.store(std::make_shared<const std::string>("first"));
  auto snapshot = slot.load();
  auto old = slot.exchange(std::make_shared<const std::string>("second"));
  // Compares the pointers, not the texts: exchange must hand back the very object that was stored.
  EXPECT_EQ(old, snapshot);
  EXPECT_EQ(*snapshot, "first");
  EXPECT_EQ(*slot.load(), "second");

  // A copy, because a failed compare_exchange overwrites its first argument with the current
  // pointer. Here that turns "first" into "second", and so the next attempt succeeds.
  auto stale = snapshot;
  EXPECT_FALSE(slot.compare_exchange(stale, std::make_shared<const std::string>("lost")));
  EXPECT_EQ(*stale, "second");
  EXPECT_TRUE(slot.compare_exchange(stale, nullptr));
  EXPECT_EQ(slot.load(), nullptr);
}

}  // namespace
