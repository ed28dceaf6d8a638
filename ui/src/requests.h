#pragma once
// What the text and file requests share inside the scene module.

#include <optional>

#include "support/error.h"

namespace ui::detail {

// The failure of the last file request's dialog, taken out; shown by the window thread.
std::optional<support::Error> take_file_request_failure();
// Empties the file slot and forgets open requests and failures.
void reset_file_slot();

}  // namespace ui::detail
