/*
 * Translates Linux evdev key codes into scan codes and scan codes into KeyCode values, and tracks
 * which keys are down. A list of pairs is expanded at compile time into an array indexed by scan
 * code, so a key lookup is a bounds check and one read. KeyTracker remembers held keys by evdev
 * code and works out auto-repeat and the modifier state from that one map. Codes without a mapping
 * come out as 0 or KeyCode::Unknown and are not treated as errors.
 */
#include "window/keys.h"

#include <array>

namespace window {

namespace {

struct ScanKey {
  std::uint16_t scancode;
  KeyCode key;
};

// Codes from 0x100 up are the extended keys, which share their low byte with another key: 0x1C is
// Enter and 0x11C is the keypad's Enter. Pause is listed under two codes, 0x45 and 0x146. A scan
// code listed twice would silently take its last entry.
constexpr ScanKey kScanKeys[] = {
    {0x39, KeyCode::Space},
    {0x28, KeyCode::Apostrophe},
    {0x33, KeyCode::Comma},
    {0x0C, KeyCode::Minus},
    {0x34, KeyCode::Period},
    {0x35, KeyCode::Slash},
    {0x0B, KeyCode::Key0},
    {0x02, KeyCode::Key1},
    {0x03, KeyCode::Key2},
    {0x04, KeyCode::Key3},
    {0x05, KeyCode::Key4},
    {0x06, KeyCode::Key5},
    {0x07, KeyCode::Key6},
    {0x08, KeyCode::Key7},
    {0x09, KeyCode::Key8},
    {0x0A, KeyCode::Key9},
    {0x27, KeyCode::Semicolon},
    {0x0D, KeyCode::Equal},
    {0x1E, KeyCode::A},
    {0x30, KeyCode::B},
    {0x2E, KeyCode::C},
    {0x20, KeyCode::D},
    {0x12, KeyCode::E},
    {0x21, KeyCode::F},
    {0x22, KeyCode::G},
    {0x23, KeyCode::H},
    {0x17, KeyCode::I},
    {0x24, KeyCode::J},
    {0x25, KeyCode::K},
    {0x26, KeyCode::L},
    {0x32, KeyCode::M},
    {0x31, KeyCode::N},
    {0x18, KeyCode::O},
    {0x19, KeyCode::P},
    {0x10, KeyCode::Q},
    {0x13, KeyCode::R},
    {0x1F, KeyCode::S},
    {0x14, KeyCode::T},
    {0x16, KeyCode::U},
    {0x2F, KeyCode::V},
    {0x11, KeyCode::W},
    {0x2D, KeyCode::X},
    {0x15, KeyCode::Y},
    {0x2C, KeyCode::Z},
    {0x1A, KeyCode::LeftBracket},
    {0x2B, KeyCode::Backslash},
    {0x1B, KeyCode::RightBracket},
    {0x29, KeyCode::GraveAccent},
    {0x56, KeyCode::IntlBackslash},
    {0x01, KeyCode::Escape},
    {0x1C, KeyCode::Enter},
    {0x0F, KeyCode::Tab},
    {0x0E, KeyCode::Backspace},
    {0x152, KeyCode::Insert},
    {0x153, KeyCode::Delete},
    {0x14D, KeyCode::Right},
    {0x14B, KeyCode::Left},
    {0x150, KeyCode::Down},
    {0x148, KeyCode::Up},
    {0x149, KeyCode::PageUp},
    {0x151, KeyCode::PageDown},
    {0x147, KeyCode::Home},
    {0x14F, KeyCode::End},
    {0x3A, KeyCode::CapsLock},
    {0x46, KeyCode::ScrollLock},
    {0x145, KeyCode::NumLock},
    {0x137, KeyCode::PrintScreen},
    {0x45, KeyCode::Pause},
    {0x146, KeyCode::Pause},
    {0x3B, KeyCode::F1},
    {0x3C, KeyCode::F2},
    {0x3D, KeyCode::F3},
    {0x3E, KeyCode::F4},
    {0x3F, KeyCode::F5},
    {0x40, KeyCode::F6},
    {0x41, KeyCode::F7},
    {0x42, KeyCode::F8},
    {0x43, KeyCode::F9},
    {0x44, KeyCode::F10},
    {0x57, KeyCode::F11},
    {0x58, KeyCode::F12},
    {0x64, KeyCode::F13},
    {0x65, KeyCode::F14},
    {0x66, KeyCode::F15},
    {0x67, KeyCode::F16},
    {0x68, KeyCode::F17},
    {0x69, KeyCode::F18},
    {0x6A, KeyCode::F19},
    {0x6B, KeyCode::F20},
    {0x6C, KeyCode::F21},
    {0x6D, KeyCode::F22},
    {0x6E, KeyCode::F23},
    {0x76, KeyCode::F24},
    {0x52, KeyCode::Kp0},
    {0x4F, KeyCode::Kp1},
    {0x50, KeyCode::Kp2},
    {0x51, KeyCode::Kp3},
    {0x4B, KeyCode::Kp4},
    {0x4C, KeyCode::Kp5},
    {0x4D, KeyCode::Kp6},
    {0x47, KeyCode::Kp7},
    {0x48, KeyCode::Kp8},
    {0x49, KeyCode::Kp9},
    {0x53, KeyCode::KpDecimal},
    {0x135, KeyCode::KpDivide},
    {0x37, KeyCode::KpMultiply},
    {0x4A, KeyCode::KpSubtract},
    {0x4E, KeyCode::KpAdd},
    {0x11C, KeyCode::KpEnter},
    {0x2A, KeyCode::LeftShift},
    {0x1D, KeyCode::LeftControl},
    {0x38, KeyCode::LeftAlt},
    {0x15B, KeyCode::LeftSuper},
    {0x36, KeyCode::RightShift},
    {0x11D, KeyCode::RightControl},
    {0x138, KeyCode::RightAlt},
    {0x15C, KeyCode::RightSuper},
    {0x15D, KeyCode::Menu},
};

// Starts with Unknown in each slot, so gaps in the list need no entry. The 0x200 slots cover plain
// and extended codes, the highest listed being 0x15D. Because the result is a constexpr, an entry
// outside the array would fail to compile.
constexpr std::array<KeyCode, 0x200> make_scan_table() {
  std::array<KeyCode, 0x200> table{};
  for (auto& k : table) k = KeyCode::Unknown;
  for (const auto& entry : kScanKeys) table[entry.scancode] = entry.key;
  return table;
}

constexpr auto kScanTable = make_scan_table();

// evdev codes above 88 that have a scan code (the extended keys and F13–F24).
struct EvdevScan {
  std::uint16_t evdev;
  std::uint16_t scancode;
};

// Searched from the top until a code matches. Each scan code here must also appear in kScanKeys to
// yield a key: 96 gives 0x11C, which is KpEnter there.
constexpr EvdevScan kEvdevExtended[] = {
    {96, 0x11C},                                                                    // KP Enter
    {97, 0x11D},                                                                    // Right Ctrl
    {98, 0x135},                                                                    // KP Divide
    {99, 0x137},                                                                    // Print Screen / SysRq
    {100, 0x138},                                                                   // Right Alt
    {102, 0x147},                                                                   // Home
    {103, 0x148},                                                                   // Up
    {104, 0x149},                                                                   // Page Up
    {105, 0x14B},                                                                   // Left
    {106, 0x14D},                                                                   // Right
    {107, 0x14F},                                                                   // End
    {108, 0x150},                                                                   // Down
    {109, 0x151},                                                                   // Page Down
    {110, 0x152},                                                                   // Insert
    {111, 0x153},                                                                   // Delete
    {119, 0x45},                                                                    // Pause
    {125, 0x15B},                                                                   // Left Meta
    {126, 0x15C},                                                                   // Right Meta
    {127, 0x15D},                                                                   // Compose (Menu)
    {183, 0x64},  {184, 0x65}, {185, 0x66}, {186, 0x67}, {187, 0x68}, {188, 0x69},  // F13–F18
    {189, 0x6A},  {190, 0x6B}, {191, 0x6C}, {192, 0x6D}, {193, 0x6E},               // F19–F23
    {194, 0x76},                                                                    // F24
};

}  // namespace

// Any 16-bit value is accepted: those past the end of the table give Unknown, as do the unlisted
// ones within it.
KeyCode keycode_from_scancode(std::uint16_t scancode) {
  return scancode < kScanTable.size() ? kScanTable[scancode] : KeyCode::Unknown;
}

// Returns 0 for a code with no scan code. That is no key's code, and slot 0 of the scan table
// holds Unknown.
std::uint16_t scancode_from_evdev(std::uint32_t evdev) {
  // This test must come before the range below, which would pass 69 through as 0x45, the code of
  // Pause.
  if (evdev == 69) return 0x145;  // NumLock is extended, Pause has its code
  // In this range the two numberings agree, so the code is passed on unchanged: 30 is 0x1E, the A
  // key.
  if (evdev >= 1 && evdev <= 88) return static_cast<std::uint16_t>(evdev);
  for (const auto& entry : kEvdevExtended) {
    if (entry.evdev == evdev) return entry.scancode;
  }
  return 0;
}

// Accepts Unicode scalar values other than NUL and DEL. Surrogates (0xD800 to 0xDFFF) and values
// above 0x10FFFF are no characters. Other control codes pass, so Enter's 0x0D and Escape's 0x1B
// are accepted.
bool is_char_event_scalar(std::uint32_t c) {
  return c != 0 && c != 0x7F && !(c >= 0xD800 && c <= 0xDFFF) && c < 0x110000;
}

// A press of a code that is already held counts as a repeat, so the lookup has to come before the
// insertion.
KeyTracker::Press KeyTracker::press(std::uint32_t evdev) {
  const KeyCode key = keycode_from_evdev(evdev);
  const bool repeat = held_.contains(evdev);
  // Stored before mods() runs, so that pressing Left Shift already reports shift as down.
  held_[evdev] = key;
  return {key, mods(), repeat};
}

// The key is removed first, so its own modifier no longer counts: releasing the only held Shift
// reports shift as up. Releasing a code that was not held removes nothing and still returns its
// key.
std::pair<KeyCode, KeyMods> KeyTracker::release(std::uint32_t evdev) {
  held_.erase(evdev);
  return {keycode_from_evdev(evdev), mods()};
}

// Recomputed from the held keys on each call, so there is no separate modifier state to keep in
// step. With both Shift keys down, releasing one leaves shift set, because the other still has its
// own entry.
KeyMods KeyTracker::mods() const {
  KeyMods m;
  for (const auto& [code, key] : held_) {
    m.shift |= key == KeyCode::LeftShift || key == KeyCode::RightShift;
    m.ctrl |= key == KeyCode::LeftControl || key == KeyCode::RightControl;
    m.alt |= key == KeyCode::LeftAlt || key == KeyCode::RightAlt;
    m.logo |= key == KeyCode::LeftSuper || key == KeyCode::RightSuper;
  }
  return m;
}

}  // namespace window
