/*
 * Polls the keyboard and gamepads on a thread of its own and turns changes of state into timed
 * events. InputPoller compares each reading with the one before and appends the differences to a
 * shared queue, which the game empties with take_input_events. set_input_polling starts the thread
 * on first use and afterwards only flips the atomic flags that the thread reads before each pass.
 * The focus window id reaches the key source through another atomic.
 */
#include "engine/desktop/input.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "support/panic.h"
#include "support/thread.h"
#include "window/clock.h"
#include "window/keys.h"

namespace engine {

namespace detail {
std::uint64_t current_game_window();
}

using window::KeyCode;

namespace {

constexpr std::array<KeyCode, kPolledKeyCount> kPolledKeys = [] {
  std::array<KeyCode, kPolledKeyCount> keys{};
  std::size_t n = 0;
  auto add = [&](KeyCode k) { keys[n++] = k; };
  auto add_range = [&](KeyCode first, int count) {
    for (int i = 0; i < count; ++i) add(static_cast<KeyCode>(static_cast<int>(first) + i));
  };
  add(KeyCode::Space);
  add(KeyCode::Apostrophe);
  add(KeyCode::Comma);
  add(KeyCode::Minus);
  add(KeyCode::Period);
  add(KeyCode::Slash);
  add_range(KeyCode::Key0, 10);
  add(KeyCode::Semicolon);
  add(KeyCode::Equal);
  add_range(KeyCode::A, 26);
  add(KeyCode::LeftBracket);
  add(KeyCode::Backslash);
  add(KeyCode::RightBracket);
  add(KeyCode::GraveAccent);
  add(KeyCode::Escape);
  add(KeyCode::Enter);
  add(KeyCode::Tab);
  add(KeyCode::Backspace);
  add(KeyCode::Up);
  add(KeyCode::Down);
  add(KeyCode::Left);
  add(KeyCode::Right);
  add_range(KeyCode::Kp0, 10);
  add_range(KeyCode::F1, 12);
  add(KeyCode::LeftShift);
  add(KeyCode::RightShift);
  add(KeyCode::LeftControl);
  add(KeyCode::RightControl);
  add(KeyCode::LeftAlt);
  add(KeyCode::RightAlt);
  return keys;
}();
// The adds above fill 84 slots. One add too many fails in constant evaluation, and one too few
// leaves the last slot zeroed, which this catches.
static_assert(kPolledKeys.back() == KeyCode::RightAlt);

std::atomic<bool> g_keyboard{false};
std::atomic<bool> g_gamepad{false};
std::atomic<std::uint64_t> g_focus_window{0};

PolledInputQueue& global_queue() {
  static PolledInputQueue* queue = new PolledInputQueue;  // outlives the polling thread
  return *queue;
}

// Never returns and is detached, so the sources and the poller live on its stack for the rest of
// the process.
[[noreturn]] void input_poll_thread() {
  auto keys = make_key_source(platform::make_x11_keyboard());
  auto pads = platform::make_evdev_pad_source();
  InputPoller poller(global_queue(), keys.get(), pads.get(), window::performance_counter_seconds);
  for (;;) {
    const int ms =
        poller.pass(g_keyboard.load(std::memory_order_relaxed), g_gamepad.load(std::memory_order_relaxed));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

class PlatformKeySource final : public KeySource {
 public:
  explicit PlatformKeySource(std::unique_ptr<platform::Keyboard> keyboard) : keyboard_(std::move(keyboard)) {}

  // Translates the native key codes into a set indexed by KeyCode. Codes without a mapping are
  // dropped, and bitset::set throws for a value of 128 or more, so mapped keys must stay below
  // that.
  std::bitset<128> keys_down() override {
    std::bitset<128> down;
    const std::bitset<256> native = keyboard_->keys_down(polled_input_window());
    for (unsigned code = 0; code < native.size(); ++code) {
      if (!native[code]) continue;
      const auto key = window::keycode_from_x11(code);
      if (key != KeyCode::Unknown) down.set(static_cast<std::size_t>(key));
    }
    return down;
  }

 private:
  std::unique_ptr<platform::Keyboard> keyboard_;
};

}  // namespace

std::unique_ptr<KeySource> make_key_source(std::unique_ptr<platform::Keyboard> keyboard) {
  return std::make_unique<PlatformKeySource>(std::move(keyboard));
}

const std::array<KeyCode, kPolledKeyCount>& polled_keys() { return kPolledKeys; }

// Packs a pad into 16 bits: buttons 0 to 9 stay, 12 to 15 move down to 10 to 13, and the triggers
// become bits 14 and 15 once above 30. Buttons 0x1001 with a left trigger of 31 give 0x4401.
std::uint16_t pad_button_word(const PadState& state) {
  std::uint16_t word = state.buttons & 0x03FF;
  word |= static_cast<std::uint16_t>((state.buttons >> 2) & 0x3C00);
  if (state.left_trigger > 30) word |= 1u << 14;
  if (state.right_trigger > 30) word |= 1u << 15;
  return word;
}

// Takes no lock, so the caller must hold the queue's mutex. A queue nobody empties is cleared
// whole, before the new event goes in, so the newest event survives.
void PolledInputQueue::drop_if_overfull() {
  if (events_.size() > kOverfull) events_.clear();
}

std::vector<PolledInputEvent> PolledInputQueue::take() {
  std::lock_guard lock(mutex_);
  std::vector<PolledInputEvent> out(events_.begin(), events_.end());
  events_.clear();
  return out;
}

std::size_t PolledInputQueue::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

void PolledInputQueue::push_gamepad_changes(std::uint32_t pad, std::uint16_t old_word, std::uint16_t new_word,
                                            double time) {
  std::lock_guard lock(mutex_);
  drop_if_overfull();
  // XOR leaves the bits that differ: from 0x0001 to 0x0002 gives 0x0003, so bit 0 is reported
  // released and bit 1 pressed.
  const std::uint16_t changed = old_word ^ new_word;
  for (std::uint32_t bit = 0; bit < 16; ++bit) {
    if (!(changed & (1u << bit))) continue;
    events_.push_back({pad_button_id(pad, bit), time, kPadButtonKey, (new_word & (1u << bit)) != 0});
  }
}

void PolledInputQueue::KeyBatch::push(std::uint8_t key, double time, bool pressed) {
  q_.drop_if_overfull();
  q_.events_.push_back({key, time, key, pressed});
}

InputPoller::InputPoller(PolledInputQueue& queue, KeySource* keys, PadSource* pads,
                         std::function<double()> clock)
    : queue_(queue), keys_(keys), pads_(pads), clock_(std::move(clock)) {}

// Runs one round and returns the milliseconds to wait before the next: 1 while a device kind is
// polled, 5 when both are off. The clock is read at most once, so events of one pass share a time.
int InputPoller::pass(bool keyboard, bool gamepad) {
  std::optional<double> time;
  if (keyboard) {
    time = clock_();
    // Without a key source everything reads as up, which releases whatever was held.
    const auto down = keys_ ? keys_->keys_down() : std::bitset<128>{};
    PolledInputQueue::KeyBatch batch(queue_);
    for (KeyCode k : kPolledKeys) {
      const auto code = static_cast<std::uint8_t>(k);
      const bool is_down = down[code];
      auto it = key_states_.find(code);
      // A key never seen down has no entry, so its being up is no event; the first press creates
      // the entry. Entries outlast a pause in keyboard polling, so a key let go meanwhile is
      // reported released on the next keyboard pass.
      if (it == key_states_.end()) {
        if (!is_down) continue;
        key_states_.emplace(code, true);
      } else {
        if (it->second == is_down) continue;
        it->second = is_down;
      }
      batch.push(code, *time, is_down);
    }
  }
  if (gamepad) {
    if (!time) time = clock_();
    if (pads_) {
      for (std::uint32_t pad = 0; pad < 4; ++pad) {
        const auto state = pads_->read(pad);
        const std::uint16_t word = state ? pad_button_word(*state) : 0;
        // An absent pad reports its held buttons released; one that is present reports
        // only changes.
        if (!state || word != pad_words_[pad]) {
          queue_.push_gamepad_changes(pad, pad_words_[pad], word, *time);
          pad_words_[pad] = word;
        }
      }
    }
  }
  return keyboard || gamepad ? 1 : 5;
}

void set_input_polling(bool keyboard, bool gamepad) {
  // Called on the window thread: the game window is known here once the window is up.
  if (keyboard)
    if (const std::uint64_t id = detail::current_game_window()) set_polled_input_window(id);
  // The window id is stored before the flag. If no window was found, the earlier id stays in
  // place.
  g_keyboard.store(keyboard, std::memory_order_relaxed);
  g_gamepad.store(gamepad, std::memory_order_relaxed);
  if (!keyboard && !gamepad) return;
  // Switching both off leaves the thread idling at the 5 ms pace; it is not stopped or started
  // again.
  static std::once_flag started;
  std::call_once(started,
                 [] { support::spawn_required_named_thread("input-poller", input_poll_thread).detach(); });
}

std::vector<PolledInputEvent> take_input_events() { return global_queue().take(); }

void push_gamepad_changes(std::uint32_t pad, std::uint16_t old_word, std::uint16_t new_word, double time) {
  global_queue().push_gamepad_changes(pad, old_word, new_word, time);
}

void set_polled_input_window(std::uint64_t window_id) {
  g_focus_window.store(window_id, std::memory_order_relaxed);
}
std::uint64_t polled_input_window() { return g_focus_window.load(std::memory_order_relaxed); }

}  // namespace engine
