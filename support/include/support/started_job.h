#pragma once
// Work that starts now and is awaited later. `run_blocking` and an awaited Asio job begin
// only when they are awaited, so a routine that needs three slow results one after another
// waits for the sum of them; started first and awaited in turn, it waits for the longest.
//
//   auto music = support::start_blocking(std::move(decode));       // on the blocking pool
//   auto pack = support::start_on_workers(read_pack(source));      // on the runtime's workers
//   ...other work...
//   auto clip = co_await std::move(music);                         // from a frame task
//   auto bytes = co_await std::move(pack).wait();                  // from an Asio coroutine
//
// An exception (a panic) thrown by the job is rethrown where it is awaited. Dropping the
// handle unawaited cancels the job: one not begun yet is skipped, one already running runs
// to its end and its result is dropped with the handle.

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include "support/panic.h"
#include "support/runtime.h"

namespace support {

template <class R>
class [[nodiscard]] StartedJob {
  struct State {
    std::mutex mutex;
    std::atomic<bool> done{false};
    std::atomic<bool> dropped{false};
    detail::Outcome<R> outcome;
    // The Asio coroutine waiting for the result, resumed on its own executor.
    std::move_only_function<void()> waiter;

    void finish(detail::Outcome<R> out) {
      std::move_only_function<void()> resume;
      {
        std::lock_guard lock(mutex);
        outcome = std::move(out);
        done.store(true, std::memory_order_release);
        resume = std::move(waiter);
      }
      if (resume) resume();
    }
  };

 public:
  StartedJob(StartedJob&&) noexcept = default;
  StartedJob& operator=(StartedJob&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  StartedJob(const StartedJob&) = delete;
  StartedJob& operator=(const StartedJob&) = delete;
  ~StartedJob() { drop(); }

  // Whether the job has ended (its result or its exception is there).
  bool ready() const { return state_ && state_->done.load(std::memory_order_acquire); }

  // Awaited from a frame task: resumes on the first poll that finds the job ended.
  class FrameAwaiter {
   public:
    explicit FrameAwaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool await_ready() const noexcept { return state_->done.load(std::memory_order_acquire); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      h.promise().suspend_here(
          h, [](const void* s) { return static_cast<const State*>(s)->done.load(std::memory_order_acquire); },
          state_.get());
    }
    R await_resume() { return take(*state_); }

   private:
    std::shared_ptr<State> state_;
  };
  FrameAwaiter operator co_await() && {
    check(state_ != nullptr, "a started job is awaited once");
    return FrameAwaiter(std::move(state_));
  }

  // Awaited from an Asio coroutine, which resumes on its own executor.
  asio::awaitable<R> wait() && {
    check(state_ != nullptr, "a started job is awaited once");
    std::shared_ptr<State> state = std::move(state_);
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [](auto handler, State* s) {
          auto ex = asio::get_associated_executor(handler);
          std::unique_lock lock(s->mutex);
          if (s->done.load(std::memory_order_relaxed)) {
            lock.unlock();
            asio::post(ex, std::move(handler));
            return;
          }
          s->waiter = [handler = std::move(handler), ex]() mutable { asio::post(ex, std::move(handler)); };
        },
        asio::use_awaitable, state.get());
    co_return take(*state);
  }

 private:
  template <class F>
  friend StartedJob<std::invoke_result_t<F&>> start_blocking(F fn);
  template <class U>
  friend StartedJob<U> start_on_workers(asio::awaitable<U> job);

  explicit StartedJob(std::shared_ptr<State> state) : state_(std::move(state)) {}

  static R take(State& s) {
    if (s.outcome.error) std::rethrow_exception(std::exchange(s.outcome.error, nullptr));
    if constexpr (!std::is_void_v<R>) return std::move(*s.outcome.value);
  }

  void drop() {
    if (state_) state_->dropped.store(true, std::memory_order_relaxed);
    state_.reset();
  }

  std::shared_ptr<State> state_;
};

// Starts `fn` on the current runtime's blocking pool at once. The same caution as for
// `run_blocking` holds: name a capturing lambda before passing it.
template <class F>
StartedJob<std::invoke_result_t<F&>> start_blocking(F fn) {
  using R = std::invoke_result_t<F&>;
  using State = typename StartedJob<R>::State;
  Runtime& rt = current_runtime("start_blocking");
  auto state = std::make_shared<State>();
  rt.spawn_blocking([state, f = std::move(fn)]() mutable {
    // Nobody is left to take the result of a job dropped before it began.
    if (state->dropped.load(std::memory_order_relaxed)) return;
    state->finish(detail::run_capturing<R>(f));
  });
  return StartedJob<R>(std::move(state));
}

// Starts an Asio job on the current runtime's workers at once.
template <class U>
StartedJob<U> start_on_workers(asio::awaitable<U> job) {
  using State = typename StartedJob<U>::State;
  Runtime& rt = current_runtime("start_on_workers");
  auto state = std::make_shared<State>();
  rt.spawn([](std::shared_ptr<State> s, asio::awaitable<U> j) -> asio::awaitable<void> {
    if (s->dropped.load(std::memory_order_relaxed)) co_return;
    detail::Outcome<U> out;
    try {
      if constexpr (std::is_void_v<U>) {
        co_await std::move(j);
      } else {
        out.value.emplace(co_await std::move(j));
      }
    } catch (...) {
      out.error = std::current_exception();
    }
    s->finish(std::move(out));
  }(state, std::move(job)));
  return StartedJob<U>(std::move(state));
}

}  // namespace support
