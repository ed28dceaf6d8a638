#pragma once
// L10nGlobal: the process-wide fallback order of locale indices (the player's choice, the
// system's interface language, en-US) and the generation counter that tells every thread's
// localisers to start over after the order changed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "l10n/langid.h"
#include "l10n/langs.h"

namespace l10n {

class L10nGlobal {
 public:
  // Gives the system's interface language as a text, nothing when it has none.
  using LanguageSource = std::function<std::optional<std::string>()>;

  // Builds the first order [system locale, en-US], or [en-US] when the system language is
  // not one of LANGS. A language that does not parse is warned about and read as en-US.
  explicit L10nGlobal(LanguageSource source);

  // The process-wide instance over the environment, built on first use.
  static L10nGlobal& get();

  // Rebuilds the order as [choice, system locale, en-US], leaving out what is not one of
  // LANGS, and raises the generation. Entries are not made unique.
  void set_preferred_locale(const std::optional<LanguageIdentifier>& locale);

  // A copy of the order, taken under the order lock.
  std::vector<std::size_t> order() const;

  // The locale index of an identifier, when it is one of LANGS.
  std::optional<std::size_t> index_of(const LanguageIdentifier& id) const;

  // Raised after every replacement of the order. 64 bits, so it never wraps back to a
  // value a localiser has seen.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

  // Runs f(order) under the order lock.
  template <class F>
  decltype(auto) with_order(F&& f) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(static_cast<const std::vector<std::size_t>&>(order_));
  }

 private:
  std::optional<std::size_t> system_index() const;

  LanguageSource source_;
  mutable std::mutex mutex_;
  std::vector<std::size_t> order_;
  std::atomic<std::uint64_t> generation_{0};
};

// set_preferred_locale on the process-wide instance.
void set_preferred_locale(const std::optional<LanguageIdentifier>& locale);

}  // namespace l10n
