#pragma once
// The viewport of the current drawing target: the batcher's override, else the render
// target being drawn into, else the logical screen.

#include <cstdint>
#include <optional>
#include <utility>

#include "framework/math.h"
#include "framework/quad_gl.h"

namespace engine {

struct Viewport {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// The batcher's viewport override when set; else the whole of the render target being
// drawn into; else the logical screen.
Viewport current_viewport();
// That viewport's width over its height.
float viewport_aspect();
// The pixel width text sizes refer to: that viewport's width (the camera's viewport when it
// has one, else the render target's width, else the logical window width).
float current_drawing_width();
// The same rule over given inputs: the override, the render target's pixel size, the
// logical screen size (truncated; NaN gives 0, beyond the 32-bit range saturates).
Viewport choose_viewport(std::optional<framework::IRect> override_viewport,
                         std::optional<std::pair<std::uint32_t, std::uint32_t>> target_size,
                         float screen_width, float screen_height);

}  // namespace engine

namespace engine {

// Play coordinates: x from −1 to 1 across the viewport, y from −h/w to h/w, downward.
struct PlayViewport {
  Viewport viewport;
  bool mirror = false;
};

// A window point (logical pixels, origin top-left) in play coordinates. `screen_height` is
// the logical window height: the viewport's y counts from the bottom.
framework::Vec2 to_play(framework::Vec2 point, const PlayViewport& viewport, float screen_height);

}  // namespace engine
