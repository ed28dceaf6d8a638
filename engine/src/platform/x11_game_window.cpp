// The X window of the running game, read from the framework's graphics context.

#include <cstdint>

#include "framework/context.h"
#include "window/graphics/context.h"
#include "window/native/x11/x11_display.h"  // last: Xlib's macros

namespace quil::detail {

std::uint64_t current_game_window() {
  window::GraphicsContext* ctx = framework::QUAD_CONTEXT;
  if (ctx == nullptr || !ctx->has_display()) return 0;
  auto* x11 = dynamic_cast<window::x11::X11Display*>(&ctx->display().as_any());
  return x11 ? static_cast<std::uint64_t>(x11->x_window()) : 0;
}

}  // namespace quil::detail
