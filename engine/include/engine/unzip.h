#pragma once
// The one routine that unpacks chart and resource-pack archives into a folder.
//
// Entries are handled in archive order, each streamed into its file before the next is
// opened, and the first fault ends the call; what was written before it stays. Every path
// is made beneath the target without following a link out of it, modes stored in the
// archive are never applied, and what an archive may make the call write is capped.

#include <cstdint>
#include <span>

#include "engine/fs.h"
#include "support/error.h"

namespace quil::ext {

struct UnzipLimits {
  std::uint64_t entries = fs::kMaxEntries;           // "too many entries"
  std::uint64_t file_bytes = fs::kMaxFileBytes;      // "file too large: {path}"
  std::uint64_t total_bytes = fs::kMaxExtractBytes;  // "archive too large"
};

// With `strip_root`, a folder entry that every entry name begins with (the shortest name,
// the first of equal ones) is left out of the written paths.
support::Result<void> unzip_into(std::span<const std::uint8_t> archive, const fs::Dir& target,
                                 bool strip_root, const UnzipLimits& limits = {});
// The archive read from an open file, from its start; the descriptor stays the caller's
// and open, with its offset moved.
support::Result<void> unzip_into(int fd, const fs::Dir& target, bool strip_root,
                                 const UnzipLimits& limits = {});

}  // namespace quil::ext
