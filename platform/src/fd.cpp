#include "platform/fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

template <class Buffer>
support::Result<Buffer> read_to_end(int fd, std::size_t limit) {
  Buffer out;
  // The reported size only spares the buffer its regrowth (up to 64 MiB, so a sparse or
  // lying file cannot set memory aside); what counts is what arrives.
  constexpr std::size_t kMaxReserve = std::size_t{64} << 20;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    out.reserve(std::min({std::size_t(st.st_size), limit, kMaxReserve}));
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
    out.insert(out.end(), buffer, buffer + n);
  }
}

}  // namespace

support::Result<std::string> read_capped(int fd, std::size_t limit) {
  return read_to_end<std::string>(fd, limit);
}

support::Result<std::vector<std::uint8_t>> read_capped_bytes(int fd, std::size_t limit) {
  return read_to_end<std::vector<std::uint8_t>>(fd, limit);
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
