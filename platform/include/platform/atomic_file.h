#pragma once
// Replacing a whole file so that a crash at any moment leaves either the old content or
// the new one, never a torn mix: the bytes go to a fresh file beside the target, reach
// the disk, and a rename puts them in its place.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "support/error.h"

namespace platform {

// Writes `bytes` as the file `name` inside `folder`, created with `mode` (the temporary
// file is made with the same mode, so a secret is never readable by others on the way).
// The temporary file is named ".<name>.<random>.tmp" and removed on every failure. The
// system's errors keep their kind (a missing folder is NotFound).
support::Result<void> write_file_atomic(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view bytes, mode_t mode = 0644);

// Whether `file_name` is the shape of a temporary file left by a write_file_atomic of
// `name` that never finished (the process was killed between create and rename).
bool is_stale_atomic_temp(std::string_view file_name, std::string_view name);

}  // namespace platform
