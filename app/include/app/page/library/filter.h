#pragma once
// What the favourites page hands the library page: the collection the library shows next
// (the favourites page's result when it is popped), and the favourites page's
// whole-collection write, which the library calls for its overwrite sync and for a move
// inside a collection. Window thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

#include "service/client/model/collection.h"
#include "support/error.h"
#include "support/task.h"

namespace tarvo::page::library {

// A new value for the library's shown collection: an index into `Data.collection_uuids`,
// or none for every local chart.
struct ShowCollection {
  std::optional<std::size_t> index;
};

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
