#include "window/file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace window {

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

support::ErrorKind FileError::error_kind() const {
  if (kind != Kind::IOError) return support::ErrorKind::Io;
  switch (os_error) {
    case ENOENT:
      return support::ErrorKind::NotFound;
    case EACCES:
    case EPERM:
      return support::ErrorKind::PermissionDenied;
    default:
      return support::ErrorKind::Io;
  }
}

namespace {
std::unexpected<support::Error> failed(FileError error) {
  support::Error out(error.display(), error.error_kind());
  return std::unexpected(std::move(out).attach(error));
}
}  // namespace

support::Result<std::vector<std::uint8_t>> load_file_native(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(FileError{FileError::Kind::IOError, errno});
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return failed(FileError{FileError::Kind::IOError, err});
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace window
