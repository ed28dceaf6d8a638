#pragma once
// Downloaded files on disk, keyed by their URL, across runs. Content-addressed:
//
//   <folder>/content/<sha-256 of the bytes, hex>   the bytes
//   <folder>/index/<sha-256 of the URL, hex>       "<content hash> <length>\n"
//
// A write puts the content in place first and the index second, each as a whole file
// renamed over the old one, so a reader sees the old entry or the new one, never half of
// either, and the last write wins. A read checks the length before it reads and the hash
// after; an entry that fails either (or cannot be read at all) is logged, removed and
// answered as a miss, so one broken entry is downloaded again rather than failing for good.
// Nothing is ever evicted.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "support/error.h"

namespace tarvo::client {

class DiskCache {
 public:
  // A stored file larger than this is treated as broken (downloads are capped the same).
  static constexpr std::size_t kMaxEntry = std::size_t(1) << 30;

  // The folder is made on the first write.
  explicit DiskCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }

  // The bytes stored for `key`, or none. Blocking: call on the blocking pool.
  support::Result<std::optional<std::string>> read(std::string_view key) const;
  // Stores `bytes` under `key`, replacing what was there. Blocking.
  support::Result<void> write(std::string_view key, std::string_view bytes) const;

  // The same on the blocking pool.
  asio::awaitable<support::Result<std::optional<std::shared_ptr<const std::string>>>> get(
      std::string key) const;
  asio::awaitable<support::Result<void>> put(std::string key, std::shared_ptr<const std::string> bytes) const;

 private:
  std::filesystem::path folder_;
};

// Lower-case hex of the SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// The cache in the data root's "http-cache" folder.
const DiskCache& http_disk_cache();

}  // namespace tarvo::client
