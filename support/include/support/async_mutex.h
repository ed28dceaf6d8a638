#pragma once
// A lock for coroutines on the runtime. Waiting for it suspends the coroutine, never the
// worker thread, so it may be held across a network request; waiters are handed the lock
// in the order in which they asked for it.
//
//   auto guard = co_await mutex.lock();   // on the runtime
//   auto guard = mutex.lock_blocking();   // on the window thread only

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include <asio/awaitable.hpp>

namespace support {

class AsyncMutex {
 public:
  // Releases the lock when it goes, handing it to the first waiter if there is one.
  class [[nodiscard]] Guard {
   public:
    Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        release();
        mutex_ = std::exchange(other.mutex_, nullptr);
      }
      return *this;
    }
    ~Guard() { release(); }
    // Releases early; the guard then holds nothing.
    void release() {
      if (mutex_) std::exchange(mutex_, nullptr)->unlock();
    }

   private:
    friend class AsyncMutex;
    explicit Guard(AsyncMutex* mutex) : mutex_(mutex) {}
    AsyncMutex* mutex_;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Resumes on the awaiting coroutine's executor once the lock is this caller's.
  asio::awaitable<Guard> lock();
  // Blocks the calling thread until the lock is its own. A worker or pool thread of the
  // runtime must never block here (the holder may need that very thread to go on), so
  // calling it there panics.
  Guard lock_blocking();

  // How many callers are waiting at this moment (for diagnostics and tests).
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
  }

 private:
  void unlock();

  mutable std::mutex mutex_;
  bool locked_ = false;
  // Each entry resumes one waiter, which then owns the lock.
  std::deque<std::move_only_function<void()>> waiters_;
};

}  // namespace support
