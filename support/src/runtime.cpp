#include "support/runtime.h"

#include <asio/detached.hpp>
#include <fmt/format.h>

#include "support/panic.h"
#include "support/thread.h"

namespace support {

namespace {
thread_local Runtime* tl_runtime = nullptr;
// Set on the workers and the pool's threads, which must never block on a lock that a job
// holds across a suspension.
thread_local bool tl_runtime_thread = false;
}  // namespace

BlockingPool::BlockingPool(std::size_t max_threads, std::string thread_name)
    : max_threads_(max_threads == 0 ? 1 : max_threads), thread_name_(std::move(thread_name)) {}

BlockingPool::~BlockingPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void BlockingPool::submit(std::move_only_function<void()> job) {
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(job));
  if (idle_ < queue_.size() && threads_.size() < max_threads_) {
    auto thread = spawn_thread([this, runtime = tl_runtime] {
      tl_runtime = runtime;
      tl_runtime_thread = true;
      install_thread_signal_stack();
      set_thread_name(thread_name_);
      run();
    });
    if (thread) {
      threads_.push_back(std::move(*thread));
      return;
    }
    // The job waits for a pool thread that is already running; with none, it would wait
    // for ever.
    check(!threads_.empty(), panic_text::spawn_failed);
  }
  lock.unlock();
  wake_.notify_one();
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void BlockingPool::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // A job reports its own failures; a panic has been reported by the hook and must
    // not take the pool thread down with it.
    (void)catch_panic([&] { job(); });
    job = nullptr;
    lock.lock();
  }
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options)
    : work_(asio::make_work_guard(io_)), pool_(options.max_blocking_threads, "tarvo-blocking") {
  const std::size_t n = options.workers == 0 ? 1 : options.workers;
  workers_.reserve(n);
  // A refused worker panics; the workers already running are stopped and joined first, so
  // the panic unwinds instead of ending the process on a joinable thread.
  struct StopOnUnwind {
    Runtime& rt;
    bool armed = true;
    ~StopOnUnwind() {
      if (!armed) return;
      rt.work_.reset();
      rt.io_.stop();
      for (auto& t : rt.workers_) t.join();
    }
  } stop_on_unwind{*this};
  for (std::size_t i = 0; i < n; ++i) {
    workers_.push_back(spawn_required_thread([this, i] {
      tl_runtime = this;
      tl_runtime_thread = true;
      install_thread_signal_stack();
      set_thread_name(fmt::format("tarvo-worker-{}", i));
      while (true) {
        auto r = catch_panic([&] { io_.run(); });
        if (r) break;  // stopped
      }
    }));
  }
  stop_on_unwind.armed = false;
}

Runtime::~Runtime() {
  work_.reset();
  io_.stop();
  for (auto& t : workers_) t.join();
}

Runtime::EnterGuard::~EnterGuard() { tl_runtime = previous_; }

Runtime::EnterGuard Runtime::enter() {
  Runtime* previous = tl_runtime;
  tl_runtime = this;
  return EnterGuard(previous);
}

Runtime* Runtime::current() noexcept { return tl_runtime; }

bool Runtime::on_runtime_thread() noexcept { return tl_runtime_thread; }

std::vector<std::thread::id> Runtime::worker_ids() const {
  std::vector<std::thread::id> ids;
  for (const auto& t : workers_) ids.push_back(t.get_id());
  return ids;
}

void Runtime::spawn(asio::awaitable<void> job) {
  asio::co_spawn(io_, std::move(job), [](std::exception_ptr ex) {
    if (ex) (void)caught_panic_from(ex);
  });
}

Runtime& current_runtime(std::string_view what) {
  Runtime* rt = Runtime::current();
  if (!rt) panic(fmt::format("{} called outside the runtime context", what));
  return *rt;
}

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace support
