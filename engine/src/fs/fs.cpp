#include "engine/fs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

#include "log/log.h"
#include "fs/zip_inflate.h"
#include "fs/zip_names.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/utf8.h"
#include "support/utf8_text.h"

namespace engine::fs {

using support::Error;
using support::ErrorKind;
using support::fail;
using support::failf;

namespace {

constexpr std::string_view kTarget = "quil::fs";

using ::platform::UniqueFd;

bool is_sep(char c) { return c == '/' || c == '\\'; }

// The end of the name starting at `i` (the next separator or the end).
std::size_t name_end(std::string_view path, std::size_t i) {
  while (i < path.size() && !is_sep(path[i])) ++i;
  return i;
}

// Length of the prefix at the start of `path`, 0 when there is none.
std::size_t prefix_length(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 2;
  if (path.size() < 2 || !is_sep(path[0]) || !is_sep(path[1])) return 0;
  // Server and share after `i`: "server" [sep "share"].
  auto server_share = [&](std::size_t i) {
    i = name_end(path, i);
    if (i < path.size()) i = name_end(path, i + 1);
    return i;
  };
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_sep(path[3])) {
    std::size_t next = name_end(path, 4);
    if (path[2] == '?' && path.substr(4, next - 4) == "UNC" && next < path.size())
      return server_share(next + 1);
    return next;
  }
  return server_share(2);
}

// Splits a relative path text into its kept names: "/" and "\" both separate; prefixes
// and ".." above the start are refused.
Result<std::vector<std::string>> split_inside(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fail("invalid path", ErrorKind::InvalidInput);
  std::vector<std::string> parts;
  for (const PathComponent& c : split_path(path)) {
    switch (c.kind) {
      case PathComponent::Kind::Prefix:
        return fail("prefix inside dir", ErrorKind::InvalidInput);
      case PathComponent::Kind::Root:
      case PathComponent::Kind::Current:
        break;
      case PathComponent::Kind::Parent:
        if (parts.empty()) return fail("path traversal", ErrorKind::PathTraversal);
        parts.pop_back();
        break;
      case PathComponent::Kind::Name:
        parts.emplace_back(c.text);
        break;
    }
  }
  return parts;
}

std::string relative_text(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out.empty() ? std::string(".") : out;
}

// Opens `relative` beneath `root`: no step may leave the root, symlinks included.
// An escape is "path traversal".
Result<UniqueFd> open_beneath(const std::filesystem::path& root, const std::string& relative, int flags) {
  UniqueFd dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(::platform::os_error("", errno));
  open_how how{};
  how.flags = std::uint64_t(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, dir.get(), relative.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  if (fd >= 0) return UniqueFd(int(fd));
  if (errno == EXDEV) return fail("path traversal", ErrorKind::PathTraversal);
  if (errno != ENOSYS) return std::unexpected(::platform::os_error("", errno));

  // Kernels without openat2: resolve and check that the result stays under the root.
  char real_root[PATH_MAX], real_path[PATH_MAX];
  if (::realpath(root.c_str(), real_root) == nullptr) return std::unexpected(::platform::os_error("", errno));
  std::string full = (root / relative).string();
  if (::realpath(full.c_str(), real_path) == nullptr) return std::unexpected(::platform::os_error("", errno));
  std::string_view r(real_root), p(real_path);
  if (!(p == r || (p.starts_with(r) && (r == "/" || p[r.size()] == '/'))))
    return fail("path traversal", ErrorKind::PathTraversal);
  int plain = ::open(real_path, flags | O_CLOEXEC);
  if (plain < 0) return std::unexpected(::platform::os_error("", errno));
  return UniqueFd(plain);
}

// Opens a regular file for reading without blocking on FIFOs or devices.
Result<UniqueFd> open_regular(const std::filesystem::path& root, std::string_view path) {
  auto parts = TRY(split_inside(path));
  UniqueFd fd = TRY(open_beneath(root, relative_text(parts), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  struct stat st;
  if (::fstat(fd.get(), &st) < 0) return std::unexpected(::platform::os_error("", errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(::platform::os_error("", EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file", ErrorKind::InvalidInput);
  if (std::uint64_t(st.st_size) > kMaxFileBytes)
    return fail(fmt::format("file too large: {}", support::escaped_excerpt(path)), ErrorKind::TooLarge);
  return fd;
}

// Reads to the end; more than `limit` bytes (the file grew) is too large.
Result<Bytes> read_all(int fd, std::uint64_t limit, std::string_view what, std::string_view too_large) {
  auto out = ::platform::read_capped_bytes(fd, std::size_t(std::min<std::uint64_t>(limit, SIZE_MAX)));
  if (!out && out.error().is(ErrorKind::TooLarge))
    return fail(fmt::format("{}{}", too_large, what), ErrorKind::TooLarge);
  return out;
}

// Whether load_file would read the path: a regular file beneath the root, within the size
// limit. Folders, FIFOs and devices are not; a path that leaves the root is an error.
Result<bool> exists_beneath(const std::filesystem::path& root, std::string_view path) {
  TRY(split_inside(path));
  auto fd = open_regular(root, path);
  if (fd) return true;
  if (fd.error().is(ErrorKind::PathTraversal)) return std::unexpected(std::move(fd).error());
  return false;
}

// g++ 12 mis-copies a lambda with captures that is passed straight into an awaited call
// inside a coroutine (its captures are destroyed twice), so these jobs are named first.
asio::awaitable<Result<Bytes>> read_on_pool(UniqueFd fd, std::string path) {
  auto job = [fd = std::move(fd), path = std::move(path)]() {
    return read_all(fd.get(), kMaxFileBytes, path, "file too large: ");
  };
  co_return co_await support::run_blocking(std::move(job));
}

std::mutex g_assets_mutex;
std::filesystem::path g_assets_folder = "assets";

}  // namespace

std::vector<PathComponent> split_path(std::string_view path) {
  using K = PathComponent::Kind;
  std::vector<PathComponent> out;
  std::size_t i = prefix_length(path);
  if (i > 0) out.push_back({K::Prefix, path.substr(0, i)});
  if (i < path.size() && is_sep(path[i])) out.push_back({K::Root, path.substr(i, 1)});
  while (i < path.size()) {
    while (i < path.size() && is_sep(path[i])) ++i;
    if (i == path.size()) break;
    std::size_t j = name_end(path, i);
    std::string_view c = path.substr(i, j - i);
    out.push_back({c == "." ? K::Current : c == ".." ? K::Parent : K::Name, c});
    i = j;
  }
  return out;
}

Result<std::vector<std::string_view>> zip_entry_path(std::string_view name, bool* prefix) {
  using K = PathComponent::Kind;
  if (prefix) *prefix = false;
  if (name.find('\0') != std::string_view::npos) return fail("invalid zip", ErrorKind::InvalidData);
  std::vector<std::string_view> kept;
  for (const PathComponent& c : split_path(name)) {
    switch (c.kind) {
      case K::Prefix:
      case K::Root:
        if (!kept.empty()) return fail("invalid zip", ErrorKind::InvalidData);
        if (prefix && c.kind == K::Prefix) *prefix = true;
        break;
      case K::Current:
        break;
      case K::Parent:
        if (kept.empty()) return fail("invalid zip", ErrorKind::InvalidData);
        kept.pop_back();
        break;
      case K::Name:
        kept.push_back(c.text);
        break;
    }
  }
  return kept;
}

Result<Dir> Dir::open(std::filesystem::path path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return fail("not dir", ErrorKind::InvalidInput);
  return Dir(std::move(path));
}

namespace {

// Removes everything inside the open folder `dir`; nothing is followed out of it.
Result<void> remove_contents(int dir) {
  UniqueFd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.get() < 0) return std::unexpected(::platform::os_error("", errno));
  DIR* d = ::fdopendir(listing.get());
  if (d == nullptr) return std::unexpected(::platform::os_error("", errno));
  (void)listing.release();
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n != "." && n != "..") names.emplace_back(n);
  }
  const int read_errno = errno;
  ::closedir(d);
  if (read_errno != 0) return std::unexpected(::platform::os_error("", read_errno));
  for (const std::string& n : names) {
    struct stat st;
    if (::fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0) {
      if (errno == ENOENT) continue;
      return std::unexpected(::platform::os_error("", errno));
    }
    if (S_ISDIR(st.st_mode)) {
      UniqueFd sub(::openat(dir, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.get() < 0) return std::unexpected(::platform::os_error("", errno));
      TRY(remove_contents(sub.get()));
      if (::unlinkat(dir, n.c_str(), AT_REMOVEDIR) < 0 && errno != ENOENT)
        return std::unexpected(::platform::os_error("", errno));
    } else if (::unlinkat(dir, n.c_str(), 0) < 0 && errno != ENOENT) {
      return std::unexpected(::platform::os_error("", errno));
    }
  }
  return {};
}

}  // namespace

Result<void> Dir::create_dir(std::string_view name) const {
  auto parts = TRY(split_inside(name));
  if (parts.size() != 1 || parts[0] != name) return fail("invalid folder name", ErrorKind::InvalidInput);
  UniqueFd dir(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(::platform::os_error("", errno));
  if (::mkdirat(dir.get(), parts[0].c_str(), 0755) < 0)
    return std::unexpected(::platform::os_error("", errno));
  return {};
}

Result<void> Dir::remove_dir_all(std::string_view path) const {
  auto parts = TRY(split_inside(path));
  if (parts.empty()) return fail("refusing to remove the folder itself", ErrorKind::InvalidInput);
  UniqueFd dir(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(::platform::os_error("", errno));
  // Every folder on the way is opened without following a link.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    UniqueFd next(::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) return std::unexpected(::platform::os_error("", errno));
    dir = std::move(next);
  }
  const std::string& last = parts.back();
  struct stat st;
  if (::fstatat(dir.get(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0)
    return std::unexpected(::platform::os_error("", errno));
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(dir.get(), last.c_str(), 0) < 0) return std::unexpected(::platform::os_error("", errno));
    return {};
  }
  UniqueFd target(::openat(dir.get(), last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (target.get() < 0) return std::unexpected(::platform::os_error("", errno));
  TRY(remove_contents(target.get()));
  if (::unlinkat(dir.get(), last.c_str(), AT_REMOVEDIR) < 0)
    return std::unexpected(::platform::os_error("", errno));
  return {};
}

Result<bool> exists_inside(const std::filesystem::path& dir, std::string_view path) {
  auto joined = TRY(join_inside(dir, path));
  struct stat st;
  return ::stat(joined.c_str(), &st) == 0;
}

Result<std::filesystem::path> join_inside(const std::filesystem::path& root, std::string_view path) {
  auto parts = TRY(split_inside(path));
  std::filesystem::path out = root;
  for (const std::string& p : parts) out /= p;
  return out;
}

// ---- folders ----

Result<DirFileSystem> DirFileSystem::open(std::filesystem::path root) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return fail("not dir", ErrorKind::InvalidInput);
  return DirFileSystem(std::make_shared<const std::filesystem::path>(std::move(root)));
}

asio::awaitable<Result<Bytes>> DirFileSystem::load_file(std::string path) {
  auto root = root_;
  auto fd = open_regular(*root, path);
  if (!fd) co_return std::unexpected(std::move(fd).error());
  co_return co_await read_on_pool(std::move(*fd), std::move(path));
}

asio::awaitable<Result<bool>> DirFileSystem::exists(std::string path) {
  co_return exists_beneath(*root_, path);
}

Result<std::vector<std::string>> DirFileSystem::list_root() {
  DIR* dir = ::opendir(root_->c_str());
  if (dir == nullptr) return std::unexpected(::platform::os_error("", errno));
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    // Names that are not valid text cannot be asked for again.
    if (support::is_valid_utf8(name)) names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::unique_ptr<FileSystem> DirFileSystem::clone_box() const {
  return std::unique_ptr<FileSystem>(new DirFileSystem(root_));
}

// ---- zip archives ----

namespace {

std::string compression_name(std::int32_t method) {
  switch (method) {
    case ZIP_CM_BZIP2:
      return "bzip2";
    case ZIP_CM_DEFLATE64:
      return "deflate64";
    case ZIP_CM_LZMA:
      return "lzma";
    case ZIP_CM_LZMA2:
      return "lzma2";
    case ZIP_CM_XZ:
      return "xz";
    case 93:
      return "zstd";
    default:
      return fmt::format("method {}", method);
  }
}

std::uint64_t le(const Bytes& b, std::uint64_t at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + std::uint64_t(i)];
  return v;
}

bool has_signature(const Bytes& b, std::uint64_t at, std::uint8_t a, std::uint8_t c) {
  return at <= b.size() && b.size() - at >= 4 && b[at] == 'P' && b[at + 1] == 'K' && b[at + 2] == a &&
         b[at + 3] == c;
}

// Where each entry's local header and data lie, from the central directory; libzip has
// already accepted the archive, so anything this walk cannot follow is an invalid zip.
// Several directory records sharing one stretch of data would let a small archive inflate
// the same stream again and again, so overlapping ranges refuse the archive.
Result<void> check_entry_ranges(const Bytes& b, std::uint64_t count) {
  const Error invalid("invalid zip", ErrorKind::InvalidData);
  if (b.size() < 22) return std::unexpected(invalid);
  std::uint64_t cd_offset = 0, cd_entries = 0;
  bool found = false;
  std::uint64_t lowest = b.size() - 22 > 65535 ? b.size() - 22 - 65535 : 0;
  for (std::uint64_t at = b.size() - 22 + 1; at-- > lowest;) {
    if (!has_signature(b, at, 5, 6)) continue;
    cd_entries = le(b, at + 10, 2);
    cd_offset = le(b, at + 16, 4);
    if ((cd_entries == 0xFFFF || cd_offset == 0xFFFFFFFF) && at >= 20 && has_signature(b, at - 20, 6, 7)) {
      std::uint64_t z64 = le(b, at - 20 + 8, 8);
      if (z64 > b.size() || b.size() - z64 < 56 || !has_signature(b, z64, 6, 6)) continue;
      cd_entries = le(b, z64 + 32, 8);
      cd_offset = le(b, z64 + 48, 8);
    }
    if (cd_entries == count && cd_offset <= at) {
      found = true;
      break;
    }
  }
  if (!found) return std::unexpected(invalid);

  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // [start, end) per entry
  ranges.reserve(std::size_t(count));
  std::uint64_t at = cd_offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!has_signature(b, at, 1, 2) || b.size() - at < 46) return std::unexpected(invalid);
    std::uint64_t comp = le(b, at + 20, 4), size = le(b, at + 24, 4), offset = le(b, at + 42, 4);
    std::uint64_t name_len = le(b, at + 28, 2), extra_len = le(b, at + 30, 2),
                  comment_len = le(b, at + 32, 2);
    std::uint64_t extra = at + 46 + name_len, next = extra + extra_len + comment_len;
    if (next > b.size()) return std::unexpected(invalid);
    for (std::uint64_t e = extra; e + 4 <= extra + extra_len;) {
      std::uint64_t id = le(b, e, 2), len = le(b, e + 2, 2), field = e + 4;
      if (field + len > extra + extra_len) break;
      if (id == 0x0001) {  // zip64 sizes and offset, each present only when its field is full
        for (std::uint64_t* v : {&size, &comp, &offset}) {
          if (*v != 0xFFFFFFFF) continue;
          if (field + 8 > e + 4 + len) return std::unexpected(invalid);
          *v = le(b, field, 8);
          field += 8;
        }
      }
      e += 4 + len;
    }
    at = next;
    // An entry whose header or data lies outside the archive shares nothing; reading it
    // fails on its own.
    if (!has_signature(b, offset, 3, 4) || b.size() - offset < 30) continue;
    std::uint64_t data = offset + 30 + le(b, offset + 26, 2) + le(b, offset + 28, 2);
    if (data > b.size() || comp > b.size() - data) continue;
    ranges.emplace_back(offset, data + comp);
  }
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) return fail("overlapping entries", ErrorKind::InvalidData);
  return {};
}

}  // namespace

// About a quarter of a millisecond of inflating.
constexpr std::uint64_t kInlineEntryBytes = 256u << 10;

struct ZipFileSystem::Archive {
  std::mutex mutex;
  Bytes bytes;
  zip_t* zip = nullptr;
  std::vector<std::string> names;                       // archive order
  std::unordered_map<std::string, zip_uint64_t> index;  // exact name -> entry
  std::string name;                                     // for errors; may be empty
  detail::Inflater inflater;                            // under the lock

  ~Archive() {
    if (zip) zip_discard(zip);
  }

  // An entry listed in the directory whose data libzip cannot read: the bare libzip text
  // ("Invalid argument") would name neither the entry nor the archive.
  std::unexpected<Error> damaged(const std::string& entry, std::string_view cause) const {
    const std::string where = this->name.empty() ? "the archive" : fmt::format("the archive {}", this->name);
    return fail(
        fmt::format("the entry {} of {} is damaged: {}", support::escaped_excerpt(entry), where, cause),
        ErrorKind::InvalidData);
  }

  // Under the lock.
  Result<Bytes> read(const std::string& name) {
    auto it = index.find(name);
    if (it == index.end())
      return fail(fmt::format("No such file: {}", support::escaped_excerpt(name)), ErrorKind::NotFound);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, it->second, 0, &st) < 0) return damaged(name, zip_strerror(zip));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxFileBytes)
      return fail(fmt::format("file too large: {}", support::escaped_excerpt(name)), ErrorKind::TooLarge);
    // Only these two: for them the stated size can be checked against the compressed
    // data (deflate expands at most about 1032:1), which other methods do not allow.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE)
      return fail(fmt::format("unsupported compression method: {}", compression_name(st.comp_method)),
                  ErrorKind::Unsupported);
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
      return fail(fmt::format("invalid zip entry: {}", support::escaped_excerpt(name)),
                  ErrorKind::InvalidData);
    // The compressed data lies inside the archive, whatever the record claims.
    const std::uint64_t compressed = std::min<std::uint64_t>(st.comp_size, bytes.size());
    const std::uint64_t most = st.comp_method == ZIP_CM_STORE ? compressed : compressed * 1032 + 64;
    if (st.size > most)
      return fail(fmt::format("size mismatch: {}", support::escaped_excerpt(name)), ErrorKind::InvalidData);
    if (detail::reads_whole(st)) {
      auto whole = inflater.read(zip, it->second, st, compressed);
      if (whole) return std::move(*whole);
      if (whole.error().size_mismatch)
        return fail(fmt::format("size mismatch: {}", support::escaped_excerpt(name)), ErrorKind::InvalidData);
      return damaged(name, whole.error().cause);
    }
    // One buffer of the stated size and one byte more, so that data running past the
    // stated size shows; reading to the end checks the CRC.
    Bytes out(std::size_t(st.size) + 1);
    auto got = detail::read_entry_into(zip, it->second, 0, out);
    if (!got) return damaged(name, got.error());
    const std::size_t len = *got;
    if (len != st.size)
      return fail(fmt::format("size mismatch: {}", support::escaped_excerpt(name)), ErrorKind::InvalidData);
    out.resize(len);
    return out;
  }

  // Under the lock. Whether the entry is small enough, by its record's stated and
  // compressed sizes, to be read where the caller runs; an unknown name fails as fast.
  bool small_entry(const std::string& name) const {
    auto it = index.find(name);
    if (it == index.end()) return true;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, it->second, 0, &st) < 0) return false;
    return (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) && st.size <= kInlineEntryBytes &&
           st.comp_size <= kInlineEntryBytes;
  }

  bool can_open(const std::string& name) {
    auto it = index.find(name);
    if (it == index.end()) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, it->second, 0, &st) < 0) return false;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return false;
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE)
      return false;
    return true;
  }
};

Result<ZipFileSystem> ZipFileSystem::open(Bytes bytes, std::string name) {
  if (bytes.size() > kMaxArchiveBytes) return fail("archive too large", ErrorKind::TooLarge);
  auto archive = std::make_shared<Archive>();
  archive->bytes = std::move(bytes);
  archive->name = std::move(name);
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &err);
  if (src == nullptr) {
    Error e(zip_error_strerror(&err), ErrorKind::InvalidData);
    zip_error_fini(&err);
    return std::unexpected(std::move(e));
  }
  archive->zip = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (archive->zip == nullptr) {
    zip_source_free(src);
    Error e(zip_error_strerror(&err), ErrorKind::InvalidData);
    zip_error_fini(&err);
    return std::unexpected(std::move(e));
  }
  zip_int64_t count = zip_get_num_entries(archive->zip, 0);
  if (count < 0 || std::uint64_t(count) > kMaxEntries) return fail("too many entries", ErrorKind::TooLarge);
  TRY(check_entry_ranges(archive->bytes, std::uint64_t(count)));
  const Bytes& held = archive->bytes;
  const std::vector<bool> nul = detail::names_with_nul(
      [&](std::uint64_t at, void* out, std::size_t len) {
        if (at > held.size() || len > held.size() - at) return false;
        std::memcpy(out, held.data() + at, len);
        return true;
      },
      held.size());
  std::string prefix;
  int folders = 0;
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    // Names are kept normalised as the folder source and extraction read them: "\\" is a
    // separator too; a name that leaves the root or names a drive or share is refused.
    const std::string stored = detail::entry_name(archive->zip, i);
    bool drive = false;
    auto parts = zip_entry_path(stored, &drive);
    if (!parts || drive || (i < nul.size() && nul[i])) return fail("invalid zip", ErrorKind::InvalidData);
    std::string name;
    for (std::string_view p : *parts) {
      if (!name.empty()) name += '/';
      name += p;
    }
    if (!name.empty() && (stored.back() == '/' || stored.back() == '\\')) name += '/';
    // A top-level folder entry: one component and its "/".
    if (!name.empty() && name.back() == '/' && name.find('/') == name.size() - 1) {
      ++folders;
      prefix = name;
    }
    // The second of two equal names could never be read.
    if (!archive->index.emplace(name, i).second)
      return fail(fmt::format("duplicate entry: {}", support::escaped_excerpt(name)), ErrorKind::InvalidData);
    archive->names.push_back(std::move(name));
  }
  if (folders != 1) prefix.clear();
  return ZipFileSystem(std::move(prefix), std::move(archive));
}

namespace {

// A small entry of an archive already in memory is inflated where the caller runs: the
// hop to the blocking pool and back costs about as much as inflating it. Only while no
// other read holds the archive, so that a worker never waits behind a large one.
std::optional<Result<Bytes>> read_small_here(ZipFileSystem::Archive& archive, const std::string& name) {
  std::unique_lock lock(archive.mutex, std::try_to_lock);
  if (!lock.owns_lock() || !archive.small_entry(name)) return std::nullopt;
  return archive.read(name);
}

}  // namespace

asio::awaitable<Result<Bytes>> ZipFileSystem::load_file(std::string path) {
  if (auto here = read_small_here(*archive_, prefix_ + path)) co_return std::move(*here);
  auto job = [archive = archive_, name = prefix_ + path]() {
    std::lock_guard lock(archive->mutex);
    return archive->read(name);
  };
  co_return co_await support::run_blocking(std::move(job));
}

asio::awaitable<Result<bool>> ZipFileSystem::exists(std::string path) {
  std::lock_guard lock(archive_->mutex);
  co_return archive_->can_open(prefix_ + path);
}

Result<std::vector<std::string>> ZipFileSystem::list_root() {
  std::lock_guard lock(archive_->mutex);
  std::vector<std::string> out;
  for (const std::string& name : archive_->names) {
    if (!name.starts_with(prefix_)) continue;
    std::string_view rest = std::string_view(name).substr(prefix_.size());
    if (rest.empty() || rest.find('/') != std::string_view::npos) continue;
    out.emplace_back(rest);
  }
  return out;
}

std::unique_ptr<FileSystem> ZipFileSystem::clone_box() const {
  return std::unique_ptr<FileSystem>(new ZipFileSystem(prefix_, archive_));
}

// ---- assets ----

void set_assets_folder(std::filesystem::path folder) {
  std::lock_guard lock(g_assets_mutex);
  g_assets_folder = std::move(folder);
}

std::filesystem::path assets_folder() {
  std::lock_guard lock(g_assets_mutex);
  return g_assets_folder;
}

asio::awaitable<Result<Bytes>> AssetFileSystem::load_file(std::string path) {
  std::string name = prefix_ + path;
  auto fd = open_regular(assets_folder(), name);
  if (!fd) co_return std::unexpected(std::move(fd).error());
  co_return co_await read_on_pool(std::move(*fd), std::move(name));
}

asio::awaitable<Result<bool>> AssetFileSystem::exists(std::string path) {
  co_return open_regular(assets_folder(), prefix_ + path).has_value();
}

std::unique_ptr<FileSystem> fs_from_assets(std::string prefix) {
  return std::make_unique<AssetFileSystem>(std::move(prefix));
}

std::optional<std::filesystem::path> find_assets_root() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  for (std::filesystem::path dir = exe.parent_path();; dir = dir.parent_path()) {
    struct stat st;
    if (::stat((dir / "assets").c_str(), &st) == 0) return dir;
    if (dir == dir.parent_path()) return std::nullopt;
  }
}

bool enter_assets_root(const std::filesystem::path& root) {
  if (::chdir(root.c_str()) == 0) return true;
  // Start-up goes on in the previous working folder rather than stopping.
  QUIL_WARN(kTarget, {tarvo_log::field("err", ::platform::os_error("", errno))},
            "cannot enter the assets root {}", root.string());
  return false;
}

void init_assets() {
  if (auto root = find_assets_root()) enter_assets_root(*root);
  set_assets_folder("assets");
}

// ---- overlay ----

asio::awaitable<Result<Bytes>> OverlayFileSystem::load_file(std::string path) {
  if (auto it = files_.find(path); it != files_.end()) co_return it->second;
  co_return co_await inner_->load_file(std::move(path));
}

asio::awaitable<Result<bool>> OverlayFileSystem::exists(std::string path) {
  auto inner = co_await inner_->exists(path);
  if (!inner || *inner) co_return inner;
  co_return files_.contains(path);
}

Result<std::vector<std::string>> OverlayFileSystem::list_root() {
  auto names = TRY(inner_->list_root());
  for (const auto& [name, bytes] : files_) names.push_back(name);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::unique_ptr<FileSystem> OverlayFileSystem::clone_box() const {
  support::panic("the overlay file system cannot be cloned");
}

// ---- constructors ----

Result<std::unique_ptr<FileSystem>> fs_from_path(const std::string& path) {
  struct stat st;
  if (path.find('\0') != std::string::npos) return fail("invalid path", ErrorKind::InvalidInput);
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(::platform::os_error("", errno));
  if (!S_ISREG(st.st_mode)) {
    auto dir = TRY(DirFileSystem::open(path));
    return std::unique_ptr<FileSystem>(std::make_unique<DirFileSystem>(std::move(dir)));
  }
  auto read = [&]() -> Result<Bytes> {
    if (std::uint64_t(st.st_size) > kMaxArchiveBytes) return fail("archive too large", ErrorKind::TooLarge);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(::platform::os_error("", errno));
    return read_all(fd.get(), kMaxArchiveBytes, "", "archive too large");
  };
  auto bytes = TRY(with_context(read(), [&] { return fmt::format("failed to read from {}", path); }));
  auto zip = TRY(with_context(ZipFileSystem::open(std::move(bytes), path),
                              [&] { return fmt::format("cannot open {} as zip archive", path); }));
  return std::unique_ptr<FileSystem>(std::make_unique<ZipFileSystem>(std::move(zip)));
}

asio::awaitable<Result<std::optional<std::string>>> keep_if_exists(FileSystem& fs, std::string& candidate) {
  auto present = co_await fs.exists(candidate);
  if (!present) co_return std::unexpected(std::move(present).error());
  if (!*present) co_return std::optional<std::string>();
  co_return std::optional<std::string>(std::exchange(candidate, std::string()));
}

}  // namespace engine::fs
