#pragma once
// Platform services of the window layer: the clocks, diagnostics and whole-file reads.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace window {

// Seconds on the monotonic clock: the one clock of touch times, polled input and the judge.
double performance_counter_seconds();

// Wall-clock seconds since 1970-01-01 00:00 UTC.
double date_now();

// Writes the message and a newline to standard error.
void log_to_stderr(std::string_view message);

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
  bool operator==(const FileError&) const = default;
};

// Reads the whole file; any open or read failure is an IOError with the system error.
std::expected<std::vector<std::uint8_t>, FileError> load_file_native(const std::filesystem::path& path);

}  // namespace window
