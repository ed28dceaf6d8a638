/*
 * Builds the identifier table from LANGS once, on first use, and hands out slices of LANG_NAMES.
 */
#include "l10n/langs.h"

#include "support/panic.h"

namespace l10n {

const std::array<LanguageIdentifier, LOCALE_COUNT>& lang_ids() {
  static const std::array<LanguageIdentifier, LOCALE_COUNT> ids = [] {
    std::array<LanguageIdentifier, LOCALE_COUNT> out;
    // The dereference relies on every LANGS entry being a tag that parse accepts.
    for (std::size_t i = 0; i < LOCALE_COUNT; ++i) out[i] = *LanguageIdentifier::parse(LANGS[i]);
    return out;
  }();
  return ids;
}

std::vector<std::string> language_names(std::size_t first, std::size_t end) {
  support::check(first <= end && end <= LOCALE_COUNT, "language name range out of bounds");
  return {LANG_NAMES.begin() + first, LANG_NAMES.begin() + end};
}

}  // namespace l10n
