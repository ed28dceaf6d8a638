/*
 * Drives InputPoller over scripted keys and pads, comparing the events that each pass leaves in
 * the queue and the number of milliseconds it returns. The poller remembers the last state it saw,
 * so a scenario's steps depend on their order. Further tests cover the queue's limit, the packing
 * of a pad state into a 16-bit word, the focus check on the keyboard, and the process-wide queue.
 * That queue and the polled window id outlive a test, so the tests using them clear them.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/input.h"
#include "platform/testing/fakes.h"

namespace {

using engine::PadState;
using engine::PolledInputEvent;
using window::KeyCode;
namespace xi = platform::xinput;

// Bits are indexed by KeyCode value. The poller gets whatever `down` holds at the moment of the
// pass, so the test sets it first.
class FakeKeys : public engine::KeySource {
 public:
  std::bitset<128> keys_down() override { return down; }
  std::bitset<128> down;
};

using FakePads = platform::testing::FakePads;

// A key uses its code both as the event's id and as its key.
PolledInputEvent key_event(KeyCode k, bool pressed, double t) {
  const auto code = static_cast<std::uint8_t>(k);
  return {code, t, code, pressed};
}
// Pad buttons all share kPadButtonKey as their key, so only the id tells which pad and which
// button changed.
PolledInputEvent pad_event(std::uint32_t pad, std::uint32_t button, bool pressed, double t) {
  return {engine::pad_button_id(pad, button), t, engine::kPadButtonKey, pressed};
}

// One pass: the two switches, the full state of the sources and the outcome. `down` and `pads` are
// what is held at that moment, not changes since the step before.
struct Step {
  bool keyboard = false;
  bool gamepad = false;
  std::vector<KeyCode> down;
  // An empty slot is a pad that is not plugged in.
  std::array<std::optional<PadState>, 4> pads;
  std::vector<PolledInputEvent> expected;  // times: the pass number (1, 2, ...)
  // Rows with either switch on expect 1; rows with both off set 5.
  int sleep_ms = 1;
};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
};

PadState buttons(std::uint16_t b) { return {b, 0, 0}; }
PadState triggers(std::uint8_t l, std::uint8_t r) { return {0, l, r}; }

// The other three slots stay empty. `i` must be below 4, as the index is not checked.
std::array<std::optional<PadState>, 4> pad_at(std::uint32_t i, PadState s) {
  std::array<std::optional<PadState>, 4> pads;
  pads[i] = s;
  return pads;
}

TEST(PollTest, PassesOverFakeSourcesQueueTheChanges) {
  // An event's time is the pass that noticed the change, not when it happened. In the row with Z,
  // pass 1 queues the press, passes 2 and 3 run with the keyboard off and queue nothing, and pass
  // 4 compares with what pass 1 saw and queues the release with time 4. A trigger counts as
  // pressed from 31 up, so 30 to 31 is a press and 31 to 30 a release.
  const std::vector<Scenario> scenarios = {
      {"pressing and releasing A, nothing while it is held",
       {{true, false, {}, {}, {}},
        {true, false, {KeyCode::A}, {}, {key_event(KeyCode::A, true, 2)}},
        {true, false, {KeyCode::A}, {}, {}},
        {true, false, {}, {}, {key_event(KeyCode::A, false, 4)}},
        {true, false, {}, {}, {}}}},
      {"keys already down at the first pass are pressed, in table order",
       {{true,
         false,
         {KeyCode::Right, KeyCode::Space, KeyCode::Up},
         {},
         {key_event(KeyCode::Space, true, 1), key_event(KeyCode::Up, true, 1),
          key_event(KeyCode::Right, true, 1)}}}},
      {"keys outside the polled table never report",
       {{true, false, {KeyCode::Insert, KeyCode::LeftSuper, KeyCode::F13}, {}, {}}}},
      {"a release while keyboard polling was off reports on the first pass back on",
       {{true, false, {KeyCode::Z}, {}, {key_event(KeyCode::Z, true, 1)}},
        {false, false, {KeyCode::Z}, {}, {}, 5},
        {false, false, {}, {}, {}, 5},
        {true, false, {}, {}, {key_event(KeyCode::Z, false, 4)}}}},
      {"both switches off: idle passes queue nothing",
       {{false, false, {KeyCode::A}, pad_at(0, buttons(xi::kA)), {}, 5},
        {false, false, {KeyCode::B}, pad_at(1, buttons(xi::kB)), {}, 5}}},
      {"left trigger 30 to 31 presses button 14, back to 30 releases it",
       {{false, true, {}, pad_at(0, triggers(30, 0)), {}},
        {false, true, {}, pad_at(0, triggers(31, 0)), {pad_event(0, 14, true, 2)}},
        {false, true, {}, pad_at(0, triggers(30, 0)), {pad_event(0, 14, false, 3)}}}},
      {"right trigger 30 to 31 presses button 15",
       {{false, true, {}, pad_at(3, triggers(0, 30)), {}},
        {false, true, {}, pad_at(3, triggers(0, 31)), {pad_event(3, 15, true, 2)}}}},
      {"Y on pad 2 is button 13 of pad 2",
       {{false, true, {}, pad_at(2, buttons(0)), {}},
        {false, true, {}, pad_at(2, buttons(xi::kY)), {pad_event(2, 13, true, 2)}}}},
      {"unplugging a pad with A held releases button 10",
       {{false, true, {}, pad_at(1, buttons(xi::kA)), {pad_event(1, 10, true, 1)}},
        {false, true, {}, {}, {pad_event(1, 10, false, 2)}},
        {false, true, {}, {}, {}}}},
      {"one pass: keys first, then pads 0 to 3, buttons in ascending order, one time",
       {{true,
         true,
         {KeyCode::Enter},
         {PadState{xi::kStart | xi::kDpadUp}, std::nullopt, std::nullopt, buttons(xi::kX)},
         {key_event(KeyCode::Enter, true, 1), pad_event(0, 0, true, 1), pad_event(0, 4, true, 1),
          pad_event(3, 12, true, 1)}}}},
      {"pad states survive a period with pad polling off",
       {{false, true, {}, pad_at(0, buttons(xi::kB)), {pad_event(0, 11, true, 1)}},
        {false, false, {}, pad_at(0, buttons(0)), {}, 5},
        {false, true, {}, pad_at(0, buttons(0)), {pad_event(0, 11, false, 3)}}}},
  };

  for (const auto& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    engine::PolledInputQueue queue;
    FakeKeys keys;
    FakePads pads;
    double now = 0;
    // The clock reads `now` by reference, so setting `now` before a pass sets the time of its
    // events. The queue and sources are declared earlier and so outlive the poller that uses them.
    engine::InputPoller poller(queue, &keys, &pads, [&] { return now; });
    for (std::size_t i = 0; i < sc.steps.size(); ++i) {
      SCOPED_TRACE("pass " + std::to_string(i + 1));
      const Step& step = sc.steps[i];
      // Without the reset a key from an earlier step would stay down and its release would never
      // be seen.
      keys.down.reset();
      for (KeyCode k : step.down) keys.down.set(static_cast<std::size_t>(k));
      pads.pads = step.pads;
      now = static_cast<double>(i + 1);
      EXPECT_EQ(poller.pass(step.keyboard, step.gamepad), step.sleep_ms);
      // take() also empties the queue, so each step is compared with its own events alone.
      EXPECT_EQ(queue.take(), step.expected);
    }
  }
}

TEST(PollTest, WithoutPadSupportPadsAreNeverPolled) {
  engine::PolledInputQueue queue;
  FakeKeys keys;
  engine::InputPoller poller(queue, &keys, nullptr, [] { return 1.0; });
  // The gamepad switch is on, yet a null pad source adds no event; the pass still returns 1.
  EXPECT_EQ(poller.pass(false, true), 1);
  EXPECT_TRUE(queue.take().empty());
}

TEST(PollTest, AnOverfullQueueIsEmptiedBeforeTheNextEvent) {
  struct Case {
    std::string name;
    std::size_t prefill;
    bool key_event;  // else a change of all 16 buttons of pad 0
    std::size_t expected_size;
  };
  // The limit is tested once per pad change, not per button. From 4095 all 16 buttons are added,
  // giving 4111; a test before each button would empty the queue at the second one and leave 15.
  const std::vector<Case> cases = {
      {"4096 waiting, a key event empties first", 4096, true, 1},
      {"4096 waiting, a pad change empties once, then queues its 16", 4096, false, 16},
      {"exactly 4095 waiting is kept; a key event makes 4096", 4095, true, 4096},
      {"exactly 4095 waiting is kept; a pad change makes 4111", 4095, false, 4111},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PolledInputQueue queue;
    {
      // The inner block ends this batch before the queue is used again. The filler has time 0.0,
      // which sets it apart from the new events at 1.0.
      engine::PolledInputQueue::KeyBatch batch(queue);
      for (std::size_t i = 0; i < c.prefill; ++i) batch.push(0, 0.0, i % 2 == 0);
    }
    ASSERT_EQ(queue.size(), c.prefill);
    if (c.key_event) {
      engine::PolledInputQueue::KeyBatch batch(queue);
      batch.push(18, 1.0, true);
    } else {
      // The arguments after the pad are the old and new button words; from 0 to 0xFFFF every bit
      // changes, so 16 presses are queued.
      queue.push_gamepad_changes(0, 0, 0xFFFF, 1.0);
    }
    EXPECT_EQ(queue.size(), c.expected_size);
    const auto events = queue.take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().time, 1.0);  // the new event survived
  }
}

TEST(PollTest, ButtonWordFollowsThePlayLayout) {
  struct Case {
    PadState state;
    std::uint16_t word;
  };
  // XInput keeps A, B, X and Y in bits 12 to 15. They move down to 10 to 13, which frees 14 and 15
  // for the left and right triggers. The last row therefore fills the whole word although two
  // input bits are dropped.
  const std::vector<Case> cases = {
      {buttons(0x03FF), 0x03FF},  // D-pad .. shoulders keep their bits
      {buttons(0x0C00), 0x0000},  // XInput bits 10 and 11 are dropped
      {buttons(xi::kA), 1u << 10},  {buttons(xi::kB), 1u << 11},
      {buttons(xi::kX), 1u << 12},  {buttons(xi::kY), 1u << 13},
      {triggers(30, 30), 0},        {triggers(31, 0), 1u << 14},
      {triggers(0, 255), 1u << 15}, {PadState{0xFFFF, 255, 255}, 0xFFFF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::pad_button_word(c.state), c.word) << std::hex << c.state.buttons;
}

TEST(PollTest, PlatformKeyCodesReachPlayAsKeysOnlyWhileTheGameWindowHasTheFocus) {
  auto fake = std::make_unique<platform::testing::FakeKeyboard>();
  // Ownership moves into the key source below; this reference lets the test go on changing the
  // fake, and is valid only while `keys` lives.
  platform::testing::FakeKeyboard& keyboard = *fake;
  auto keys = engine::make_key_source(std::move(fake));
  // X keycodes are the evdev codes + 8: 38 is the physical A, 9 Escape, 255 maps to nothing.
  keyboard.down.set(38).set(9).set(255);
  keyboard.focus = 0x400001;

  engine::set_polled_input_window(0x400001);
  std::bitset<128> expected;
  expected.set(static_cast<std::size_t>(KeyCode::A)).set(static_cast<std::size_t>(KeyCode::Escape));
  EXPECT_EQ(keys->keys_down(), expected);
  EXPECT_EQ(static_cast<int>(KeyCode::A), 18);

  // The same keys are still down, but the focus is now on another window than the polled one, so
  // none may be reported.
  engine::set_polled_input_window(0x500002);
  EXPECT_TRUE(keys->keys_down().none());
  // One entry per keys_down() call: the window id is read afresh each time, not kept from when the
  // source was made.
  EXPECT_EQ(keyboard.asked, (std::vector<std::uint64_t>{0x400001, 0x500002}));
  // The id is process-wide, so it is put back to 0 for tests that run later.
  engine::set_polled_input_window(0);
}

TEST(PollTest, ProcessQueueDrainsOnce) {
  // Drops events that earlier code may have left in the process-wide queue.
  engine::take_input_events();
  // Old word 101, new word 011: bit 0 is set in both and gives nothing, bit 1 is newly set and
  // gives a press, bit 2 is gone and gives a release.
  engine::push_gamepad_changes(1, 0b101, 0b011, 2.5);
  EXPECT_EQ(engine::take_input_events(),
            (std::vector<PolledInputEvent>{pad_event(1, 1, true, 2.5), pad_event(1, 2, false, 2.5)}));
  EXPECT_TRUE(engine::take_input_events().empty());
}

}  // namespace
