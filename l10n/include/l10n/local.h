#pragma once
// L10nLocal: one thread's message lookup for one module. It keeps the last 16 resolved keys
// (key → locale index and message pattern), so a repeated lookup takes no lock and searches
// no bundle; a plain-text message then comes back as a view into the bundle, without a copy.
//
// Modules reach theirs through module_l10n(), declared once per module:
//
//   QUIL_L10N_MODULE(play::scene::game, play_scene_game)
//   ...
//   std::string title = play::scene::game::module_l10n().format("paused").str();

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "l10n/bundles.h"
#include "l10n/fluent.h"
#include "l10n/global.h"

namespace l10n {

// A looked-up text: a view into a bundle (a plain message) or an owned text.
class L10nText {
 public:
  static L10nText borrowed(std::string_view view) {
    L10nText t;
    t.view_ = view;
    return t;
  }
  static L10nText owned(std::string text) {
    L10nText t;
    t.owned_ = std::move(text);
    t.is_owned_ = true;
    return t;
  }

  // An owned text lives in this object: keep the object while the view is used.
  std::string_view view() const { return is_owned_ ? std::string_view(owned_) : view_; }
  operator std::string_view() const& { return view(); }
  operator std::string_view() const&& = delete;  // would dangle for an owned text
  bool is_borrowed() const { return !is_owned_; }
  std::string str() && { return is_owned_ ? std::move(owned_) : std::string(view_); }
  std::string str() const& { return std::string(view()); }

  friend bool operator==(const L10nText& a, std::string_view b) { return a.view() == b; }

 private:
  L10nText() = default;
  std::string_view view_;
  std::string owned_;
  bool is_owned_ = false;
};

class L10nLocal {
 public:
  static constexpr std::size_t CACHE_SIZE = 16;

  explicit L10nLocal(const L10nBundles& bundles, L10nGlobal& global = L10nGlobal::get());
  L10nLocal(const L10nLocal&) = delete;
  L10nLocal& operator=(const L10nLocal&) = delete;

  // Looks the key up along the fallback order and formats it. A key that no catalog of the
  // order has comes back as itself, with the warning "no translation found for <key>,
  // returning key". Formatting errors are logged as "l10n error <key>: <description>".
  L10nText format(std::string_view key, const L10nArgs* args = nullptr);
  L10nText format(std::string_view key, const L10nArgs& args) { return format(key, &args); }

  // As format, but the formatting errors are appended to errors instead of logged.
  L10nText format_pattern(std::string_view key, const L10nArgs* args, std::vector<std::string>& errors);

  const L10nBundles& bundles() const { return bundles_; }

  // Whether the key is among the cached entries (after the last language change).
  bool is_cached(std::string_view key) const;

 private:
  struct Entry {
    std::size_t hash = 0;
    std::string key;
    std::size_t locale = 0;
    const Pattern* pattern = nullptr;
    std::uint64_t used = 0;  // last use, for dropping the least recently used entry
  };

  const L10nBundles& bundles_;
  L10nGlobal& global_;
  std::array<Entry, CACHE_SIZE> cache_;
  std::size_t cached_ = 0;
  std::uint64_t clock_ = 0;
  std::uint64_t generation_seen_ = 0;
  bool busy_ = false;
};

namespace detail {

template <const Catalog& (*CatalogFn)()>
const L10nBundles& module_bundles() {
  static std::once_flag once;
  static const L10nBundles* bundles = nullptr;  // lives until the process ends
  std::call_once(once, [] { bundles = new L10nBundles(CatalogFn()); });
  return *bundles;
}

[[noreturn]] void localiser_torn_down();

template <const Catalog& (*CatalogFn)()>
L10nLocal& module_local() {
  // A plain flag outlives the thread's other storage, so a lookup from a later destructor
  // is caught instead of touching a destroyed localiser.
  thread_local bool torn_down = false;
  struct Holder {
    L10nLocal local{module_bundles<CatalogFn>()};
    ~Holder() { torn_down = true; }
  };
  if (torn_down) localiser_torn_down();
  thread_local Holder holder;
  return holder.local;
}

}  // namespace detail
}  // namespace l10n

template <>
struct fmt::formatter<l10n::L10nText> : fmt::formatter<std::string_view> {
  auto format(const l10n::L10nText& text, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(text.view(), ctx);
  }
};

// Declares `module_l10n()` in namespace NS: the calling thread's localiser over the embedded
// catalog CATALOG_ID (tarvo_embed_catalogs' identifier, e.g. play_scene_game). Use at
// global scope, in a header of the module or in its one source.
#define QUIL_L10N_MODULE(NS, CATALOG_ID)                                  \
  namespace l10n::catalogs {                                              \
  const ::l10n::Catalog& CATALOG_ID();                                    \
  }                                                                       \
  namespace NS {                                                          \
  inline ::l10n::L10nLocal& module_l10n() {                               \
    return ::l10n::detail::module_local<&::l10n::catalogs::CATALOG_ID>(); \
  }                                                                       \
  }
