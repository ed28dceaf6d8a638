#pragma once
// What the favourites page's sources share: the catalogs they look texts up in.

#include <string>
#include <string_view>

#include "app/common_l10n.h"
#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::page::favorites, app_page_favorites)

namespace tarvo::page::favorites {

inline constexpr std::string_view kTarget = "tarvo::page::favorites";

inline std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
inline std::string common_tr(std::string_view key) { return tarvo::common::module_l10n().format(key).str(); }
inline std::string common_tr(std::string_view key, const l10n::L10nArgs& args) {
  return tarvo::common::module_l10n().format(key, args).str();
}

}  // namespace tarvo::page::favorites
