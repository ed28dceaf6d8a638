#pragma once
// The small pictures many screens draw (menu, edit, delete, stars and hearts, cloud
// state, download, search, order and filter, …), loaded once at start-up into one
// record that the main scene shares with every page and scene that draws them.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ext/shared_texture.h"
#include "framework/texture.h"
#include "support/error.h"
#include "support/frame_task.h"

namespace tarvo::icons {

struct Icons {
  engine::SharedTexture icon, resume, medal, respack, message, settings, language;
  // The main scene's back arrow (its back-icon slot), shared rather than loaded again.
  engine::SharedTexture back;
  engine::SharedTexture download, user, info, delete_, menu, edit, leaderboard, close, search, order, filter,
      mod, star, star_outline, heart, heart_outline, cloud_none, cloud_check, plus, select, export_, abstract;

  // Reads a file of the assets folder, decodes it and uploads it (framework::load_texture
  // by default); window thread.
  using TextureLoader = std::function<support::FrameTask<support::Result<framework::Texture2D>>(std::string)>;

  // The files one after another, in table order; the first that fails ends the load with
  // its error, and what was loaded before it is released. An empty back-icon slot is a
  // programming error.
  static support::FrameTask<support::Result<Icons>> load(TextureLoader loader = {});
};

// The main scene's handle, of which pages and scenes keep clones; the textures go with
// the last one.
using SharedIcons = std::shared_ptr<const Icons>;

// The asset file of each entry in table order; "" for the back arrow, which is not read.
extern const std::array<std::string_view, 30> kIconFiles;

}  // namespace tarvo::icons
