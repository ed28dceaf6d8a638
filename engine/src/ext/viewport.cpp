/*
 * Picks the drawing rectangle from the live graphics state and maps screen points into play
 * coordinates. The choice itself takes plain values, while its caller gathers them from the
 * context; the width and aspect helpers query afresh on every call.
 */
#include "engine/ext/viewport.h"

#include "framework/context.h"
#include "support/saturate.h"

namespace engine {

// An explicit override wins, then the render target's full size, then the screen, whose float
// sizes are saturated to the integer range.
Viewport choose_viewport(std::optional<framework::IRect> override_viewport,
                         std::optional<std::pair<std::uint32_t, std::uint32_t>> target_size,
                         float screen_width, float screen_height) {
  if (override_viewport)
    return {override_viewport->x, override_viewport->y, override_viewport->w, override_viewport->h};
  if (target_size)
    return {0, 0, static_cast<std::int32_t>(target_size->first),
            static_cast<std::int32_t>(target_size->second)};
  return {0, 0, support::saturating_cast<std::int32_t>(screen_width),
          support::saturating_cast<std::int32_t>(screen_height)};
}

Viewport current_viewport() {
  const framework::QuadGl& gl = framework::get_context().quad_gl;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> target;
  if (auto pass = gl.get_render_pass()) {
    const window::Texture t = pass->texture(framework::get_quad_context());
    target = {{t.width, t.height}};
  }
  return choose_viewport(gl.get_viewport(), target, framework::screen_width(), framework::screen_height());
}

float current_drawing_width() { return static_cast<float>(current_viewport().width); }

float viewport_aspect() {
  const Viewport v = current_viewport();
  return static_cast<float>(v.width) / static_cast<float>(v.height);
}

}  // namespace engine

namespace engine {

framework::Vec2 to_play(framework::Vec2 p, const PlayViewport& v, float screen_height) {
  const float vx = static_cast<float>(v.viewport.x), vy = static_cast<float>(v.viewport.y);
  const float vw = static_cast<float>(v.viewport.width), vh = static_cast<float>(v.viewport.height);
  float x = (p.x - vx) / vw * 2 - 1;
  if (v.mirror) x = -x;
  // The viewport's y counts from the bottom but p.y from the top, hence the flip. With screen
  // height 1080 and viewport y 100, 1600 by 800, the top edge is 1080 - 900 = 180, giving -1 / 2 =
  // -0.5; dividing by the aspect keeps both axes at one scale.
  const float y = ((p.y - (screen_height - (vy + vh))) / vh * 2 - 1) / (vw / vh);
  return {x, y};
}

}  // namespace engine
