#include "engine/desktop/keep_awake.h"

namespace engine {

void KeepAwake::set(bool on) {
  std::lock_guard lock(mutex_);
  const std::uint32_t next = on ? kAwakeState : kReleasedState;
  // Off before any on changes nothing at the server but is still recorded.
  const bool was_on = state_ == kAwakeState;
  state_ = next;
  if (on != was_on && control_) control_->suspend(on);
}

std::uint32_t KeepAwake::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

KeepAwake& global_keep_awake() {
  static KeepAwake* instance = new KeepAwake(platform::make_x11_screen_saver_control());
  return *instance;
}

void keep_awake(bool on) { global_keep_awake().set(on); }

}  // namespace engine
