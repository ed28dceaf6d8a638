/*
 * Checks the path from a Linux key code to what a handler is told: the KeyCode, the scan code, the
 * repeat flag, the modifiers and whether a character is worth an event. The conversions are plain
 * functions and are compared with a table written here or with single values. KeyTracker is the
 * only part with state, so its test is one sequence in which every step depends on the presses and
 * releases before it.
 */
#include <linux/input-event-codes.h>

#include <map>

#include <gtest/gtest.h>

#include "window/keys.h"

namespace window {
namespace {

// Every key by its Linux key code, written from the kernel's names so the table in the
// code is checked against an independent list.
const std::map<std::uint32_t, KeyCode>& expected_evdev_map() {
  // Built once on the first call and then shared by reference. A map silently drops a second entry
  // with the same key code, which is why the test below also checks the number of entries.
  static const std::map<std::uint32_t, KeyCode> map = {
      {KEY_SPACE, KeyCode::Space},
      {KEY_APOSTROPHE, KeyCode::Apostrophe},
      {KEY_COMMA, KeyCode::Comma},
      {KEY_MINUS, KeyCode::Minus},
      {KEY_DOT, KeyCode::Period},
      {KEY_SLASH, KeyCode::Slash},
      {KEY_0, KeyCode::Key0},
      {KEY_1, KeyCode::Key1},
      {KEY_2, KeyCode::Key2},
      {KEY_3, KeyCode::Key3},
      {KEY_4, KeyCode::Key4},
      {KEY_5, KeyCode::Key5},
      {KEY_6, KeyCode::Key6},
      {KEY_7, KeyCode::Key7},
      {KEY_8, KeyCode::Key8},
      {KEY_9, KeyCode::Key9},
      {KEY_SEMICOLON, KeyCode::Semicolon},
      {KEY_EQUAL, KeyCode::Equal},
      {KEY_A, KeyCode::A},
      {KEY_B, KeyCode::B},
      {KEY_C, KeyCode::C},
      {KEY_D, KeyCode::D},
      {KEY_E, KeyCode::E},
      {KEY_F, KeyCode::F},
      {KEY_G, KeyCode::G},
      {KEY_H, KeyCode::H},
      {KEY_I, KeyCode::I},
      {KEY_J, KeyCode::J},
      {KEY_K, KeyCode::K},
      {KEY_L, KeyCode::L},
      {KEY_M, KeyCode::M},
      {KEY_N, KeyCode::N},
      {KEY_O, KeyCode::O},
      {KEY_P, KeyCode::P},
      {KEY_Q, KeyCode::Q},
      {KEY_R, KeyCode::R},
      {KEY_S, KeyCode::S},
      {KEY_T, KeyCode::T},
      {KEY_U, KeyCode::U},
      {KEY_V, KeyCode::V},
      {KEY_W, KeyCode::W},
      {KEY_X, KeyCode::X},
      {KEY_Y, KeyCode::Y},
      {KEY_Z, KeyCode::Z},
      {KEY_LEFTBRACE, KeyCode::LeftBracket},
      {KEY_BACKSLASH, KeyCode::Backslash},
      {KEY_RIGHTBRACE, KeyCode::RightBracket},
      {KEY_GRAVE, KeyCode::GraveAccent},
      {KEY_102ND, KeyCode::IntlBackslash},
      {KEY_ESC, KeyCode::Escape},
      {KEY_ENTER, KeyCode::Enter},
      {KEY_TAB, KeyCode::Tab},
      {KEY_BACKSPACE, KeyCode::Backspace},
      {KEY_INSERT, KeyCode::Insert},
      {KEY_DELETE, KeyCode::Delete},
      {KEY_RIGHT, KeyCode::Right},
      {KEY_LEFT, KeyCode::Left},
      {KEY_DOWN, KeyCode::Down},
      {KEY_UP, KeyCode::Up},
      {KEY_PAGEUP, KeyCode::PageUp},
      {KEY_PAGEDOWN, KeyCode::PageDown},
      {KEY_HOME, KeyCode::Home},
      {KEY_END, KeyCode::End},
      {KEY_CAPSLOCK, KeyCode::CapsLock},
      {KEY_SCROLLLOCK, KeyCode::ScrollLock},
      {KEY_NUMLOCK, KeyCode::NumLock},
      {KEY_SYSRQ, KeyCode::PrintScreen},
      {KEY_PAUSE, KeyCode::Pause},
      {KEY_F1, KeyCode::F1},
      {KEY_F2, KeyCode::F2},
      {KEY_F3, KeyCode::F3},
      {KEY_F4, KeyCode::F4},
      {KEY_F5, KeyCode::F5},
      {KEY_F6, KeyCode::F6},
      {KEY_F7, KeyCode::F7},
      {KEY_F8, KeyCode::F8},
      {KEY_F9, KeyCode::F9},
      {KEY_F10, KeyCode::F10},
      {KEY_F11, KeyCode::F11},
      {KEY_F12, KeyCode::F12},
      {KEY_F13, KeyCode::F13},
      {KEY_F14, KeyCode::F14},
      {KEY_F15, KeyCode::F15},
      {KEY_F16, KeyCode::F16},
      {KEY_F17, KeyCode::F17},
      {KEY_F18, KeyCode::F18},
      {KEY_F19, KeyCode::F19},
      {KEY_F20, KeyCode::F20},
      {KEY_F21, KeyCode::F21},
      {KEY_F22, KeyCode::F22},
      {KEY_F23, KeyCode::F23},
      {KEY_F24, KeyCode::F24},
      {KEY_KP0, KeyCode::Kp0},
      {KEY_KP1, KeyCode::Kp1},
      {KEY_KP2, KeyCode::Kp2},
      {KEY_KP3, KeyCode::Kp3},
      {KEY_KP4, KeyCode::Kp4},
      {KEY_KP5, KeyCode::Kp5},
      {KEY_KP6, KeyCode::Kp6},
      {KEY_KP7, KeyCode::Kp7},
      {KEY_KP8, KeyCode::Kp8},
      {KEY_KP9, KeyCode::Kp9},
      {KEY_KPDOT, KeyCode::KpDecimal},
      {KEY_KPSLASH, KeyCode::KpDivide},
      {KEY_KPASTERISK, KeyCode::KpMultiply},
      {KEY_KPMINUS, KeyCode::KpSubtract},
      {KEY_KPPLUS, KeyCode::KpAdd},
      {KEY_KPENTER, KeyCode::KpEnter},
      {KEY_LEFTSHIFT, KeyCode::LeftShift},
      {KEY_LEFTCTRL, KeyCode::LeftControl},
      {KEY_LEFTALT, KeyCode::LeftAlt},
      {KEY_LEFTMETA, KeyCode::LeftSuper},
      {KEY_RIGHTSHIFT, KeyCode::RightShift},
      {KEY_RIGHTCTRL, KeyCode::RightControl},
      {KEY_RIGHTALT, KeyCode::RightAlt},
      {KEY_RIGHTMETA, KeyCode::RightSuper},
      {KEY_COMPOSE, KeyCode::Menu},
  };
  return map;
}

TEST(Keys, EvdevCodesMapOntoEveryProducedKeyCode) {
  // The table is checked in both directions: its size shows that no producible key code was
  // forgotten, and the loop shows that the code under test agrees on every entry.
  const auto& expected = expected_evdev_map();
  // Every key code but the three that are never produced and Unknown.
  EXPECT_EQ(expected.size(), 120u - 3u);
  // Walks all codes from 0 to 511 and not just the listed ones, so a code that wrongly maps to
  // some key is caught too; whatever the table lacks has to be Unknown.
  for (std::uint32_t evdev = 0; evdev < 512; ++evdev) {
    auto it = expected.find(evdev);
    const KeyCode want = it == expected.end() ? KeyCode::Unknown : it->second;
    EXPECT_EQ(keycode_from_evdev(evdev), want) << "evdev " << evdev;
  }
  // KEY_SCALE has no entry in the table, so the 120 is the numeric value of KeyCode::Unknown.
  // Changing the order or number of the enumerators would break this line.
  EXPECT_EQ(static_cast<int>(keycode_from_evdev(KEY_SCALE)), 120);  // a key without a code
  // X11 keycodes are the kernel's codes plus 8: KEY_A is 30 and arrives as 38.
  EXPECT_EQ(keycode_from_x11(KEY_A + 8), KeyCode::A);
  // Codes below 8 have no kernel counterpart. An unsigned 3 - 8 would wrap to a huge number, and
  // the answer still has to be Unknown.
  EXPECT_EQ(keycode_from_x11(3), KeyCode::Unknown);
}

TEST(Keys, PauseAndNumLockKeepTheirScanCodesApart) {
  // The kernel's own code for NumLock is 69, which is 0x45, but as a scan code 0x45 belongs to
  // Pause and NumLock carries the extra 0x100. Passing kernel codes through unchanged would
  // therefore mix up the two keys.
  EXPECT_EQ(scancode_from_evdev(KEY_NUMLOCK), 0x145);
  EXPECT_EQ(scancode_from_evdev(KEY_PAUSE), 0x45);
  EXPECT_EQ(keycode_from_scancode(0x45), KeyCode::Pause);
  // Pause is reached from two scan codes, 0x45 and 0x146, though scancode_from_evdev gives 0x45
  // for it. The mapping back is thus not one to one.
  EXPECT_EQ(keycode_from_scancode(0x146), KeyCode::Pause);
  EXPECT_EQ(keycode_from_scancode(0x145), KeyCode::NumLock);
  // Keypad keys report by position whatever NumLock does; the separate block is extended.
  EXPECT_EQ(scancode_from_evdev(KEY_KP8), 0x48);
  // The arrow shares the low byte 0x48 with keypad 8 and differs by 0x100 alone.
  EXPECT_EQ(scancode_from_evdev(KEY_UP), 0x148);
  // Neither the last value of the nine-bit range nor the extended mark with an empty low byte
  // belongs to a key.
  EXPECT_EQ(keycode_from_scancode(0x1FF), KeyCode::Unknown);
  EXPECT_EQ(keycode_from_scancode(0x100), KeyCode::Unknown);
}

// A press updates the tracker before it reports, and so does a release: Shift's press already has
// shift set, and its release already has it cleared. A press counts as a repeat when the same key
// is still down.
TEST(Keys, TrackerGivesRepeatAndItsOwnModifiers) {
  KeyTracker t;
  auto shift = t.press(KEY_LEFTSHIFT);
  EXPECT_EQ(shift.key, KeyCode::LeftShift);
  EXPECT_TRUE(shift.mods.shift);  // Shift's own press already reports shift
  EXPECT_FALSE(shift.repeat);
  auto a1 = t.press(KEY_A);
  auto a2 = t.press(KEY_A);
  EXPECT_FALSE(a1.repeat);
  EXPECT_TRUE(a2.repeat);
  // KeyMods begins with shift, so only Shift is held during the second A.
  EXPECT_EQ(a2.mods, (KeyMods{true, false, false, false}));
  auto [up, mods] = t.release(KEY_LEFTSHIFT);
  EXPECT_EQ(up, KeyCode::LeftShift);
  EXPECT_FALSE(mods.shift);
  // Releasing the key makes the tracker forget it, so the next press is a fresh one.
  t.release(KEY_A);
  EXPECT_FALSE(t.press(KEY_A).repeat);
  // Two unmapped keys are still told apart.
  EXPECT_FALSE(t.press(KEY_SCALE).repeat);
  // Both keys map to KeyCode::Unknown. Were repeats tracked by KeyCode, this first press of
  // KEY_PROG1 would look like a repeat of KEY_SCALE.
  EXPECT_FALSE(t.press(KEY_PROG1).repeat);
  EXPECT_TRUE(t.press(KEY_SCALE).repeat);
  t.press(KEY_RIGHTCTRL);
  t.press(KEY_RIGHTALT);
  t.press(KEY_RIGHTMETA);
  // The right-hand keys set the same flags as the left-hand ones would. Shift is false because it
  // was released further up.
  EXPECT_EQ(t.mods(), (KeyMods{false, true, true, true}));
  // Clearing drops the modifiers too, although the three keys were never released.
  t.clear();
  EXPECT_EQ(t.mods(), KeyMods{});
}

TEST(Keys, CharacterFilter) {
  // Accepted values include carriage return, a character beyond 16 bits and the last code point,
  // 0x10FFFF.
  for (std::uint32_t c : {0x41u, 0x0Du, 0x1F600u, 0xFFFDu, 0x10FFFFu}) {
    EXPECT_TRUE(is_char_event_scalar(c)) << c;
  }
  // Rejected are NUL, DEL, both ends of the surrogate range and the first value past Unicode.
  for (std::uint32_t c : {0x0u, 0x7Fu, 0xD800u, 0xDFFFu, 0x110000u}) {
    EXPECT_FALSE(is_char_event_scalar(c)) << c;
  }
}

}  // namespace
}  // namespace window
