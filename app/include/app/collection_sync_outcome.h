#pragma once
// What the screens make of a change of a favourites collection: the change itself, or what
// the player is told when there was none to make.

#include <optional>

#include "service/client/collection_sync.h"

namespace tarvo {

// The change, or none. A refusal of local charts shows the dialog that names them and a
// failed save shows its error, both at once; no change at all shows nothing.
std::optional<client::CollectionChanged> take_collection_change(client::CollectionSyncOutcome outcome);

}  // namespace tarvo
