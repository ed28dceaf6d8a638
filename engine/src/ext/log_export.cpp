#include "engine/log_export.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <zip.h>

#include <fmt/format.h>

#include "platform/fd.h"
#include "platform/os_error.h"

namespace quil::log {

namespace {

struct ZipArchive {
  zip_source_t* source = nullptr;
  zip_t* archive = nullptr;
  ~ZipArchive() {
    if (archive) zip_discard(archive);
    if (source) zip_source_free(source);
  }
};

support::Error zip_error_of(zip_t* archive, std::string_view what) {
  return support::Error(fmt::format("{}: {}", what, zip_strerror(archive)), support::ErrorKind::Io);
}

// Adds one deflated entry dated 1980-01-01 00:00:00 with mode 0644.
support::Result<void> add_entry(zip_t* archive, const std::string& name, std::string_view bytes) {
  zip_source_t* src = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (src == nullptr) return std::unexpected(zip_error_of(archive, "cannot add " + name));
  zip_int64_t index = zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(src);
    return std::unexpected(zip_error_of(archive, "cannot add " + name));
  }
  // MS-DOS date 1980-01-01 (year 0, month 1, day 1), time 00:00:00.
  constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
  auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 0) < 0 ||
      zip_file_set_dostime(archive, i, 0, kDosDate, 0) < 0 ||
      zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, (0100644u) << 16) < 0)
    return std::unexpected(zip_error_of(archive, "cannot add " + name));
  return {};
}

support::Result<void> write_all(int fd, std::string_view bytes) {
  return support::with_context(::platform::write_all(fd, bytes), "cannot write log archive");
}

// The whole of `text`, redacted.
std::string redacted(Redactor& redactor, std::string_view text) {
  std::string out;
  redactor.feed(text, out);
  redactor.finish(out);
  return out;
}

support::Result<void> export_into(LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today, std::span<const std::string> redact) {
  Redactor redactor(redact);
  writer.flush();
  std::chrono::sys_days first = std::chrono::sys_days(today) - std::chrono::days(6);
  std::chrono::sys_days last = std::chrono::sys_days(today) + std::chrono::days(1);

  ZipArchive z;
  zip_error_t err;
  zip_error_init(&err);
  z.source = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (z.source == nullptr) return support::failf("cannot create log archive: {}", zip_error_strerror(&err));
  z.archive = zip_open_from_source(z.source, ZIP_TRUNCATE, &err);
  if (z.archive == nullptr) return support::failf("cannot create log archive: {}", zip_error_strerror(&err));
  zip_source_keep(z.source);

  // The archive refers to these bytes until it is closed.
  std::deque<std::string> contents;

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
    std::ifstream in(it->path(), std::ios::binary);
    if (!in.is_open())
      return std::unexpected(::platform::os_error("cannot read " + it->path().string(), errno));
    std::string bytes;
    std::string chunk(kExportReadChunk, '\0');
    while (in) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      redactor.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())), bytes);
    }
    if (in.bad()) return support::failf("cannot read {}", it->path().string());
    redactor.finish(bytes);
    contents.push_back(std::move(bytes));
    TRY(add_entry(z.archive, name, contents.back()));
  }

  // Entries are compressed at zip_close; a copy keeps the tail's lock short.
  contents.push_back(redactor.empty() ? writer.tail() : redacted(redactor, writer.tail()));
  TRY(add_entry(z.archive, "log-tail.txt", contents.back()));
  contents.push_back(redacted(redactor, crash_text));
  TRY(add_entry(z.archive, "crash.txt", contents.back()));

  if (zip_close(z.archive) < 0) return std::unexpected(zip_error_of(z.archive, "cannot finish log archive"));
  z.archive = nullptr;

  if (zip_source_open(z.source) < 0) return support::fail("cannot read back log archive");
  std::string bytes;
  char buf[65536];
  for (;;) {
    zip_int64_t n = zip_source_read(z.source, buf, sizeof buf);
    if (n < 0) {
      zip_source_close(z.source);
      return support::fail("cannot read back log archive");
    }
    if (n == 0) break;
    bytes.append(buf, std::size_t(n));
  }
  zip_source_close(z.source);
  return write_all(fd, bytes);
}

}  // namespace

Redactor::Redactor(std::span<const std::string> secrets) {
  for (const std::string& s : secrets) {
    if (s.empty()) continue;
    secrets_.push_back(s);
    longest_ = std::max(longest_, s.size());
  }
  next_.assign(secrets_.size(), 0);
}

void Redactor::feed(std::string_view chunk, std::string& out) {
  if (secrets_.empty()) {
    out.append(chunk);
    return;
  }
  pending_.append(chunk);
  drain(false, out);
}

void Redactor::finish(std::string& out) {
  drain(true, out);
  pending_.clear();
}

void Redactor::drain(bool final, std::string& out) {
  // An occurrence may start only where every secret is wholly in view, or anywhere once
  // the stream has ended.
  const std::size_t size = pending_.size();
  const std::size_t limit = final ? size : (size >= longest_ - 1 ? size - (longest_ - 1) : 0);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < secrets_.size(); ++i) next_[i] = pending_.find(secrets_[i]);
  for (;;) {
    std::size_t best = std::string::npos, best_len = 0;
    for (std::size_t i = 0; i < secrets_.size(); ++i) {
      if (next_[i] != std::string::npos && next_[i] < pos) next_[i] = pending_.find(secrets_[i], pos);
      const std::size_t at = next_[i];
      if (at == std::string::npos || at >= limit) continue;
      if (at < best || (at == best && secrets_[i].size() > best_len)) {
        best = at;
        best_len = secrets_[i].size();
      }
    }
    if (best == std::string::npos) break;
    out.append(pending_, pos, best - pos);
    out.append("<redacted>");
    pos = best + best_len;
  }
  const std::size_t keep = std::max(pos, limit);
  out.append(pending_, pos, keep - pos);
  pending_.erase(0, keep);
}

support::Result<void> export_logs(LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today, std::span<const std::string> redact) {
  ::platform::UniqueFd archive(fd);
  auto result = export_into(writer, fd, crash_text, today, redact);
  auto closed = archive.close();
  if (!closed && result)
    return std::unexpected(std::move(closed).error().context("cannot close log archive"));
  return result;
}

}  // namespace quil::log
