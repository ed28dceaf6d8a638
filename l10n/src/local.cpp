/*
 * Looks up a text by key through the global locale order and formats it, remembering recent finds
 * in a small fixed cache. An entry holds the locale and pattern that matched, not the formatted
 * result, so arguments may differ between calls. The cache is emptied when the global generation
 * moves, and a busy flag rejects nested use.
 */
#include "l10n/local.h"

#include <fmt/format.h>

#include "log/log.h"
#include "support/panic.h"

namespace l10n {
namespace {

constexpr std::string_view kTarget = "quil_l10n::local";

}  // namespace

L10nLocal::L10nLocal(const L10nBundles& bundles, L10nGlobal& global) : bundles_(bundles), global_(global) {}

L10nText L10nLocal::format_pattern(std::string_view key, const L10nArgs* args,
                                   std::vector<std::string>& errors) {
  // The localiser is one thread's and is not re-entrant: a lookup that starts another on
  // the same localiser (from a log observer, say) would corrupt the cache.
  support::check(!busy_, "localiser already in use on this thread");
  busy_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{busy_};

  // Read before the order is: if the order changes in between, the entry is stored under the older
  // generation and the next call drops it.
  std::uint64_t generation = global_.generation();
  if (generation != generation_seen_) {
    generation_seen_ = generation;
    cached_ = 0;
  }

  std::size_t hash = std::hash<std::string_view>{}(key);
  Entry* entry = nullptr;
  for (std::size_t i = 0; i < cached_; ++i) {
    if (cache_[i].hash == hash && cache_[i].key == key) {
      entry = &cache_[i];
      break;
    }
  }

  if (entry == nullptr) {
    auto found = global_.with_order(
        [&](const std::vector<std::size_t>& order) -> std::optional<std::pair<std::size_t, const Pattern*>> {
          for (std::size_t locale : order) {
            if (const Pattern* p = bundles_.bundle(locale).find(key)) return std::pair{locale, p};
          }
          return std::nullopt;
        });
    // Misses are not cached, so a missing key is searched for and warned about each time.
    if (!found) {
      QUIL_WARN(kTarget, "no translation found for {}, returning key", key);
      return L10nText::owned(std::string(key));
    }
    if (cached_ < CACHE_SIZE) {
      entry = &cache_[cached_++];
    } else {
      entry = &cache_[0];
      // When the cache is full, the entry with the smallest use stamp, the least recently used, is
      // overwritten.
      for (auto& e : cache_) {
        if (e.used < entry->used) entry = &e;
      }
    }
    entry->hash = hash;
    entry->key.assign(key);
    entry->locale = found->first;
    entry->pattern = found->second;
  }
  entry->used = ++clock_;

  const Pattern& pattern = *entry->pattern;
  if (pattern.plain) return L10nText::borrowed(pattern.text);
  std::string out;
  out.reserve(64);
  // Formatting runs in the bundle that supplied the pattern, which need not be the first locale in
  // the order.
  bundles_.bundle(entry->locale).format(pattern, args, out, errors);
  return L10nText::owned(std::move(out));
}

bool L10nLocal::is_cached(std::string_view key) const {
  if (global_.generation() != generation_seen_) return false;
  for (std::size_t i = 0; i < cached_; ++i) {
    if (cache_[i].key == key) return true;
  }
  return false;
}

L10nText L10nLocal::format(std::string_view key, const L10nArgs* args) {
  std::vector<std::string> errors;
  L10nText text = format_pattern(key, args, errors);
  // Logged after format_pattern has returned and cleared busy_, so a log observer may look up
  // texts here.
  for (const auto& e : errors) QUIL_WARN(kTarget, "l10n error {}: {}", key, e);
  return text;
}

namespace detail {

void localiser_torn_down() {
  support::panic("localisation used after this thread's local storage was torn down");
}

}  // namespace detail
}  // namespace l10n
