/*
 * Writes a zip archive of recent day files, the log tail and the crash text to a descriptor, with
 * the given secrets replaced by a fixed mark. Day files pass through a streaming source that
 * redacts while the zip writer reads; the two short texts are redacted in memory. Both ways rest
 * on Redactor, which holds back the end of its input so that a secret split between two chunks is
 * still found. Its input must therefore end with finish, or the held bytes are lost. export_logs
 * takes over the descriptor and closes it on success and failure alike.
 */
#include "engine/log_export.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <unistd.h>

#include <fmt/format.h>

#include "engine/zip.h"
#include "platform/fd.h"
#include "platform/os_error.h"

namespace engine {

namespace {

// Every entry: deflated, mode 0644, dated 1980-01-01 00:00:00.
ext::ZipEntryOptions entry_options() {
  ext::ZipEntryOptions options;
  options.unix_mode = 0644;
  return options;
}

// A source whose bytes pass through a redactor of its own as the writer reads them, so a
// day file is never held whole; its size is not known before.
class RedactingSource final : public ext::ZipSource {
 public:
  RedactingSource(std::span<const std::string> secrets, std::unique_ptr<ext::ZipSource> inner)
      : redactor_(secrets), inner_(std::move(inner)), chunk_(kExportReadChunk, '\0') {}
  support::Result<void> open() override { return inner_->open(); }
  // The mark rarely has the length of the secret it replaces, so the inner size would be wrong.
  std::optional<std::uint64_t> size() const override { return std::nullopt; }
  support::Result<std::size_t> read(std::span<char> buffer) override {
    // A chunk may yield no output when the redactor holds it all back. Returning 0 then would look
    // like the end of the data, so the loop reads on until there are bytes to give or the input
    // has ended.
    while (out_.size() == taken_ && !ended_) {
      out_.clear();
      taken_ = 0;
      const std::size_t n = TRY(inner_->read(chunk_));
      if (n == 0) {
        // Releases the bytes held back for a possible match; without this the end of the file
        // would be missing.
        redactor_.finish(out_);
        ended_ = true;
      } else {
        redactor_.feed(std::string_view(chunk_.data(), n), out_);
      }
    }
    const std::size_t n = std::min(buffer.size(), out_.size() - taken_);
    std::copy_n(out_.data() + taken_, n, buffer.data());
    taken_ += n;
    return n;
  }

 private:
  Redactor redactor_;
  std::unique_ptr<ext::ZipSource> inner_;
  std::string chunk_;
  std::string out_;
  std::size_t taken_ = 0;
  bool ended_ = false;
};

// `inner` as it is when nothing is redacted, else through a redactor.
std::unique_ptr<ext::ZipSource> redacting(std::span<const std::string> secrets,
                                          std::unique_ptr<ext::ZipSource> inner) {
  // Empty secrets count as none, as they do in Redactor.
  if (std::none_of(secrets.begin(), secrets.end(), [](const std::string& s) { return !s.empty(); }))
    return inner;
  // Each source gets a fresh redactor, so bytes held back from one file cannot run into the next.
  return std::make_unique<RedactingSource>(secrets, std::move(inner));
}

// The whole of `text`, redacted.
std::string redacted(Redactor& redactor, std::string_view text) {
  std::string out;
  redactor.feed(text, out);
  redactor.finish(out);
  return out;
}

support::Result<void> export_into(tarvo_log::LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today, std::span<const std::string> redact) {
  Redactor redactor(redact);
  writer.flush();
  // Both ends of the range are included: with today the 10th, files from the 4th to the 11th are
  // taken.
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
    auto date = tarvo_log::parse_day_file_name(name);
    if (!date) continue;
    auto day = std::chrono::sys_days(*date);
    if (day < first || day > last) continue;
    // Day files are plain files; a folder or link of that name is not one.
    std::error_code kind_ec;
    // The link test is needed as well, because is_regular_file follows links and would accept a
    // link to a plain file.
    if (it->is_symlink(kind_ec) || !it->is_regular_file(kind_ec)) continue;
    TRY(zip.add_file(name, options, redacting(redact, ext::ZipWriter::file_source(it->path()))));
  }

  // Sources are read when the archive is written; a copy keeps the tail's lock short.
  TRY(zip.add_file("log-tail.txt", options, ext::ZipWriter::bytes_source(redacted(redactor, writer.tail()))));
  TRY(zip.add_file("crash.txt", options, ext::ZipWriter::bytes_source(redacted(redactor, crash_text))));
  return support::with_context(zip.finish(), "cannot write log archive");
}

}  // namespace

Redactor::Redactor(std::span<const std::string> secrets) {
  for (const std::string& s : secrets) {
    // An empty string is found at every position and would never move the search forward.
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
  // With a longest secret of 5 and 12 bytes pending, the limit is 8: a match starting at 7 ends at
  // the last byte, while one starting at 8 might still be incomplete. feed returns early when
  // there are no secrets, so longest_ is at least 1 when this subtraction runs.
  const std::size_t limit = final ? size : (size >= longest_ - 1 ? size - (longest_ - 1) : 0);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < secrets_.size(); ++i) next_[i] = pending_.find(secrets_[i]);
  for (;;) {
    std::size_t best = std::string::npos, best_len = 0;
    for (std::size_t i = 0; i < secrets_.size(); ++i) {
      // The next place of each secret is remembered and searched for again only once pos has
      // passed it, as when it overlapped text just replaced.
      if (next_[i] != std::string::npos && next_[i] < pos) next_[i] = pending_.find(secrets_[i], pos);
      const std::size_t at = next_[i];
      if (at == std::string::npos || at >= limit) continue;
      // The earliest match wins, and the longest at the same place. With the secrets "abc" and
      // "abcdef", the text "abcdef" becomes one mark and no "def" leaks through.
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
  // A match may start before the limit and end after it. With limit 8, a match of 5 bytes at 6
  // moves pos to 11, and only what follows stays pending.
  const std::size_t keep = std::max(pos, limit);
  out.append(pending_, pos, keep - pos);
  pending_.erase(0, keep);
}

support::Result<void> export_logs(tarvo_log::LogWriter& writer, int fd, std::string_view crash_text,
                                  std::chrono::year_month_day today, std::span<const std::string> redact) {
  ::platform::UniqueFd archive(fd);
  auto result = export_into(writer, fd, crash_text, today, redact);
  // Closed explicitly, not by the destructor, because a failed close can be the first sign of a
  // lost write. An earlier export error takes precedence over it.
  auto closed = archive.close();
  if (!closed && result)
    return std::unexpected(std::move(closed).error().context("cannot close log archive"));
  return result;
}

}  // namespace engine
