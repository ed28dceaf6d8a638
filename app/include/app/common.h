#pragma once
// Small routines of the application root that the main routine and several pages share.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "l10n/global.h"
#include "support/channel.h"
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
void apply_language(l10n::L10nGlobal& l10n = l10n::L10nGlobal::get(), const TokenSetter& set_token = {});

// Builds a text painter from the game-style font alone (no fallback) and puts it in the
// window thread's HUD painter slot, dropping the one there. The font's error when the
// bytes are no font the painter takes; the slot is left as it was then. Window thread.
support::Result<void> set_game_font(const std::shared_ptr<const std::vector<std::uint8_t>>& font);

// The window layer's pause (true) and resume (false) listener: sends the value through the
// stored window-event sender, when there is one. The channel is unbounded, so this never
// waits; a send whose receiver is gone is dropped. Any thread.
void forward_window_event(bool paused);
// Stores the sending end `forward_window_event` uses, dropping the one stored before;
// none empties the slot.
void set_window_event_sender(std::optional<support::Sender<bool>> sender);

}  // namespace tarvo
