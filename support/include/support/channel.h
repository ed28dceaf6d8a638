#pragma once
// The job channel: an unbounded queue from any number of senders to one receiver, for a
// background job that reports as it goes (or once, as a one-slot mailbox) to an owner that
// polls it each frame without waiting.
//
//   auto [tx, rx] = support::channel<Item>();
//   start_job(std::move(tx));                 // the job sends; dropping its senders closes
//   ...each frame:
//   auto got = rx.try_recv();
//   if (got.status == support::RecvStatus::Message) use(*got.message);
//
// Messages sent before the last sender went are all received before "closed" is told.
// Dropping the receiver makes every later send fail and discard its message.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "support/error.h"

namespace support {

enum class RecvStatus : std::uint8_t {
  Message,  // one message was taken
  Empty,    // nothing yet, a sender is still alive
  Closed,   // nothing left, and every sender is gone
};

template <class T>
struct TryRecv {
  RecvStatus status = RecvStatus::Empty;
  std::optional<T> message;
};

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  // Told of every message and of the last sender going, for a receiver that waits.
  std::condition_variable changed;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues the message; once the receiver is gone the message is dropped and the send
  // fails with "channel receiver dropped".
  Result<void> send(T message) {
    if (!state_) return fail("channel receiver dropped", ErrorKind::Cancelled);
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive) return fail("channel receiver dropped", ErrorKind::Cancelled);
    state_->queue.push_back(std::move(message));
    state_->changed.notify_one();
    return {};
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { attach(); }

  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) state_->changed.notify_all();
    }
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  // Queued messages are dropped with the receiver.
  ~Receiver() { detach(); }

  // Never waits.
  TryRecv<T> try_recv() {
    if (!state_) return {RecvStatus::Closed, std::nullopt};
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty()) {
      TryRecv<T> out{RecvStatus::Message, std::move(state_->queue.front())};
      state_->queue.pop_front();
      return out;
    }
    return {state_->senders == 0 ? RecvStatus::Closed : RecvStatus::Empty, std::nullopt};
  }

  // Waits at most `timeout` for a message or for the last sender to go; Empty when the
  // time ran out first.
  TryRecv<T> recv_for(std::chrono::milliseconds timeout) {
    if (!state_) return {RecvStatus::Closed, std::nullopt};
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) {
      TryRecv<T> out{RecvStatus::Message, std::move(state_->queue.front())};
      state_->queue.pop_front();
      return out;
    }
    return {state_->senders == 0 ? RecvStatus::Closed : RecvStatus::Empty, std::nullopt};
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void detach() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace support
