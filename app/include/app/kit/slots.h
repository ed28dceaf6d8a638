#pragma once
// The main scene's two per-thread texture slots: the interface background and the back
// arrow. Start-up fills them before the icons load (the icon set shares the back arrow);
// window thread only, like every texture.

#include <optional>

#include "engine/ext/shared_texture.h"

namespace tarvo::scene {

// Replaces the background of this thread.
void set_background_texture(engine::SharedTexture texture);
// A new reference to it; none while unset.
std::optional<engine::SharedTexture> background_texture();

void set_back_icon_texture(engine::SharedTexture texture);
std::optional<engine::SharedTexture> back_icon_texture();

// Empties both (tests).
void clear_texture_slots();

}  // namespace tarvo::scene
