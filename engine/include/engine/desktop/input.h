#pragma once
// Polled input: a background thread reads the physical keyboard and up to four gamepads
// every millisecond and queues one timestamped event per key or button that changed. Play
// drains the queue each frame, so a key change is stamped at the first poll after it,
// whatever the frame rate.

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gamepad.h"
#include "platform/keyboard.h"
#include "window/events.h"

namespace engine {

// Mouse buttons as touches carry these ids and no timestamp.
inline constexpr std::uint64_t kRightButtonTouch = std::numeric_limits<std::uint64_t>::max() - 2;
inline constexpr std::uint64_t kLeftButtonTouch = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::uint64_t kMiddleButtonTouch = std::numeric_limits<std::uint64_t>::max() - 1;
inline constexpr std::uint64_t kOtherButtonTouch = std::numeric_limits<std::uint64_t>::max() - 3;

// The gamepad stand-in, under the names play uses.
using platform::make_evdev_pad_source;
using platform::PadSource;
using platform::PadState;

struct PolledInputEvent {
  // A key: its KeyCode value. A pad button: bit 63, the pad in bits 32–62, the button
  // number (0–15, see pad_button_word) in bits 0–31.
  std::uint64_t id = 0;
  double time = 0;       // performance-counter seconds of the poll that saw the change
  std::uint8_t key = 0;  // the KeyCode; kPadButtonKey for pad buttons
  bool pressed = false;
  bool operator==(const PolledInputEvent&) const = default;
};

// One past the last KeyCode: "no key".
inline constexpr std::uint8_t kPadButtonKey = 121;

inline constexpr std::uint64_t pad_button_id(std::uint32_t pad, std::uint32_t button) {
  return (std::uint64_t{1} << 63) | (std::uint64_t{pad} << 32) | button;
}

// Stores both switches; the first call with either on starts the polling thread, which then
// runs (idle while both are off) until the process ends.
void set_input_polling(bool keyboard, bool gamepad);
// Every queued event, oldest first; the queue is left empty.
std::vector<PolledInputEvent> take_input_events();
// Queues one event per button bit that differs between the two words, lowest bit first.
void push_gamepad_changes(std::uint32_t pad, std::uint16_t old_word, std::uint16_t new_word, double time);

// The game window whose input focus gates the polled keyboard (its X window id; 0 = none).
// Keys are reported only while this window holds the input focus, so what the player types
// into another program never reaches play.
void set_polled_input_window(std::uint64_t window_id);
std::uint64_t polled_input_window();

// ---------------------------------------------------------------------------------------
// The parts of the polling thread, exposed so the loop can run over fake sources.

// The first-in-first-out queue of polled events. Before each key event, and once before the
// events of one pad, a queue holding more than kOverfull events is emptied: memory stays
// bounded when nobody drains it (the judge discards what is pending when it starts).
class PolledInputQueue {
 public:
  static constexpr std::size_t kOverfull = 4095;

  std::vector<PolledInputEvent> take();
  void push_gamepad_changes(std::uint32_t pad, std::uint16_t old_word, std::uint16_t new_word, double time);
  std::size_t size() const;

  // One keyboard scan holds the lock throughout.
  class KeyBatch {
   public:
    explicit KeyBatch(PolledInputQueue& q) : q_(q), lock_(q.mutex_) {}
    void push(std::uint8_t key, double time, bool pressed);

   private:
    PolledInputQueue& q_;
    std::lock_guard<std::mutex> lock_;
  };

 private:
  void drop_if_overfull();
  mutable std::mutex mutex_;
  std::deque<PolledInputEvent> events_;
};

// The keys the thread polls, in polling order.
inline constexpr std::size_t kPolledKeyCount = 84;
const std::array<window::KeyCode, kPolledKeyCount>& polled_keys();

// The physical keyboard: which keys are down now.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Indexed by KeyCode value. A source without a keyboard (or whose window lacks the
  // focus) reports every key up.
  virtual std::bitset<128> keys_down() = 0;
};

// The 16-bit button word of play: bits 0–9 as XInput's, A/B/X/Y moved to 10–13, the
// triggers (pressed from 31) in 14 and 15.
std::uint16_t pad_button_word(const PadState& state);

// The loop body of the polling thread, with its own key and pad states.
class InputPoller {
 public:
  // `pads` may be null: gamepads are then never polled.
  InputPoller(PolledInputQueue& queue, KeySource* keys, PadSource* pads, std::function<double()> clock);

  // One pass with the given switches; returns the sleep that should follow (ms).
  int pass(bool keyboard, bool gamepad);

 private:
  PolledInputQueue& queue_;
  KeySource* keys_;
  PadSource* pads_;
  std::function<double()> clock_;
  std::map<std::uint8_t, bool> key_states_;  // enters when first seen down
  std::array<std::uint16_t, 4> pad_words_{};
};

// The key source over a platform keyboard: native key codes become KeyCodes by the window
// layer's key map, read only while the polled input window holds the focus.
std::unique_ptr<KeySource> make_key_source(std::unique_ptr<platform::Keyboard> keyboard);

}  // namespace engine
