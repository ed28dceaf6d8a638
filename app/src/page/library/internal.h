#pragma once
// What the library page's sources share: the catalogs they look texts up in and the log
// target.

#include <string>
#include <string_view>

#include "app/charts_view.h"
#include "app/common_l10n.h"
#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::page::library, app_page_library)
QUIL_L10N_MODULE(tarvo::page::home, app_page_home)

namespace tarvo::page::library {

inline constexpr std::string_view kTarget = "tarvo::page::library";

inline std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
inline std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}
// Back to the top of the grid.
void reset_scroll(charts_view::ChartsView& view);

inline std::string common_tr(std::string_view key) { return tarvo::common::module_l10n().format(key).str(); }

}  // namespace tarvo::page::library
