/*
 * Keeps the list of registered catalogs and turns a catalog into bundles, one per locale index.
 * Parsing goes through the locales in index order and stops at the first faulty text, so no partly
 * filled object is returned; the constructor takes the same path and turns the fault into a panic.
 * An empty locale text gives an empty bundle.
 */
#include "l10n/bundles.h"

#include <utility>

#include <fmt/format.h>

#include "support/panic.h"

namespace l10n {
namespace {

// A function-local static is constructed on first use, so registration works in whatever order the
// catalog sources are initialised.
std::vector<const Catalog*>& registry() {
  static std::vector<const Catalog*> catalogs;
  return catalogs;
}

}  // namespace

const std::vector<const Catalog*>& registered_catalogs() { return registry(); }

CatalogRegistration::CatalogRegistration(const Catalog& catalog) { registry().push_back(&catalog); }

support::Result<L10nBundles> L10nBundles::parse(const Catalog& catalog) {
  L10nBundles out;
  out.module_ = catalog.module;
  for (std::size_t i = 0; i < LOCALE_COUNT; ++i) {
    auto resource = parse_resource(catalog.texts[i]);
    if (!resource) {
      // One message that names everything: a catalog fault is read in a panic report.
      const CatalogError* where = resource.error().payload<CatalogError>();
      const CatalogError at = where ? *where : CatalogError{0, resource.error().message()};
      support::Error error(
          fmt::format("catalog {} ({}) line {}: {}", catalog.module, LANGS[i], at.line, at.what),
          support::ErrorKind::InvalidData);
      return std::unexpected(std::move(error).attach(at));
    }
    out.bundles_[i] = Bundle(std::move(*resource));
  }
  return out;
}

L10nBundles::L10nBundles(const Catalog& catalog) {
  auto parsed = parse(catalog);
  if (!parsed) support::panic(parsed.error().message());
  *this = std::move(*parsed);
}

}  // namespace l10n
