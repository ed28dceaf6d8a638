#pragma once
// Background jobs whose result the window thread collects once per frame.
//
//   Task<Result<Chart>> task(fetch_chart(id));   // starts at once on the runtime
//   ...each frame...
//   if (auto result = task.take()) { ... }
//
// The job never touches its owner; the owner never waits. Dropping the Task lets the job
// run to its end, and its result is dropped with the slot.

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <asio/awaitable.hpp>
#include <fmt/format.h>

#include "support/error.h"
#include "support/panic.h"
#include "support/runtime.h"

namespace support {

template <class F, class T>
concept JobFactory = std::is_invocable_r_v<asio::awaitable<T>, F>;

template <ResultType T>
class Task {
  struct Slot {
    std::mutex mutex;
    std::optional<T> value;
  };

 public:
  // Starts `job` detached on the current runtime. Must be called on a thread inside the
  // runtime's context (the window thread enters it at start-up).
  explicit Task(asio::awaitable<T> job) : Task([job = std::move(job)]() mutable { return std::move(job); }) {}
  // The callable is kept alive until its job ends, so a coroutine lambda may use its
  // captures.
  template <JobFactory<T> F>
  explicit Task(F&& make_job) : slot_(std::make_shared<Slot>()) {
    current_runtime("Task::new").spawn(run(slot_, std::decay_t<F>(std::forward<F>(make_job))));
  }

  Task(Task&&) noexcept = default;
  Task& operator=(Task&&) noexcept = default;

  // The result once the job has finished, exactly once; nothing before and after.
  std::optional<T> take() {
    std::lock_guard lock(slot_->mutex);
    std::optional<T> out = std::move(slot_->value);
    slot_->value.reset();
    return out;
  }

  // The slot, locked for as long as the view lives, to look at a result in place.
  class Peek {
   public:
    const std::optional<T>& operator*() const noexcept { return slot_.value; }
    const std::optional<T>* operator->() const noexcept { return &slot_.value; }

   private:
    friend class Task;
    explicit Peek(Slot& slot) : lock_(slot.mutex), slot_(slot) {}
    std::unique_lock<std::mutex> lock_;
    Slot& slot_;
  };
  Peek peek() const { return Peek(*slot_); }

 private:
  // A job that panics or throws must still end with a result, or its owner would wait
  // for ever; the panic hook has written the report by the time it is caught here.
  template <class F>
  static asio::awaitable<void> run(std::shared_ptr<Slot> slot, F make_job) {
    std::optional<T> result;
    std::exception_ptr failure;
    try {
      result.emplace(co_await make_job());
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      auto caught = caught_panic_from(failure);
      result.emplace(std::unexpected<Error>(
          std::in_place, fmt::format("background job failed: {}", caught.payload_or_unknown())));
    }
    std::lock_guard lock(slot->mutex);
    slot->value = std::move(result);
  }

  std::shared_ptr<Slot> slot_;
};

}  // namespace support
