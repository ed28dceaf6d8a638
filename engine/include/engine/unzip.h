#pragma once
// The one routine that unpacks chart and resource-pack archives into a folder.
//
// Entries are handled in archive order, each streamed into its file before the next is
// opened, and the first fault ends the call; what was written before it stays. Every path
// is made beneath the target without following a link out of it, modes stored in the
// archive are never applied, and what an archive may make the call write is capped.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/fs.h"
#include "support/error.h"

struct zip;  // libzip's archive

namespace engine::ext {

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

// An archive whose members are read one at a time, for callers that pick one member (or
// walk them) rather than unpack them all. The bytes of the memory form must outlive the
// reader; the file form reads through a buffer of its own and is never read whole.
class ZipReader {
 public:
  struct Member {
    std::string name;
    // No NUL byte, no root or drive, never above the archive's top.
    bool safe = false;
    bool folder = false;
    // The Unix mode stored with it; 0 when the archive was made elsewhere.
    std::uint32_t unix_mode = 0;
  };

  static support::Result<ZipReader> open(std::span<const std::uint8_t> archive);
  // The archive of an open file, from its start; the descriptor stays the caller's and
  // open, and need not outlive the reader.
  static support::Result<ZipReader> open(int fd);
  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  const std::vector<Member>& members() const { return members_; }
  // Streams member `index` to `sink`, chunk by chunk. More than `max_bytes` is "file too
  // large: {name}", found while inflating; data unlike its stated size is an error too.
  support::Result<void> read(std::size_t index, std::uint64_t max_bytes,
                             const std::function<support::Result<void>(std::span<const char>)>& sink);

 private:
  struct Impl;
  explicit ZipReader(std::unique_ptr<Impl> impl, std::vector<Member> members);
  static support::Result<ZipReader> from_zip(::zip* opened, const std::vector<bool>& nul);
  std::unique_ptr<Impl> impl_;
  std::vector<Member> members_;
};

}  // namespace engine::ext
