#include "engine/log_export.h"

#include <cerrno>
#include <filesystem>

#include <unistd.h>

#include <fmt/format.h>

#include "engine/zip.h"
#include "platform/fd.h"
#include "platform/os_error.h"

namespace quil::log {

namespace {

// Every entry: deflated, mode 0644, dated 1980-01-01 00:00:00.
ext::ZipEntryOptions entry_options() {
  ext::ZipEntryOptions options;
  options.unix_mode = 0644;
  return options;
}

support::Result<void> export_into(LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today) {
  writer.flush();
  std::chrono::sys_days first = std::chrono::sys_days(today) - std::chrono::days(6);
  std::chrono::sys_days last = std::chrono::sys_days(today) + std::chrono::days(1);

  ext::ZipWriter zip = TRY(ext::ZipWriter::to_file(fd));
  const ext::ZipEntryOptions options = entry_options();

  std::error_code ec;
  std::filesystem::directory_iterator it(writer.folder(), ec);
  if (ec) return support::failf("cannot list {}: {}", writer.folder().string(), ec.message());
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return support::failf("cannot list {}: {}", writer.folder().string(), ec.message());
    std::string name = it->path().filename().string();
    auto date = parse_day_file_name(name);
    if (!date) continue;
    auto day = std::chrono::sys_days(*date);
    if (day < first || day > last) continue;
    // Day files are plain files; a folder or link of that name is not one.
    std::error_code kind_ec;
    if (it->is_symlink(kind_ec) || !it->is_regular_file(kind_ec)) continue;
    TRY(zip.add_file(name, options, ext::ZipWriter::file_source(it->path())));
  }

  // Sources are read when the archive is written; a copy keeps the tail's lock short.
  TRY(zip.add_file("log-tail.txt", options, ext::ZipWriter::bytes_source(writer.tail())));
  TRY(zip.add_file("crash.txt", options, ext::ZipWriter::bytes_source(std::string(crash_text))));
  return support::with_context(zip.finish(), "cannot write log archive");
}

}  // namespace

support::Result<void> export_logs(LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today) {
  ::platform::UniqueFd archive(fd);
  auto result = export_into(writer, fd, crash_text, today);
  auto closed = archive.close();
  if (!closed && result)
    return std::unexpected(std::move(closed).error().context("cannot close log archive"));
  return result;
}

}  // namespace quil::log
