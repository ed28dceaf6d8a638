/*
 * Keeps bytes on disk in two folders: "index" holds, under the SHA-256 of a key, the hash and
 * length of its bytes, and "content" holds the bytes under their own hash. Writing stores content
 * before index. Reading goes from index to content, checks length and hash, and turns an entry
 * that fails into a miss after dropping it. get and put run the same two steps through
 * run_blocking so that a coroutine does not wait on the disk itself.
 */
#include "service/client/disk_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "service/paths.h"
#include "engine/atomic_file.h"
#include "log/log.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/sha256.h"

namespace tarvo::client {

using support::Result;

namespace {

constexpr const char* kTarget = "tarvo::client";
// An index file is one line: 64 hex digits, a space, at most 20 digits, a newline.
constexpr std::size_t kIndexMax = 128;

// Accepts lower case only. The hash becomes a file name under "content", and this check keeps
// slashes and dots out of it.
bool is_hex64(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

struct Index {
  std::string hash;
  std::size_t length = 0;
};

// A hash followed by " 1024" and a newline gives that hash and length 1024; every departure from
// this form gives none.
std::optional<Index> parse_index(std::string_view text) {
  // A line without its newline counts as cut short, even if the digits before the cut would parse.
  if (!text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  Index index{std::string(text.substr(0, space)), 0};
  if (!is_hex64(index.hash)) return std::nullopt;
  const std::string_view digits = text.substr(space + 1);
  if (digits.empty() || digits.size() > 20) return std::nullopt;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index.length);
  // A number too large for the type shows in ec, and leftover text such as the x of "12x" shows in
  // end.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Refused here, before the content file is opened.
  if (index.length > DiskCache::kMaxEntry) return std::nullopt;
  return index;
}

// A whole regular file of at most `max` bytes (and exactly `exact` when given). ENOENT is
// none with no error; every other failure is an error.
Result<std::optional<std::string>> read_bounded(const std::filesystem::path& path, std::size_t max,
                                                std::optional<std::size_t> exact) {
  ::platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  // Because of O_NOFOLLOW, a symbolic link as the last part of the path fails to open and is an
  // error, not a missing file.
  if (!fd) {
    if (errno == ENOENT) return std::optional<std::string>();
    return std::unexpected(::platform::os_error("cannot open " + path.string(), errno));
  }
  struct stat st{};
  // Asks the open descriptor, not the path, so the file checked is the one that is read.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return support::fail("not a regular file");
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > max) return support::fail("file is too large");
  auto read = ::platform::read_capped(fd.get(), max);
  if (!read && read.error().is(support::ErrorKind::TooLarge)) return support::fail("file is too large");
  std::string bytes = TRY(support::with_context(std::move(read), "read failed"));
  // Fewer bytes than fstat reported means the file changed underneath. A file that grew is caught
  // by the cap or by the exact length, and passes if neither is exceeded.
  if (bytes.size() < size) return support::fail("file shrank while read");
  if (exact && bytes.size() != *exact)
    return support::failf(support::ErrorKind::Other, "length {} where {} was stored", bytes.size(), *exact);
  return std::optional<std::string>(std::move(bytes));
}

// A failed removal is ignored: the entry stays and is found broken again at the next read.
void drop(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::string sha256_hex(std::string_view bytes) { return support::sha256_hex(bytes); }

// No path in here returns an error: a missing entry gives none at once, and a broken one is
// logged, dropped and then also gives none, so the caller simply fetches again.
Result<std::optional<std::string>> DiskCache::read(std::string_view key) const {
  const auto index_path = folder_ / "index" / sha256_hex(key);
  // The index is dropped in every case, the content only when it is itself at fault. With an
  // unreadable index the content's name is not known.
  auto broken = [&](const std::filesystem::path& remove_too, std::string_view why) {
    QUIL_WARN(kTarget, "dropping broken cache entry of {}: {}", key, why);
    drop(index_path);
    if (!remove_too.empty()) drop(remove_too);
    return Result<std::optional<std::string>>(std::optional<std::string>());
  };

  auto index_text = read_bounded(index_path, kIndexMax, std::nullopt);
  if (!index_text) return broken({}, index_text.error().one_line());
  // No index file is an ordinary miss and is not logged.
  if (!*index_text) return std::optional<std::string>();
  const auto index = parse_index(**index_text);
  if (!index) return broken({}, "unreadable index");

  const auto content_path = folder_ / "content" / index->hash;
  auto content = read_bounded(content_path, kMaxEntry, index->length);
  if (!content) return broken(content_path, content.error().one_line());
  if (!*content) return broken({}, "content is missing");
  // Keys with equal bytes share one content file. Dropping it here makes the other keys find their
  // content missing at their next read, which clears their index too.
  if (sha256_hex(**content) != index->hash) return broken(content_path, "content does not match its hash");
  return content;
}

// Content goes first, so an index never names content that has not yet been written. If the index
// write fails, the content file stays behind without an entry pointing to it.
Result<void> DiskCache::write(std::string_view key, std::string_view bytes) const {
  const auto content_dir = folder_ / "content";
  const auto index_dir = folder_ / "index";
  for (const auto& dir : {content_dir, index_dir}) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
      return support::failf(support::ErrorKind::Other, "cannot make {}: {}", dir.string(), ec.message());
  }
  const std::string hash = sha256_hex(bytes);
  if (auto ok = engine::write_file_atomic(content_dir, hash, bytes); !ok)
    return std::unexpected(std::move(ok).error().context("failed to write cache content"));
  const std::string index = fmt::format("{} {}\n", hash, bytes.size());
  if (auto ok = engine::write_file_atomic(index_dir, sha256_hex(key), index); !ok)
    return std::unexpected(std::move(ok).error().context("failed to write cache index"));
  return {};
}

asio::awaitable<Result<std::optional<std::shared_ptr<const std::string>>>> DiskCache::get(
    std::string key) const {
  // The job owns copies of the folder and the key and builds its own DiskCache, so it does not
  // depend on this object while it runs.
  auto job = [folder = folder_,
              key = std::move(key)]() -> Result<std::optional<std::shared_ptr<const std::string>>> {
    auto bytes = DiskCache(folder).read(key);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (!*bytes) return std::optional<std::shared_ptr<const std::string>>();
    return std::optional<std::shared_ptr<const std::string>>(
        std::make_shared<const std::string>(std::move(**bytes)));
  };
  auto result = co_await support::run_blocking(std::move(job));
  co_return result;
}

asio::awaitable<Result<void>> DiskCache::put(std::string key,
                                             std::shared_ptr<const std::string> bytes) const {
  // The shared pointer keeps the bytes alive until the job has written them, even if the caller
  // lets go of its own.
  auto job = [folder = folder_, key = std::move(key), bytes = std::move(bytes)]() -> Result<void> {
    return DiskCache(folder).write(key, *bytes);
  };
  auto result = co_await support::run_blocking(std::move(job));
  co_return result;
}

const DiskCache& http_disk_cache() {
  // Made at the first call, so the folder is fixed from then on.
  static const DiskCache cache(http_cache_dir());
  return cache;
}

}  // namespace tarvo::client
