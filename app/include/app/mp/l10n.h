#pragma once
// The multiplayer panel's message catalog (app/locales/mp/panel): its buttons, toasts, the
// room's event lines and the context texts of its jobs. Looked up on the window thread and
// inside the jobs on the runtime's workers; each thread has its own localiser.

#include <string>
#include <string_view>

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::mp, app_mp_panel)

namespace tarvo::mp {

inline std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
inline std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

}  // namespace tarvo::mp
