/*
 * Forwards coroutine control to the storage in the global context and provides a frame-based wait.
 */
#include "framework/exec.h"

#include "framework/context.h"

namespace framework {

experimental::CoroutineStorage& detail::coroutine_storage() { return get_context().coroutines; }

void stop_coroutine(experimental::Coroutine c) { detail::coroutine_storage().stop(c); }
void stop_all_coroutines() { detail::coroutine_storage().stop_all(); }
std::size_t active_coroutines_count() { return detail::coroutine_storage().active_count(); }

support::FrameTask<void> wait_seconds(float seconds) {
  float remaining = seconds;
  for (;;) {
    auto& storage = detail::coroutine_storage();
    // Time is subtracted on the first poll too, so a zero wait finishes without suspending.
    // Waiting 0.05 with 0.02 frames leaves 0.03, then 0.01, and ends on the third poll.
    remaining -= storage.time_override ? static_cast<float>(*storage.time_override) : get_frame_time();
    if (remaining <= 0) co_return;
    co_await support::next_frame();
  }
}

}  // namespace framework
