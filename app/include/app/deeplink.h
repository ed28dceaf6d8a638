#pragma once
// Deep links handed to the game: by the command line of a start, or by a later start
// through the running instance's socket. The main scene takes them each frame.

#include <optional>
#include <string>

namespace tarvo::deeplink {

// Replaces any pending link. Any thread.
void set_pending_deeplink(std::string link);
std::optional<std::string> take_pending_deeplink();

// A zip file to import: the answer ("_import", path) in the engine's file slot.
inline constexpr const char* kImportRequest = "_import";
void set_pending_import(std::string path);

}  // namespace tarvo::deeplink
