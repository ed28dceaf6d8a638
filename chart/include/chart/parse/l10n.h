#pragma once
// The parse module's message catalog (chart/locales/parse): the error texts of every
// chart reader, in the player's language.

#include <string>
#include <string_view>

#include "l10n/local.h"
#include "support/error.h"

QUIL_L10N_MODULE(chart::parse, chart_parse)

namespace chart::parse {

// The catalog text of `key`, formatted with `args`.
std::string tl(std::string_view key);
std::string tl(std::string_view key, const l10n::L10nArgs& args);

// A failure whose message is the catalog text of `key`.
std::unexpected<support::Error> fail_tl(std::string_view key);
std::unexpected<support::Error> fail_tl(std::string_view key, const l10n::L10nArgs& args);

}  // namespace chart::parse
