#pragma once
// The log export archive. It sits beside the zip reader rather than in the log library,
// which needs nothing but support.

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/crash.h"
#include "log/log.h"
#include "support/error.h"

namespace engine {

// Stands "<redacted>" in the place of every occurrence of the given texts in a stream
// that arrives in chunks, an occurrence split between two chunks included; empty texts are
// skipped. Where occurrences overlap, the one that starts first (the longest of those) wins,
// as if the whole stream had been read at once.
class Redactor {
 public:
  explicit Redactor(std::span<const std::string> secrets);
  // Appends to `out` what of the stream so far can no longer be part of an occurrence.
  void feed(std::string_view chunk, std::string& out);
  // Appends the rest; the redactor is then ready for the next stream.
  void finish(std::string& out);
  bool empty() const { return secrets_.empty(); }

 private:
  void drain(bool final, std::string& out);
  std::vector<std::string> secrets_;
  std::vector<std::size_t> next_;  // each secret's next occurrence in pending_
  std::size_t longest_ = 0;
  std::string pending_;
};

// Day files are read in chunks of this size.
inline constexpr std::size_t kExportReadChunk = 64 * 1024;

// Flushes the log, then writes a zip archive to `fd` (closed in every case): the day files
// dated from 6 days before `today` to the day after, "log-tail.txt" and "crash.txt", each
// with the texts of `redact` replaced by "<redacted>".
support::Result<void> export_logs(tarvo_log::LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today = tarvo_log::local_today(),
                                  std::span<const std::string> redact = {});

}  // namespace engine
