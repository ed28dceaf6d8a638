#pragma once
// Small routines of the application root that the main routine and several pages share.

#include <functional>
#include <optional>
#include <string>

#include "l10n/global.h"
#include "support/error.h"

namespace tarvo {

// Installs a token in the online client (client::set_token by default).
using TokenSetter = std::function<support::Result<void>(std::optional<std::string>)>;

// Puts the record's language in force: an unset language becomes the first locale of the
// current order (and is stored); a text that is no language identifier leaves the choice
// empty (system language, then English) and is kept as it is. Then rebuilds the online
// client for it with the stored access token. The token is copied under the data guard and
// the setter is called after the guard is gone (it takes the client lock, which is ordered
// before the data lock); its failure is ignored. Nothing is saved. Window thread.
void apply_language(quil_l10n::L10nGlobal& l10n = quil_l10n::L10nGlobal::get(),
                    const TokenSetter& set_token = {});

}  // namespace tarvo
