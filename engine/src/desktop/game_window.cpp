// The native window of the running game, read from the framework's graphics context.

#include <cstdint>

#include "framework/context.h"
#include "window/graphics/context.h"

namespace engine::detail {

std::uint64_t current_game_window() {
  window::GraphicsContext* ctx = framework::QUAD_CONTEXT;
  if (ctx == nullptr || !ctx->has_display()) return 0;
  return ctx->display().native_window_id();
}

}  // namespace engine::detail
