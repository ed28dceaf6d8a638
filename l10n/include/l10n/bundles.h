#pragma once
// L10nBundles: the parsed catalog of one module, one bundle per locale of LANGS. Built once
// per process on the module's first lookup, then immutable and shared by every thread.

#include <array>

#include "l10n/catalog.h"
#include "l10n/fluent.h"
#include "support/error.h"

namespace l10n {

class L10nBundles {
 public:
  // Panics naming the catalog, locale and line when a text is not a valid catalog: the
  // catalogs are part of the program, so that is a defect of the program.
  explicit L10nBundles(const Catalog& catalog);

  // Parses every locale text; the first fault as "catalog <module> (<locale>) line <n>: <what>"
  // (InvalidData, with the CatalogError as its payload).
  static support::Result<L10nBundles> parse(const Catalog& catalog);

  const Bundle& bundle(std::size_t locale) const { return bundles_[locale]; }
  std::string_view module() const { return module_; }

 private:
  L10nBundles() = default;
  std::string_view module_;
  std::array<Bundle, LOCALE_COUNT> bundles_;
};

}  // namespace l10n
