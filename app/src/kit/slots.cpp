#include "app/kit/slots.h"

#include <utility>

namespace tarvo::scene {

namespace {
thread_local std::optional<engine::SharedTexture> t_background;
thread_local std::optional<engine::SharedTexture> t_back_icon;
}  // namespace

void set_background_texture(engine::SharedTexture texture) { t_background = std::move(texture); }
std::optional<engine::SharedTexture> background_texture() { return t_background; }
void set_back_icon_texture(engine::SharedTexture texture) { t_back_icon = std::move(texture); }
std::optional<engine::SharedTexture> back_icon_texture() { return t_back_icon; }

void clear_texture_slots() {
  t_background.reset();
  t_back_icon.reset();
}

}  // namespace tarvo::scene
