#include "platform/fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

namespace platform {

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

support::Result<void> UniqueFd::close() {
  if (fd_ < 0) return {};
  // Linux frees the descriptor even when close fails, so it is never retried.
  const int failed = ::close(std::exchange(fd_, -1));
  if (failed != 0) return std::unexpected(os_error("close", errno));
  return {};
}

support::Result<std::string> read_capped(int fd, std::size_t limit) {
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error("", errno));
    }
    if (n == 0) return out;
    if (std::size_t(n) > limit - out.size())
      return support::failf(support::ErrorKind::TooLarge, "file is larger than {} bytes", limit);
    out.append(buffer, std::size_t(n));
  }
}

support::Result<std::string> read_capped(const std::filesystem::path& path, std::size_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(os_error("", errno));
  return read_capped(fd.get(), limit);
}

support::Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_error("write", errno));
    if (n == 0) return std::unexpected(os_error("write", EIO));
    bytes.remove_prefix(std::size_t(n));
  }
  return {};
}

}  // namespace platform
