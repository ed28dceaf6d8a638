/*
 * Binds the settings page to its own message catalog and provides tr, which looks up a key there,
 * with or without arguments.
 */
#pragma once
// The settings page's catalog.

#include <string>

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::page::settings, app_page_settings)

namespace tarvo::page::settings {

inline std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
inline std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

}  // namespace tarvo::page::settings
