#pragma once
// The window configuration handed to run_main_window, and the application's launch values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace window {

// Three RGBA images, 8 bits a channel, rows top to bottom.
struct Icon {
  std::array<std::uint8_t, 16 * 16 * 4> small{};
  std::array<std::uint8_t, 32 * 32 * 4> medium{};
  std::array<std::uint8_t, 64 * 64 * 4> big{};

  // The window layer's own icon set: a pattern drawn in code.
  static Icon builtin();
  // Diagnostic text, without the pixels.
  std::string debug() const { return "Icon"; }
  bool operator==(const Icon&) const = default;
};

struct Conf {
  std::string title;
  std::int32_t width = 800;  // client size in pixels when windowed
  std::int32_t height = 600;
  bool fullscreen = false;  // start covering the screen
  bool high_dpi = false;    // render at the monitor's full resolution
  bool resizable = true;
  std::int32_t sample_count = 1;
  std::optional<std::int32_t> swap_interval;  // none means 1
  std::optional<Icon> icon = Icon::builtin();
  bool hidden = false;  // create the window without showing it
};

// The saved display settings the launcher reads before anything else.
struct SavedDisplaySettings {
  std::optional<std::uint32_t> display_width;
  std::optional<std::uint32_t> display_height;
  bool fullscreen_mode = false;
  std::optional<bool> high_dpi;
  std::optional<bool> vsync;
};

inline constexpr std::int32_t kLaunchWidth = 973;
inline constexpr std::int32_t kLaunchHeight = 608;
inline constexpr std::uint32_t kMaxWindowSide = 16384;

// The game's window configuration: "DAVERA", 973 × 608, four samples and the given icons,
// then whatever of the saved settings can be used (none when they could not be read). A
// saved size is used only when both sides are set and lie in 1..16384; otherwise the launch
// size stays and a warning goes to standard error.
Conf launch_conf(const std::optional<SavedDisplaySettings>& saved, const Icon& icon);

}  // namespace window
