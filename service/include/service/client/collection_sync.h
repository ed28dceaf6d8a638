#pragma once
// Favourites collections that also live on the service: how a chart is referred to in a
// collection, how the service's copy becomes the local one, and how a local change is
// pushed.
//
// Every change sends the collection's whole list of online chart ids, and the answer is the
// collection as the service then has it. Changes to one collection are sent one at a time,
// and each sends the newest list known when its turn comes, so the service never ends on an
// older list than the player last made; `apply_collection_sync` takes only the answer that
// carries the newest change, so an answer that finishes late cannot undo a newer one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/collection.h"
#include "service/data/collection.h"
#include "service/paths.h"
#include "support/record.h"
#include "support/error.h"
#include "support/task.h"
#include "support/uuid.h"

namespace tarvo::client {

// The reference of a chart in a collection: "download/{id}" for a chart of the service (even
// when it also has a local path), else its path under the charts folder. The caller must
// give one of the two.
data::ChartRef collection_chart_path(std::optional<std::int32_t> online_id,
                                     std::optional<std::string> local_path);

// Whether the reference names a chart of the service ("download/…"), and its id when the rest
// reads as a 32-bit signed integer.
bool is_online_ref(const data::ChartRef& ref);
std::optional<std::int32_t> online_chart_id(std::string_view path);

// The body of PATCH /collection/{id}: exactly one of the three keys.
struct CollectionPatch : std::variant<std::vector<std::int32_t>, bool, std::int32_t> {
  using variant::variant;
  static constexpr auto tags = support::tag_names("CollectionPatch", "set", "public", "cover");

  static CollectionPatch set(std::vector<std::int32_t> ids) { return CollectionPatch(std::move(ids)); }
  static CollectionPatch visibility(bool is_public) { return CollectionPatch(is_public); }
  static CollectionPatch cover(std::int32_t chart_id) {
    return CollectionPatch(std::in_place_index<2>, chart_id);
  }
};
// The compact JSON text: {"set":[3,9]}, {"public":false}, {"cover":56}.
std::string write_collection_patch(const CollectionPatch& patch);

// The local copy of the service's collection: everything from the service, except that
// the local copy's default flag stays. `local.id` must equal `remote.id`.
data::LocalCollection local_collection_from_remote(const data::LocalCollection& local,
                                                   const Collection& remote);

// The service's answer to one change.
struct CollectionSyncResult {
  Collection collection;
  bool add = false;
  std::uint64_t change = 0;  // the change whose list was sent
};
using CollectionSyncTask = support::Task<support::Result<CollectionSyncResult>>;

// Sends the collection's chart ids to the service. The change is numbered when this is
// called, so call it in the order the player made the changes.
asio::awaitable<support::Result<CollectionSyncResult>> collection_sync_task(std::int32_t online_id,
                                                                            std::vector<std::int32_t> ids,
                                                                            bool add);

// The collection changed and was saved. For a collection of the service the job that tells
// the service (none in offline mode); `add` as asked.
struct CollectionChanged {
  std::optional<CollectionSyncTask> job;
  bool add = false;
};
// Local charts were offered to a collection of the service, and nothing changed. The names
// of those whose descriptions can be read, in the order given, for the player to be told.
struct LocalChartsRefused {
  std::vector<std::string> names;
};
// What a change of a collection came to: nothing changed (every chart was already in it,
// or none was); the change; the refusal of local charts; or the save's error, with
// nothing sent. The last two are for the player to see.
using CollectionSyncOutcome =
    std::variant<std::monostate, CollectionChanged, LocalChartsRefused, support::Error>;

// Adds (or removes) the charts to (or from) the collection, saves it, and for a collection
// of the service starts the job that tells the service (unless offline mode is on).
CollectionSyncOutcome sync_collection_to_cloud(const support::Uuid& uuid, data::LocalCollection collection,
                                               std::vector<data::ChartRef> refs, bool add,
                                               const DataRoot& root = data_root());

// The callers' step once a job has finished well: the local collection with the answer's id
// becomes the service's copy and is saved. False, changing nothing, when the answer is not
// that of the newest change or no local collection has its id.
support::Result<bool> apply_collection_sync(const CollectionSyncResult& result,
                                            const DataRoot& root = data_root());

}  // namespace tarvo::client
