// Parses every catalog linked into this program exactly as the first lookup of its module
// will, so a broken catalog fails the build's tests instead of panicking in the game.

#include <cstdio>

#include <fmt/format.h>

#include "l10n/bundles.h"
#include "l10n/catalog.h"

int main() {
  const auto& catalogs = l10n::registered_catalogs();
  if (catalogs.empty()) {
    fmt::print(stderr, "no catalog was registered\n");
    return 1;
  }
  int failures = 0;
  for (const auto* catalog : catalogs) {
    auto bundles = l10n::L10nBundles::parse(*catalog);
    if (!bundles) {
      fmt::print(stderr, "{}\n", bundles.error().message());
      ++failures;
      continue;
    }
    if (bundles->bundle(l10n::EN_US).empty()) {
      fmt::print(stderr, "catalog {} (en-US): no messages\n", catalog->module);
      ++failures;
      continue;
    }
    fmt::print("catalog {}: ok\n", catalog->module);
  }
  return failures == 0 ? 0 : 1;
}
