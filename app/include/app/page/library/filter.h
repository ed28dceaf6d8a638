#pragma once
// What the favourites page hands the library page: the collection the library shows next,
// and the favourites page's whole-collection write, which the library calls for its
// overwrite sync and for a move inside a collection. Window thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

#include "service/client/model/collection.h"
#include "support/error.h"
#include "support/task.h"

namespace tarvo::page::library {

// A new value for the library's shown collection (an index into `Data.collection_uuids`,
// or none for every local chart), or nothing while no change waits.
inline thread_local std::optional<std::optional<std::size_t>> PENDING_COLLECTION;

// Written by the favourites page.
inline void set_library_filter(std::optional<std::size_t> index) { PENDING_COLLECTION = index; }

// Taken by the library page in its update.
inline std::optional<std::optional<std::size_t>> take_library_filter() {
  std::optional<std::optional<std::size_t>> out = PENDING_COLLECTION;
  PENDING_COLLECTION.reset();
  return out;
}

// The service refused a write because its copy changed since the device last took it.
struct CollectionOutdated {};

// A whole-collection write's answer: the service's new copy, or outdated.
using CollectionUpdateResult = std::variant<client::Collection, CollectionOutdated>;
using CollectionUpdateTask = support::Task<support::Result<CollectionUpdateResult>>;

// The shape of `replace_cloud_collection(index, force)` (app/page/favorites.h): none when
// nothing started (the collection holds local charts, and the dialog saying so is shown).
using ReplaceCloudCollection =
    std::function<std::optional<CollectionUpdateTask>(std::size_t index, bool force)>;

}  // namespace tarvo::page::library
