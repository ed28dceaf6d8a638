#pragma once
// What the home page's sources share: the catalogs they look texts up in.

#include <string>
#include <string_view>

#include "app/common_l10n.h"
#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::page::home, app_page_home)
QUIL_L10N_MODULE(tarvo::login, app_login)

namespace tarvo::page::home {

inline constexpr std::string_view kTarget = "tarvo::page::home";

inline std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
inline std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}
inline std::string common_tr(std::string_view key) { return tarvo::common::module_l10n().format(key).str(); }
inline std::string login_tr(std::string_view key) { return tarvo::login::module_l10n().format(key).str(); }

}  // namespace tarvo::page::home
