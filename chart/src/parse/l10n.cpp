/*
 * Turns message keys into localized text, and into errors a parser can return as they are.
 */
#include "chart/parse/l10n.h"

namespace chart::parse {

std::string tl(std::string_view key) { return module_l10n().format(key).str(); }

std::string tl(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

// The key is resolved here, so the error carries finished text.
std::unexpected<support::Error> fail_tl(std::string_view key) { return support::fail(tl(key)); }

std::unexpected<support::Error> fail_tl(std::string_view key, const l10n::L10nArgs& args) {
  return support::fail(tl(key, args));
}

}  // namespace chart::parse
