#include "app/common.h"

#include "app/client/session.h"
#include "app/data/data.h"

namespace tarvo {

void apply_language(quil_l10n::L10nGlobal& l10n, const TokenSetter& set_token) {
  std::optional<std::string> token;
  std::optional<quil_l10n::LanguageIdentifier> language;
  {
    auto data = data::get_data_mut();
    if (!data->language) {
      const auto order = l10n.order();
      const std::size_t first = order.empty() ? quil_l10n::EN_US : order.front();
      data->language = std::string(quil_l10n::LANGS[first]);
    }
    language = quil_l10n::LanguageIdentifier::parse(*data->language);
    if (data->tokens) token = data->tokens->access;
  }
  l10n.set_preferred_locale(language);
  // A language that is no header value makes the new client fail; the old one stays.
  auto installed = set_token ? set_token(std::move(token)) : client::set_token(std::move(token));
  (void)installed;
}

}  // namespace tarvo
