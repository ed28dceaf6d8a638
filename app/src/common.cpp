/*
 * Holds app-wide glue: it applies the stored language and token, installs the game font, and
 * forwards window pause events to whoever registered a sender. The sender is shared state, so it
 * is read and replaced only under sender_lock.
 */
#include "app/common.h"

#include <mutex>

#include "service/client/session.h"
#include "service/data/data.h"
#include "ui/text.h"

namespace tarvo {

namespace {

std::mutex sender_lock;
std::optional<support::Sender<bool>> window_event_sender;

}  // namespace

void apply_language(l10n::L10nGlobal& l10n, const TokenSetter& set_token) {
  std::optional<std::string> token;
  std::optional<l10n::LanguageIdentifier> language;
  {
    auto data = data::get_data_mut();
    if (!data->language) {
      // With no stored language, the first entry of the preferred order is written into the data,
      // or EN_US if the order is empty.
      const auto order = l10n.order();
      const std::size_t first = order.empty() ? l10n::EN_US : order.front();
      data->language = std::string(l10n::LANGS[first]);
    }
    language = l10n::LanguageIdentifier::parse(*data->language);
    if (data->tokens) token = data->tokens->access;
  }
  l10n.set_preferred_locale(language);
  // A language that is no header value makes the new client fail; the old one stays.
  auto installed = set_token ? set_token(std::move(token)) : client::set_token(std::move(token));
  (void)installed;
}

support::Result<void> set_game_font(const std::shared_ptr<const std::vector<std::uint8_t>>& font) {
  if (!font) return support::fail("no game font");
  auto painter = ui::TextPainter::create(*font, std::nullopt);
  if (!painter) return std::unexpected(std::move(painter).error());
  ui::install_hud_painter(std::move(*painter));
  return {};
}

void forward_window_event(bool paused) {
  std::lock_guard guard(sender_lock);
  if (window_event_sender) static_cast<void>(window_event_sender->send(paused));
}

void set_window_event_sender(std::optional<support::Sender<bool>> sender) {
  // Declared before the guard, so it is destroyed after the lock is released: the old sender's
  // destructor never runs under sender_lock.
  std::optional<support::Sender<bool>> previous;
  std::lock_guard guard(sender_lock);
  previous = std::exchange(window_event_sender, std::move(sender));
}

}  // namespace tarvo
