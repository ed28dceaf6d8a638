/*
 * Keeps the process-wide order in which locales are searched, as indices into lang_ids() with
 * EN_US last, so that a lookup has a final fallback. The constructor seeds the order from a
 * language source, and set_preferred_locale rebuilds it with the chosen locale in front. Each
 * rebuild also bumps a generation counter, by which localisers notice that their cached lookups
 * are stale.
 */
#include "l10n/global.h"

#include <fmt/format.h>

#include "l10n/system_language.h"
#include "log/log.h"

namespace l10n {
namespace {

constexpr std::string_view kTarget = "quil_l10n::global";

std::optional<std::size_t> find_index(const LanguageIdentifier& id) {
  const auto& ids = lang_ids();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == id) return i;
  }
  return std::nullopt;
}

}  // namespace

L10nGlobal::L10nGlobal(LanguageSource source) : source_(std::move(source)) {
  std::string text = source_ ? source_().value_or("en-US") : "en-US";
  auto id = LanguageIdentifier::parse(text);
  if (!id) {
    QUIL_WARN(kTarget, "Invalid locale detected, defaulting to `en-US`");
    QUIL_WARN(kTarget, "Locale detected: {}", text);
  } else if (auto index = find_index(*id)) {
    order_.push_back(*index);
  }
  order_.push_back(EN_US);
}

L10nGlobal& L10nGlobal::get() {
  // Never destroyed: threads may still look texts up while the process exits.
  static L10nGlobal* global = new L10nGlobal([] { return system_ui_language(process_env()); });
  return *global;
}

std::optional<std::size_t> L10nGlobal::index_of(const LanguageIdentifier& id) const { return find_index(id); }

std::optional<std::size_t> L10nGlobal::system_index() const {
  if (!source_) return std::nullopt;
  // The source is asked again on each call. Text that does not parse yields nothing here, without
  // the constructor's warning.
  auto text = source_();
  if (!text) text = "en-US";
  auto id = LanguageIdentifier::parse(*text);
  if (!id) return std::nullopt;
  return find_index(*id);
}

void L10nGlobal::set_preferred_locale(const std::optional<LanguageIdentifier>& locale) {
  std::vector<std::size_t> order;
  if (locale) {
    if (auto index = find_index(*locale)) order.push_back(*index);
  }
  // Duplicates stay: preferring the system's own language lists it twice, which costs a second
  // miss but changes no result.
  if (auto index = system_index()) order.push_back(*index);
  order.push_back(EN_US);
  {
    std::lock_guard lock(mutex_);
    order_.swap(order);
  }
  // Bumped after the swap: the other way round, a localiser could note the new generation and then
  // cache patterns found through the old order.
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<std::size_t> L10nGlobal::order() const {
  std::lock_guard lock(mutex_);
  return order_;
}

void set_preferred_locale(const std::optional<LanguageIdentifier>& locale) {
  L10nGlobal::get().set_preferred_locale(locale);
}

}  // namespace l10n
