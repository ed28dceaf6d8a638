/*
 * Passes one lock between coroutines and blocked threads in order of arrival. Both ways of locking
 * take it at once when it is free and otherwise queue a callback in waiters_; unlock() runs the
 * front callback with locked_ left true, so the woken side builds its Guard without claiming
 * anything.
 */
#include "support/async_mutex.h"

#include <condition_variable>
#include <memory>

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include "support/panic.h"
#include "support/runtime.h"

namespace support {

asio::awaitable<AsyncMutex::Guard> AsyncMutex::lock() {
  {
    std::lock_guard lock(mutex_);
    if (!locked_) {
      locked_ = true;
      co_return Guard(this);
    }
  }
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [this](auto handler) {
        auto ex = asio::get_associated_executor(handler);
        std::unique_lock lock(mutex_);
        if (!locked_) {
          // Released between the first look and now.
          locked_ = true;
          lock.unlock();
          asio::post(ex, std::move(handler));
          return;
        }
        waiters_.push_back(
            [handler = std::move(handler), ex]() mutable { asio::post(ex, std::move(handler)); });
      },
      asio::use_awaitable);
  co_return Guard(this);
}

AsyncMutex::Guard AsyncMutex::lock_blocking() {
  if (Runtime::on_runtime_thread())
    panic("AsyncMutex::lock_blocking called on a runtime thread; await lock() there");
  struct Wake {
    std::mutex mutex;
    std::condition_variable cv;
    bool go = false;
  };
  auto wake = std::make_shared<Wake>();
  {
    std::lock_guard lock(mutex_);
    if (!locked_) {
      locked_ = true;
      return Guard(this);
    }
    // The callback shares ownership of wake because the waiting thread may see go and return
    // before notify_one runs; a condition variable on its stack could be gone by then.
    waiters_.push_back([wake] {
      {
        std::lock_guard g(wake->mutex);
        wake->go = true;
      }
      wake->cv.notify_one();
    });
  }
  std::unique_lock g(wake->mutex);
  wake->cv.wait(g, [&] { return wake->go; });
  return Guard(this);
}

void AsyncMutex::unlock() {
  std::move_only_function<void()> next;
  {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    // The lock stays taken: it passes straight to the first waiter, so no later arrival
    // can overtake it.
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  // Runs after mutex_ is released, since the callback locks another mutex or posts to an executor.
  next();
}

}  // namespace support
