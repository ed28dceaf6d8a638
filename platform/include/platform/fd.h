#pragma once
// An owned file descriptor and the whole-file reads and writes over one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/error.h"

namespace platform {

// Closes its descriptor once, whichever way its owner leaves; -1 is "none".
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }
  // Gives the descriptor up without closing it.
  int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the held descriptor (its close error is lost) and holds `fd` instead.
  void reset(int fd = -1) noexcept;
  // Closes the held descriptor and reports the close's failure, which for a file written
  // through it can be the first sign that its data did not reach the disk.
  support::Result<void> close();

 private:
  int fd_ = -1;
};

// What is left of `fd` from its position to its end, read to the end rather than trusting
// a size the file system reports (which may change meanwhile, or lie); a TooLarge error
// once more than `limit` bytes have come. Interrupted reads are retried; a failed read is
// an os_error without a "what".
support::Result<std::string> read_capped(int fd, std::size_t limit);
// The same into bytes, for readers that keep them so.
support::Result<std::vector<std::uint8_t>> read_capped_bytes(int fd, std::size_t limit);
// The same for the file at `path`, opened read-only and close-on-exec. The errors name no
// file (an os_error without a "what"): the caller adds the path in its own words.
support::Result<std::string> read_capped(const std::filesystem::path& path, std::size_t limit);

// Writes all of `bytes`, retrying interrupted and short writes. A write that makes no
// progress is an Io error.
support::Result<void> write_all(int fd, std::string_view bytes);

}  // namespace platform
