/*
 * Reads a whole file into memory and turns a failed read into a support::Error with a FileError
 * attached, so a caller can use the text, the error kind or the attached value.
 */
#include "window/file.h"

#include <cerrno>
#include <limits>

#include <fmt/format.h>

#include "platform/fd.h"
#include "platform/os_error.h"

namespace window {

std::string FileError::display() const {
  switch (kind) {
    case Kind::IOError:
      return fmt::format("IOError({})", platform::os_error("", os_error).message());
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
  // Only IOError has a system code to map; the other kinds report the general Io kind.
  if (kind != Kind::IOError) return support::ErrorKind::Io;
  return platform::os_error_kind(os_error);
}

namespace {
std::unexpected<support::Error> failed(FileError error) {
  support::Error out(error.display(), error.error_kind());
  return std::unexpected(std::move(out).attach(error));
}
}  // namespace

support::Result<std::vector<std::uint8_t>> load_file_native(const std::filesystem::path& path) {
  // Native files are the program's own (assets, settings): no size limit is theirs to set.
  auto bytes = platform::read_capped(path, std::numeric_limits<std::size_t>::max());
  if (!bytes) {
    const auto* system = bytes.error().payload<platform::SystemError>();
    // If the error carries no SystemError, there is no code to pass on, so EIO takes its place.
    return failed(FileError{FileError::Kind::IOError, system ? system->code : EIO});
  }
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace window
