#pragma once
// Gamepads, read by polling: up to four controllers, each reported in XInput's layout (a
// button word and two analog triggers), or as absent. The Linux source reads evdev nodes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace platform {

// A pad state in XInput's layout: the low ten bits of `buttons` are the D-pad (up, down,
// left, right), Start, Back, the stick presses and the shoulders; bits 12–15 are A, B, X, Y.
// Triggers 0–255.
struct PadState {
  std::uint16_t buttons = 0;
  std::uint8_t left_trigger = 0;
  std::uint8_t right_trigger = 0;
};

namespace xinput {
inline constexpr std::uint16_t kDpadUp = 0x0001, kDpadDown = 0x0002, kDpadLeft = 0x0004, kDpadRight = 0x0008,
                               kStart = 0x0010, kBack = 0x0020, kLeftThumb = 0x0040, kRightThumb = 0x0080,
                               kLeftShoulder = 0x0100, kRightShoulder = 0x0200, kA = 0x1000, kB = 0x2000,
                               kX = 0x4000, kY = 0x8000;
}

class PadSource {
 public:
  virtual ~PadSource() = default;
  // Pads 0–3; nullopt: pad absent or unreadable.
  virtual std::optional<PadState> read(std::uint32_t pad) = 0;
};

// Gamepads over the evdev nodes "event<N>" of `root`.
std::unique_ptr<PadSource> make_evdev_pad_source(std::filesystem::path root = "/dev/input");

}  // namespace platform
