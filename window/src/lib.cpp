/*
 * Small system services for the window library: two clocks in seconds, a line logger, the text
 * form of file errors and a loader that reads a whole file into memory.
 */
#include "window/lib.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace window {

// Unaffected by changes to the system time, so it suits measuring intervals; its zero point has no
// calendar meaning.
double performance_counter_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double date_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The newline is joined to the message first, so both go out in a single write.
void log_to_stderr(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string FileError::display() const {
  switch (kind) {
    case Kind::IOError:
      return fmt::format("IOError({} (os error {}))", std::strerror(os_error), os_error);
    case Kind::DownloadFailed:
      return "DownloadFailed";
    case Kind::AndroidAssetLoadingError:
      return "AndroidAssetLoadingError";
    case Kind::IOSAssetNoSuchFile:
      return "IOSAssetNoSuchFile";
    case Kind::IOSAssetNoData:
      return "IOSAssetNoData";
  }
  return "IOError";
}

std::expected<std::vector<std::uint8_t>, FileError> load_file_native(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(FileError{FileError::Kind::IOError, errno});
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      return std::unexpected(FileError{FileError::Kind::IOError, err});
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace window
