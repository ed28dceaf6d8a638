#pragma once
// What the resource-pack page shares with the main scene: the slot through which a freshly
// imported pack reaches the page. Window thread only.

#include <optional>
#include <string>

#include "chart/core/respack.h"

namespace tarvo::page::respack {

// A pack the main scene has just imported, for the page's list.
struct ImportedRespack {
  // The pack folder's path, "/" and the new folder's name.
  std::string path;
  quil::core::ResPackInfo info;
};

// Filled by the main scene after an import, taken by the page in its update; a newer
// import replaces one the page has not taken yet.
inline thread_local std::optional<ImportedRespack> PENDING_RESPACK;

inline void set_imported_respack(ImportedRespack pack) { PENDING_RESPACK = std::move(pack); }
inline std::optional<ImportedRespack> take_imported_respack() {
  std::optional<ImportedRespack> out = std::move(PENDING_RESPACK);
  PENDING_RESPACK.reset();
  return out;
}

}  // namespace tarvo::page::respack
