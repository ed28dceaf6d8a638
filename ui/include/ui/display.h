#pragma once
// The computer's displays with their current size and best refresh rate at that size, and
// the 1 × 1 black placeholder texture; both built once per process on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ext/shared_texture.h"
#include "platform/displays.h"

namespace ui {

struct DisplayInfo {
  std::string name;  // "DISPLAY1" …
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refresh = 0;  // Hz; 0 when no mode at the current size reports one
  // Always false here: the desktop's current-settings record it stands for has a field
  // mask that is never empty once the query succeeded.
  bool origin_flag = false;
  bool operator==(const DisplayInfo&) const = default;
};

// What the display list asks of the system (faked in tests).
using ::platform::DisplayEnumerator;
using ::platform::DisplayOutput;

// At most 10 entries "DISPLAY1" …, each with the best rounded refresh rate among the first
// 301 modes of the current size.
std::vector<DisplayInfo> build_display_list(DisplayEnumerator& enumerator);
// The process's list, built with the system's (XRandR) enumerator on first use.
const std::vector<DisplayInfo>& display_list();

// A 1 × 1 opaque black texture shared by everything waiting for a picture, made once, by
// the first call on the window thread. Copies may be taken on any thread; before it is
// made, a call on another thread gets the empty texture.
engine::SharedTexture placeholder_texture();
// Test hook: the next call on the window thread makes it again, in the new framework
// context (a texture name of the old one could name another texture there).
void forget_placeholder_texture_for_tests();

}  // namespace ui
