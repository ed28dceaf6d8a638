#pragma once
// Coroutines stepped once per frame beside the application's main routine, and waiting on
// frame time from them.

#include <memory>
#include <utility>

#include "framework/experimental/coroutines.h"
#include "support/frame_task.h"

namespace framework {

namespace detail {
template <class T>
struct FrameTaskRoutine final : experimental::Routine {
  support::FrameTask<T> task;
  explicit FrameTaskRoutine(support::FrameTask<T> t) : task(std::move(t)) {}
  bool poll() override { return task.poll(); }
};
experimental::CoroutineStorage& coroutine_storage();
}  // namespace detail

// Starts a coroutine stepped once per frame next to the main routine.
template <class T>
experimental::Coroutine start_coroutine(support::FrameTask<T> task, bool keep_result = false) {
  return detail::coroutine_storage().start(std::make_unique<detail::FrameTaskRoutine<T>>(std::move(task)),
                                           keep_result);
}

void stop_coroutine(experimental::Coroutine c);
void stop_all_coroutines();
std::size_t active_coroutines_count();

// Waits until the frame times (or the storage's time override) add up to `seconds`.
support::FrameTask<void> wait_seconds(float seconds);

}  // namespace framework
