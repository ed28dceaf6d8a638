#pragma once
// The asynchronous runtime: an Asio io_context run by exactly four worker threads, and a
// bounded pool of threads for blocking work (whole-file and archive reads, extraction).
// It is created once by the application and entered on the window thread, so that
// background jobs can be started from there.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "support/panic.h"

namespace support {

class BlockingPool {
 public:
  BlockingPool(std::size_t max_threads, std::string thread_name);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues `job`; a thread is started for it when none is idle and the pool is below its
  // bound, otherwise it waits for a free thread.
  void submit(std::move_only_function<void()> job);
  std::size_t thread_count() const;

 private:
  void run();

  const std::size_t max_threads_;
  const std::string thread_name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

class Runtime {
 public:
  struct Options {
    std::size_t workers = 4;
    std::size_t max_blocking_threads = 16;
  };

  Runtime();
  explicit Runtime(Options options);
  // Stops the workers and the pool; jobs still pending are dropped.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  using executor_type = asio::io_context::executor_type;
  executor_type executor() noexcept { return io_.get_executor(); }
  asio::io_context& io() noexcept { return io_; }

  // While the guard lives, `current()` on this thread is this runtime.
  class EnterGuard {
   public:
    ~EnterGuard();
    EnterGuard(const EnterGuard&) = delete;
    EnterGuard& operator=(const EnterGuard&) = delete;

   private:
    friend class Runtime;
    explicit EnterGuard(Runtime* previous) : previous_(previous) {}
    Runtime* previous_;
  };
  [[nodiscard]] EnterGuard enter();

  // The runtime this thread has entered, or whose worker or pool thread it is; nullptr
  // elsewhere.
  static Runtime* current() noexcept;
  // True on a worker or blocking-pool thread of any runtime (not on a thread that merely
  // entered one).
  static bool on_runtime_thread() noexcept;

  // Starts `job` detached on the workers. A panic inside it ends the job; the worker goes
  // on (the panic hook has written the report).
  void spawn(asio::awaitable<void> job);
  // The same for a callable returning the job; the callable lives until the job ends, so a
  // coroutine lambda may use its captures.
  template <class F>
    requires std::is_invocable_r_v<asio::awaitable<void>, F&>
  void spawn(F make_job) {
    spawn([](F f) -> asio::awaitable<void> { co_await f(); }(std::move(make_job)));
  }
  // Runs `fn` on the blocking pool.
  void spawn_blocking(std::move_only_function<void()> fn) { pool_.submit(std::move(fn)); }

  std::size_t worker_count() const noexcept { return workers_.size(); }
  std::vector<std::thread::id> worker_ids() const;
  std::size_t blocking_thread_count() const { return pool_.thread_count(); }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  BlockingPool pool_;
  std::vector<std::thread> workers_;
};

// The current runtime; panics when the calling thread has none.
Runtime& current_runtime(std::string_view what);

namespace detail {
template <class R>
struct Outcome {
  std::optional<R> value;
  std::exception_ptr error;
};
template <>
struct Outcome<void> {
  std::exception_ptr error;
};

template <class R, class F>
Outcome<R> run_capturing(F& f) {
  Outcome<R> out;
  try {
    if constexpr (std::is_void_v<R>) {
      f();
    } else {
      out.value.emplace(f());
    }
  } catch (...) {
    out.error = std::current_exception();
  }
  return out;
}
}  // namespace detail

// g++ 12 destroys the captures of a lambda written inside a co_await expression twice.
// Name the callable first and move it in:
//   auto read = [path] { return read_file(path); };
//   auto bytes = co_await run_blocking(std::move(read));
//
// Runs `fn` on the current runtime's blocking pool and resumes the awaiting coroutine on
// its own executor with the result. An exception (a panic) thrown by `fn` is rethrown at
// the co_await. From a frame-polled routine (frame_task.h) it is awaited the same way.
template <class F>
asio::awaitable<std::invoke_result_t<F&>> run_blocking(F fn) {
  using R = std::invoke_result_t<F&>;
  Runtime& rt = current_runtime("run_blocking");
  auto outcome = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(detail::Outcome<R>)>(
      [&rt](auto handler, F f) {
        auto ex = asio::get_associated_executor(handler, rt.executor());
        rt.spawn_blocking([handler = std::move(handler), f = std::move(f), ex]() mutable {
          auto out = detail::run_capturing<R>(f);
          asio::post(ex, [handler = std::move(handler), out = std::move(out)]() mutable {
            std::move(handler)(std::move(out));
          });
        });
      },
      asio::use_awaitable, std::move(fn));
  if (outcome.error) std::rethrow_exception(outcome.error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

// Waits on the awaiting coroutine's executor.
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace support
