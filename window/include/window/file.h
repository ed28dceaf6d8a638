#pragma once
// Whole-file reads of the window layer and their error.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error.h"

namespace window {

// What a failed read was. It rides along as the payload of the support::Error, whose
// message is its display() and whose kind says NotFound, PermissionDenied or Io.
struct FileError {
  enum class Kind : std::uint8_t {
    IOError,
    DownloadFailed,
    AndroidAssetLoadingError,
    IOSAssetNoSuchFile,
    IOSAssetNoData,
  };
  Kind kind = Kind::IOError;
  int os_error = 0;  // IOError: errno of the failed call

  // The kind's name; for IOError the system error follows in parentheses.
  std::string display() const;
  // The kind of error value the rest of the program branches on.
  support::ErrorKind error_kind() const;
  bool operator==(const FileError&) const = default;
};

// Reads the whole file; any open or read failure is an IOError with the system error.
support::Result<std::vector<std::uint8_t>> load_file_native(const std::filesystem::path& path);

}  // namespace window
