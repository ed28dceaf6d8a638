#pragma once
// Routines that the window thread resumes exactly once per frame and that nothing else
// ever wakes: the application's main routine, the loading scene's construction of the
// game scene, the song scene's play routine.
//
//   FrameTask<Result<Scene>> build() {
//     auto bytes = co_await support::run_blocking([] { return read_chart(); });  // a worker job
//     co_await support::next_frame();
//     co_return make_scene(bytes);
//   }
//   ...each frame: if (task.poll()) use(task.take_result());
//
// `poll` never blocks: while the innermost awaited thing is not ready it returns at once.
// A panic inside the routine (or inside a job it awaits) is rethrown by `poll`.
//
// A routine that awaits another frame task, and one that completes, does not resume the
// next routine itself: it names it in the chain's state and suspends, and `poll` resumes
// it in a loop. The stack stays flat however deep the chain or however many routines run
// one after another within a poll, whether or not the optimiser turns a resume into a
// tail call (the unoptimised builds do not).

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>

#include "support/panic.h"
#include "support/runtime.h"

namespace support {

namespace detail {

// Where a chain of nested frame tasks is suspended, and what it waits for. Shared by the
// root and every routine it awaits.
struct PollState {
  std::coroutine_handle<> leaf;
  bool (*ready)(const void*) = nullptr;  // null: ready at the next poll
  const void* ready_arg = nullptr;
  std::coroutine_handle<> next;  // the routine to run now, set by one that awaits or completes

  // Runs `h` and every routine the chain hands on to, until one waits for something.
  void run_from(std::coroutine_handle<> h) {
    next = h;
    while (next) std::exchange(next, {}).resume();
  }
};

struct FramePromiseBase {
  PollState own_state;
  PollState* state = &own_state;
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  void suspend_here(std::coroutine_handle<> h, bool (*ready)(const void*), const void* arg) {
    state->leaf = h;
    state->ready = ready;
    state->ready_arg = arg;
  }
};

template <class U>
struct SpawnedResult {
  std::atomic<bool> done{false};
  std::optional<U> value;
  std::exception_ptr error;
};
template <>
struct SpawnedResult<void> {
  std::atomic<bool> done{false};
  std::exception_ptr error;
};

template <class U>
asio::awaitable<void> run_into(std::shared_ptr<SpawnedResult<U>> out, asio::awaitable<U> job) {
  try {
    if constexpr (std::is_void_v<U>) {
      co_await std::move(job);
    } else {
      out->value.emplace(co_await std::move(job));
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done.store(true, std::memory_order_release);
}

// Awaits an Asio job from a frame task: the job runs on the runtime's workers and the
// frame task resumes on the first poll that finds it done.
template <class U>
struct AsioAwaiter {
  asio::awaitable<U> job;
  std::shared_ptr<SpawnedResult<U>> result;

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    result = std::make_shared<SpawnedResult<U>>();
    current_runtime("awaiting a worker job from a frame task").spawn(run_into<U>(result, std::move(job)));
    h.promise().suspend_here(
        h,
        [](const void* r) {
          return static_cast<const SpawnedResult<U>*>(r)->done.load(std::memory_order_acquire);
        },
        result.get());
  }
  U await_resume() {
    if (result->error) std::rethrow_exception(result->error);
    if constexpr (!std::is_void_v<U>) return std::move(*result->value);
  }
};

}  // namespace detail

// Suspends the frame task until the next poll.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().suspend_here(h, nullptr, nullptr);
  }
  void await_resume() const noexcept {}
};
inline NextFrame next_frame() { return {}; }

template <class T = void>
class [[nodiscard]] FrameTask;

namespace detail {

template <class T>
struct FramePromise : FramePromiseBase {
  std::optional<T> value;
  FrameTask<T> get_return_object();
  template <class V>
  void return_value(V&& v) {
    value.emplace(std::forward<V>(v));
  }
};
template <>
struct FramePromise<void> : FramePromiseBase {
  FrameTask<void> get_return_object();
  void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] FrameTask {
 public:
  struct promise_type : detail::FramePromise<T> {
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Final {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          // The awaiting routine goes on from the poll's loop (null for the root).
          h.promise().state->next = h.promise().continuation;
        }
        void await_resume() noexcept {}
      };
      return Final{};
    }
    void unhandled_exception() noexcept { this->error = std::current_exception(); }

    template <class U>
    detail::AsioAwaiter<U> await_transform(asio::awaitable<U>&& job) {
      return detail::AsioAwaiter<U>{std::move(job), nullptr};
    }
    template <class A>
    A&& await_transform(A&& a) noexcept {
      return std::forward<A>(a);
    }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  FrameTask() = default;
  explicit FrameTask(handle_type h) : h_(h) {}
  FrameTask(FrameTask&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  FrameTask& operator=(FrameTask&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  ~FrameTask() { reset(); }

  bool valid() const noexcept { return static_cast<bool>(h_); }
  bool done() const noexcept { return h_ && h_.done(); }

  // Resumes the routine once, unless what it waits for is not ready yet; true once it
  // has completed. Rethrows a panic raised inside it.
  bool poll() {
    if (!h_) return true;
    if (h_.done()) return true;
    auto& promise = h_.promise();
    detail::PollState& st = promise.own_state;
    if (!started_) {
      started_ = true;
      st.run_from(h_);
    } else {
      if (st.ready && !st.ready(st.ready_arg)) return false;
      auto leaf = std::exchange(st.leaf, {});
      st.ready = nullptr;
      st.ready_arg = nullptr;
      st.run_from(leaf);
    }
    if (!h_.done()) return false;
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
    return true;
  }

  // The result of a completed routine (moved out).
  T take_result()
    requires(!std::is_void_v<T>)
  {
    check(done(), "FrameTask::take_result on a routine that has not completed");
    return std::move(*h_.promise().value);
  }

  // Awaiting a frame task from another runs it as part of the outer one's polls.
  class ChildAwaiter {
   public:
    explicit ChildAwaiter(handle_type child) : child_(child) {}
    bool await_ready() const noexcept { return !child_ || child_.done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent) noexcept {
      auto& cp = child_.promise();
      cp.continuation = parent;
      cp.state = parent.promise().state;
      cp.state->next = child_;
    }
    T await_resume() {
      auto& cp = child_.promise();
      if (cp.error) std::rethrow_exception(std::exchange(cp.error, nullptr));
      if constexpr (!std::is_void_v<T>) return std::move(*cp.value);
    }

   private:
    handle_type child_;
  };
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
    started_ = false;
  }
  handle_type h_;
  bool started_ = false;
};

namespace detail {
template <class T>
FrameTask<T> FramePromise<T>::get_return_object() {
  return FrameTask<T>(std::coroutine_handle<typename FrameTask<T>::promise_type>::from_promise(
      static_cast<typename FrameTask<T>::promise_type&>(*this)));
}
inline FrameTask<void> FramePromise<void>::get_return_object() {
  return FrameTask<void>(std::coroutine_handle<FrameTask<void>::promise_type>::from_promise(
      static_cast<FrameTask<void>::promise_type&>(*this)));
}
}  // namespace detail

}  // namespace support
