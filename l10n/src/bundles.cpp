#include "l10n/bundles.h"

#include <utility>

#include <fmt/format.h>

#include "support/panic.h"

namespace quil_l10n {
namespace {

std::vector<const Catalog*>& registry() {
  static std::vector<const Catalog*> catalogs;
  return catalogs;
}

}  // namespace

const std::vector<const Catalog*>& registered_catalogs() { return registry(); }

CatalogRegistration::CatalogRegistration(const Catalog& catalog) { registry().push_back(&catalog); }

std::expected<L10nBundles, std::string> L10nBundles::parse(const Catalog& catalog) {
  L10nBundles out;
  out.module_ = catalog.module;
  for (std::size_t i = 0; i < LOCALE_COUNT; ++i) {
    auto resource = parse_resource(catalog.texts[i]);
    if (!resource) {
      return std::unexpected(fmt::format("catalog {} ({}) line {}: {}", catalog.module, LANGS[i],
                                         resource.error().line, resource.error().what));
    }
    out.bundles_[i] = Bundle(std::move(*resource));
  }
  return out;
}

L10nBundles::L10nBundles(const Catalog& catalog) {
  auto parsed = parse(catalog);
  if (!parsed) support::panic(std::move(parsed.error()));
  *this = std::move(*parsed);
}

}  // namespace quil_l10n
