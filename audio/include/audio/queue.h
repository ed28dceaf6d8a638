#pragma once
// Fixed-capacity single-producer, single-consumer rings, and the bounded queues built on
// them that carry renderers and commands from the window thread to the output thread.
//
// The consumer (the output thread) never waits. The producer waits while the ring is full,
// in 1 ms steps, but at most kSendWait: when the output renders no blocks at all (a device
// gone and not yet restarted) the window thread must not hang.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/error.h"
#include "support/panic.h"

namespace audio {

inline constexpr std::chrono::milliseconds kSendWait{200};

template <class T>
class SpscRing {
 public:
  explicit SpscRing(std::size_t capacity) : capacity_(capacity), slots_(new T[capacity]) {
    support::check(capacity > 0, "ring capacity must be positive");
  }
  SpscRing(const SpscRing&) = delete;
  SpscRing& operator=(const SpscRing&) = delete;

  std::size_t capacity() const noexcept { return capacity_; }

  // Producer side. Leaves `value` untouched when the ring is full.
  bool try_push(T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - cached_head_ >= capacity_) {
      cached_head_ = head_.load(std::memory_order_acquire);
      if (tail - cached_head_ >= capacity_) return false;
    }
    slots_[tail % capacity_] = std::move(value);
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side.
  std::optional<T> try_pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == cached_tail_) {
      cached_tail_ = tail_.load(std::memory_order_acquire);
      if (head == cached_tail_) return std::nullopt;
    }
    std::optional<T> out(std::move(slots_[head % capacity_]));
    slots_[head % capacity_] = T{};
    head_.store(head + 1, std::memory_order_release);
    return out;
  }

 private:
  const std::size_t capacity_;
  std::unique_ptr<T[]> slots_;
  alignas(64) std::atomic<std::size_t> head_{0};
  std::size_t cached_tail_ = 0;  // consumer's copy
  alignas(64) std::atomic<std::size_t> tail_{0};
  std::size_t cached_head_ = 0;  // producer's copy
};

template <class T>
struct QueueState {
  explicit QueueState(std::size_t capacity) : ring(capacity) {}
  SpscRing<T> ring;
  std::atomic<bool> receiver_gone{false};
};

template <class T>
class QueueReceiver {
 public:
  explicit QueueReceiver(std::shared_ptr<QueueState<T>> state) : state_(std::move(state)) {}
  QueueReceiver(QueueReceiver&&) noexcept = default;
  QueueReceiver& operator=(QueueReceiver&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~QueueReceiver() { close(); }

  std::optional<T> try_recv() { return state_->ring.try_pop(); }

 private:
  void close() noexcept {
    if (state_) state_->receiver_gone.store(true, std::memory_order_release);
  }
  std::shared_ptr<QueueState<T>> state_;
};

template <class T>
class QueueSender {
 public:
  explicit QueueSender(std::shared_ptr<QueueState<T>> state) : state_(std::move(state)) {}

  // Waits while the queue is full, up to kSendWait; a queue whose receiver is gone, or one
  // that stayed full, fails with "buffer is full" under `context`.
  support::Result<void> send(T value, const char* context) {
    const auto deadline = std::chrono::steady_clock::now() + kSendWait;
    for (;;) {
      if (state_->receiver_gone.load(std::memory_order_acquire)) break;
      if (state_->ring.try_push(value)) return {};
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto e = support::fail("buffer is full");
    e.error().context(context);
    return e;
  }

  bool receiver_gone() const noexcept { return state_->receiver_gone.load(std::memory_order_acquire); }

 private:
  std::shared_ptr<QueueState<T>> state_;
};

template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue(std::size_t capacity) {
  auto state = std::make_shared<QueueState<T>>(capacity);
  return {QueueSender<T>(state), QueueReceiver<T>(state)};
}

}  // namespace audio
