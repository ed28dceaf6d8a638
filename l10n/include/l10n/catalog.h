#pragma once
// A module's catalog texts as compiled into the program: one Fluent text per locale of
// LANGS (empty where the module has none). The build embeds <lib>/locales/<module>/<locale>.ftl
// (tarvo_embed_catalogs in cmake/L10n.cmake) and registers each module here.

#include <array>
#include <string_view>
#include <vector>

#include "l10n/langs.h"

namespace l10n {

struct Catalog {
  std::string_view module;  // e.g. "play::scene::game"
  std::array<std::string_view, LOCALE_COUNT> texts;
};

// Every catalog linked into this program, in registration order.
const std::vector<const Catalog*>& registered_catalogs();

// Called by the generated catalog sources at static initialisation.
struct CatalogRegistration {
  explicit CatalogRegistration(const Catalog& catalog);
};

}  // namespace l10n
