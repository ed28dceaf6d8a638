#pragma once
// The song scene's message catalog (app/locales/scene/song): its buttons, panels, menus,
// dialogs, toasts and the texts of its jobs. Looked up on the window thread and inside jobs
// on the runtime's workers; each thread has its own localiser.

#include <string>
#include <string_view>

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::scene::song, app_scene_song)

namespace tarvo::scene::song {

inline std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
inline std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

}  // namespace tarvo::scene::song
