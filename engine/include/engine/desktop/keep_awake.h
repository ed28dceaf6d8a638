#pragma once
// Keep-awake: stops the display from blanking or the system from sleeping during play.

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/screen_saver.h"

namespace engine {

using platform::ScreenSaverControl;

// On asks for a continuous "system and display required" state, off withdraws it. Called
// every frame; the system is told only of changes.
void keep_awake(bool on);

// The execution-state word last requested: ES_CONTINUOUS | ES_SYSTEM_REQUIRED |
// ES_DISPLAY_REQUIRED (0x80000003) while on, ES_CONTINUOUS (0x80000000) once off, 0 before
// the first call.
inline constexpr std::uint32_t kAwakeState = 0x80000003;
inline constexpr std::uint32_t kReleasedState = 0x80000000;

// The switch over one control; the X one suspends the screen saver by XScreenSaverSuspend,
// whose requests the server counts, hence the change detection.
class KeepAwake {
 public:
  explicit KeepAwake(std::unique_ptr<ScreenSaverControl> control) : control_(std::move(control)) {}
  void set(bool on);
  std::uint32_t state() const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<ScreenSaverControl> control_;
  std::uint32_t state_ = 0;
};

// The process-wide switch behind keep_awake.
KeepAwake& global_keep_awake();

}  // namespace engine
