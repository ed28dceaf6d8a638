/*
 * Extracts zip archives, given as bytes or as an open descriptor, into a folder, and lets single
 * members be read through ZipReader. Either way the raw archive is first scanned for entry names
 * holding a NUL, then opened read-only with libzip. Extractor takes the entries in archive order
 * and creates folders and files relative to one root descriptor. Extraction and ZipReader share
 * one streaming loop that enforces the size limits on the bytes as they arrive. The first error
 * ends an extraction, and what was already written stays on disk.
 */
#include "engine/unzip.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "log/log.h"
#include "fs/zip_names.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/utf8_text.h"

namespace engine::ext {

using support::Error;
using support::ErrorKind;
using support::fail;
using support::Result;

namespace {

constexpr std::string_view kTarget = "quil::ext";

using Fd = ::platform::UniqueFd;

struct ZipCloser {
  // Closes the archive without writing anything back, and frees the source that it took over when
  // it was opened.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Opens `relative` beneath the folder `root`: no step, a link included, may leave it.
Result<Fd> open_beneath(int root, const std::string& relative, std::uint64_t flags) {
  // Must start zeroed: openat2 rejects a mode without O_CREAT.
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    // EAGAIN means the kernel could not rule out that a rename during the lookup led outside, so
    // the lookup is tried again. An empty path stands for the root itself.
    fd = ::syscall(SYS_openat2, root, relative.empty() ? "." : relative.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  if (fd >= 0) return Fd(int(fd));
  // EXDEV is how RESOLVE_BENEATH reports a step out of the root, whether by "..", an absolute path
  // or a link.
  if (errno == EXDEV) return fail("path traversal", ErrorKind::PathTraversal);
  return std::unexpected(::platform::os_error("", errno));
}

std::vector<std::string_view> names_of(std::string_view relative) {
  std::vector<std::string_view> out;
  // The views point into `relative`, which must outlive them.
  for (const fs::PathComponent& c : fs::split_path(relative))
    if (c.kind == fs::PathComponent::Kind::Name) out.push_back(c.text);
  return out;
}

// Makes the folder `relative` and its missing parents beneath `root`; an existing folder
// counts as made. Folders get the usual mode under the umask.
Result<void> make_dirs(int root, std::string_view relative) {
  std::string so_far;
  Fd parent = TRY(open_beneath(root, "", O_PATH | O_DIRECTORY));
  for (std::string_view name : names_of(relative)) {
    const std::string n(name);
    // Each call gets a single name and an open parent. For "a/b", "a" is made in the root and
    // opened, then "b" is made inside it.
    if (::mkdirat(parent.get(), n.c_str(), 0777) != 0 && errno != EEXIST)
      return std::unexpected(::platform::os_error("", errno));
    if (!so_far.empty()) so_far += '/';
    so_far += n;
    // Opened again from the root, so a link already standing at this name is still held beneath
    // it. If EEXIST was for a plain file, O_DIRECTORY makes this fail.
    parent = TRY(open_beneath(root, so_far, O_PATH | O_DIRECTORY));
  }
  return {};
}

// Creates or truncates the file `relative` beneath `root`. A link in its place is not
// followed: it could point anywhere.
Result<Fd> create_file(int root, std::string_view relative) {
  auto names = names_of(relative);
  // With no name left the path means the root folder, so the error is the one for writing to a
  // folder.
  if (names.empty()) return std::unexpected(::platform::os_error("", EISDIR));
  std::string parent_path;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (i) parent_path += '/';
    parent_path += names[i];
  }
  Fd parent = TRY(open_beneath(root, parent_path, O_PATH | O_DIRECTORY));
  const std::string last(names.back());
  // O_NOFOLLOW guards only the last name; the folders before it were resolved by open_beneath.
  int fd = ::openat(parent.get(), last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ELOOP) return fail("path traversal", ErrorKind::PathTraversal);
  if (fd < 0) return std::unexpected(::platform::os_error("", errno));
  return Fd(fd);
}

Result<void> write_all(int fd, const char* data, std::size_t len) {
  return ::platform::write_all(fd, {data, len});
}

std::string zip_error_text(zip_error_t* err) {
  // The text is copied first because zip_error_fini may free the buffer it lives in. Callers must
  // not finish the error a second time.
  std::string text = zip_error_strerror(err);
  zip_error_fini(err);
  return text;
}

using Sink = std::function<Result<void>(std::span<const char>)>;

// Streams an entry chunk by chunk. The sizes in the headers are only claims: the caps count
// what really arrives, and data beyond the stated size is an error.
Result<std::uint64_t> stream_entry(zip_t* zip, zip_uint64_t i, zip_file_t* file, std::uint64_t max_bytes,
                                   const std::string& name, std::vector<char>& buffer, const Sink& sink) {
  zip_stat_t st;
  zip_stat_init(&st);
  // An entry whose size libzip does not know is refused, as there would be nothing to check the
  // data against.
  if (zip_stat_index(zip, i, 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
    return fail(zip_strerror(zip), ErrorKind::InvalidData);
  std::uint64_t written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) return fail(zip_file_strerror(file), ErrorKind::InvalidData);
    if (n == 0) break;
    const std::uint64_t len = std::uint64_t(n);
    // Both checks come before the sink, so it never gets bytes past a limit. With a cap of 100 and
    // 80 written, a chunk of 30 fails and the sink keeps the first 80.
    if (written + len > max_bytes)
      return fail(fmt::format("file too large: {}", support::escaped_excerpt(name)), ErrorKind::TooLarge);
    if (written + len > st.size)
      return fail(fmt::format("{}: more data than its stated size", support::escaped_excerpt(name)),
                  ErrorKind::InvalidData);
    TRY(sink(std::span<const char>(buffer.data(), std::size_t(n))));
    written += len;
  }
  if (written != st.size)
    return fail(fmt::format("{}: less data than its stated size", support::escaped_excerpt(name)),
                ErrorKind::InvalidData);
  return written;
}

std::vector<bool> nul_names_in(std::span<const std::uint8_t> archive) {
  return fs::detail::names_with_nul(
      [&](std::uint64_t at, void* out, std::size_t len) {
        // Compared in two steps because at + len could overflow; the subtraction is reached only
        // when `at` is within the archive.
        if (at > archive.size() || len > archive.size() - at) return false;
        std::memcpy(out, archive.data() + at, len);
        return true;
      },
      archive.size());
}

Result<zip_t*> open_buffer(std::span<const std::uint8_t> archive) {
  zip_error_t err;
  zip_error_init(&err);
  // An empty buffer is passed as none: libzip never frees what it was handed then.
  zip_source_t* src =
      zip_source_buffer_create(archive.empty() ? nullptr : archive.data(), archive.size(), 0, &err);
  if (src == nullptr) return fail(zip_error_text(&err), ErrorKind::InvalidData);
  zip_error_fini(&err);
  zip_error_init(&err);
  zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &err);
  // libzip takes over the source only when opening succeeds, so it is freed here on failure. The
  // archive bytes are not copied and must outlive the returned handle.
  if (zip == nullptr) {
    zip_source_free(src);
    return fail(zip_error_text(&err), ErrorKind::InvalidData);
  }
  zip_error_fini(&err);
  return zip;
}

// Does one extraction: it owns the open archive, while the target folder is only referred to and
// must outlive it. The running total is never reset, so an object is meant for a single run.
class Extractor {
 public:
  Extractor(zip_t* zip, std::vector<bool> nul, const fs::Dir& target, const UnzipLimits& limits)
      : zip_(zip), nul_(std::move(nul)), target_(target), limits_(limits) {}

  Result<void> run(bool strip_root) {
    const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    if (count < 0) return fail(zip_strerror(zip_.get()), ErrorKind::InvalidData);
    if (std::uint64_t(count) > limits_.entries) return fail("too many entries", ErrorKind::TooLarge);
    Fd root(::open(target_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) return std::unexpected(::platform::os_error("", errno));
    // Only borrowed: `root` closes the descriptor when run returns, so the helpers below may use
    // it only during run.
    root_fd_ = root.get();

    std::vector<std::string> names(static_cast<std::size_t>(count));
    // The names are all read before anything is written, because the common root depends on every
    // one of them.
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) names[i] = fs::detail::entry_name(zip_.get(), i);
    const std::string root_name = strip_root ? common_root(names) : std::string();
    QUIL_DEBUG(kTarget, "root is {}", root_name);
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) TRY(entry(i, names[i], root_name));
    return {};
  }

 private:
  static std::string common_root(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    const std::string* shortest = &names[0];
    for (const std::string& n : names)
      if (n.size() < shortest->size()) shortest = &n;
    // Only a folder entry that begins every name counts as the root. "pkg/", "pkg/a.txt" and
    // "pkg/b/" give "pkg/"; without the entry "pkg/" itself nothing is stripped.
    if (shortest->empty() || shortest->back() != '/') return {};
    for (const std::string& n : names)
      if (!n.starts_with(*shortest)) return {};
    return *shortest;
  }

  Result<void> entry(zip_uint64_t i, const std::string& stored, const std::string& root) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_.get(), i, 0));
    if (!file) return fail(zip_strerror(zip_.get()), ErrorKind::InvalidData);
    if (i < nul_.size() && nul_[i]) return fail("invalid zip", ErrorKind::InvalidData);
    // A name that cannot be turned into a path fails the whole extraction, not just this entry.
    auto parts = TRY(fs::zip_entry_path(stored));
    std::string path;
    for (std::string_view p : parts) {
      if (!path.empty()) path += '/';
      path += p;
    }
    QUIL_DEBUG(kTarget, "entry: {}", path);
    const bool folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
    if (folder) {
      // The stripped root is the target folder itself, so there is nothing to make.
      if (stored == root) return {};
      if (!root.empty() && !path.starts_with(root)) return {};
      const std::string rel = path.substr(root.size());
      QUIL_DEBUG(kTarget, "mkdir: {}", rel);
      // The joined path is not used; the call is there for its error.
      TRY(fs::join_inside(target_.path(), rel));
      return make_dirs(root_fd_, rel);
    }
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip_.get(), i, 0, &host, &attributes) == 0) {
      // The upper 16 bits hold the Unix mode, and 0xA000 there marks a symbolic link. A link with
      // mode 0xA1FF matches and is skipped without an error, while a plain file with 0x81A4 leaves
      // 0x8000 and goes on.
      const std::uint32_t mode = attributes >> 16;
      if (mode != 0 && (mode & 0xA000) == 0xA000) return {};
    }
    if (!root.empty() && !path.starts_with(root)) return {};
    // With the root "pkg/", the path "pkg/b/a.txt" gives "b/a.txt", and its parent is "b". A file
    // at the top has an empty parent, which means the target.
    const std::string rel = path.substr(root.size());
    const std::size_t slash = rel.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    // create_file opens the parent but does not make it, so missing folders are made first. This
    // covers archives that have no folder entries.
    if (!TRY(fs::exists_inside(target_, parent))) {
      QUIL_DEBUG(kTarget, "mkdir {}", parent);
      TRY(fs::join_inside(target_.path(), parent));
      TRY(make_dirs(root_fd_, parent));
    }
    QUIL_DEBUG(kTarget, "create {}", rel);
    TRY(fs::join_inside(target_.path(), rel));
    Fd out = TRY(create_file(root_fd_, rel));
    TRY(copy(i, file.get(), out.get(), rel));
    // Released before closing so the destructor does not close it again, and checked because a
    // write error may show up only here.
    if (::close(out.release()) != 0) return std::unexpected(::platform::os_error("", errno));
    return {};
  }

  // Streams the entry into the file; the whole call's cap counts across entries.
  Result<void> copy(zip_uint64_t i, zip_file_t* file, int out, const std::string& rel) {
    TRY(stream_entry(zip_.get(), i, file, limits_.file_bytes, rel, buffer_, [&](std::span<const char> chunk) {
      // stream_entry caps this one entry, while total_ carries over from earlier ones. With a
      // total limit of 100 and 70 already written, a chunk of 40 is refused before it reaches the
      // file.
      if (total_ + chunk.size() > limits_.total_bytes)
        return Result<void>(fail("archive too large", ErrorKind::TooLarge));
      total_ += chunk.size();
      return write_all(out, chunk.data(), chunk.size());
    }));
    return {};
  }

  std::unique_ptr<zip_t, ZipCloser> zip_;
  std::vector<bool> nul_;
  const fs::Dir& target_;
  UnzipLimits limits_;
  int root_fd_ = -1;
  std::uint64_t total_ = 0;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
};

// Takes over `src`: it is freed here if opening fails, and otherwise belongs to the archive that
// Extractor closes.
Result<void> extract(zip_source_t* src, std::vector<bool> nul, const fs::Dir& target, bool strip_root,
                     const UnzipLimits& limits) {
  zip_error_t err;
  zip_error_init(&err);
  zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (zip == nullptr) {
    zip_source_free(src);
    return fail(zip_error_text(&err), ErrorKind::InvalidData);
  }
  zip_error_fini(&err);
  return Extractor(zip, std::move(nul), target, limits).run(strip_root);
}

}  // namespace

Result<void> unzip_into(std::span<const std::uint8_t> archive, const fs::Dir& target, bool strip_root,
                        const UnzipLimits& limits) {
  auto nul = nul_names_in(archive);
  zip_t* zip = TRY(open_buffer(archive));
  return Extractor(zip, std::move(nul), target, limits).run(strip_root);
}

namespace {

// The archive of an open file read through libzip's buffered file source (8 KiB), never
// whole: its source, and which entry names hold a NUL. The caller's descriptor stays open.
struct FdSource {
  // A plain pointer with no owner: whoever receives it must open an archive from it or free it.
  zip_source_t* src = nullptr;
  std::vector<bool> nul;
};

Result<FdSource> fd_source(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::unexpected(::platform::os_error("", errno));
  FdSource out;
  out.nul = fs::detail::names_with_nul(
      [&](std::uint64_t at, void* dest, std::size_t len) {
        auto* p = static_cast<char*>(dest);
        while (len > 0) {
          // pread leaves the descriptor's offset alone and may return fewer bytes than asked,
          // hence the loop. Reaching the end of the file early counts as failure.
          ssize_t n = ::pread(fd, p, len, off_t(at));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          p += n;
          at += std::uint64_t(n);
          len -= std::size_t(n);
        }
        return true;
      },
      std::uint64_t(st.st_size));
  // libzip reads through its own stream, which it closes.
  Fd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (own.get() < 0) return std::unexpected(::platform::os_error("", errno));
  std::FILE* file = ::fdopen(own.get(), "rb");
  if (file == nullptr) return std::unexpected(::platform::os_error("", errno));
  // From here the stream closes the descriptor; without the release it would be closed twice.
  own.release();
  // The buffer must be set before the stream is first read.
  std::setvbuf(file, nullptr, _IOFBF, 8192);
  zip_error_t err;
  zip_error_init(&err);
  // Start 0 and length -1 cover the whole file. On success the source owns the stream; on failure
  // it is closed below.
  out.src = zip_source_filep_create(file, 0, -1, &err);
  if (out.src == nullptr) {
    std::fclose(file);
    return fail(zip_error_text(&err), ErrorKind::InvalidData);
  }
  zip_error_fini(&err);
  return out;
}

}  // namespace

Result<void> unzip_into(int fd, const fs::Dir& target, bool strip_root, const UnzipLimits& limits) {
  FdSource source = TRY(fd_source(fd));
  return extract(source.src, std::move(source.nul), target, strip_root, limits);
}

// The buffer is shared by all reads of one reader, so a sink must not start another read on it,
// and the chunk it gets is valid only during that call.
struct ZipReader::Impl {
  std::unique_ptr<zip_t, ZipCloser> zip;
  std::vector<char> buffer = std::vector<char>(1 << 16);
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl, std::vector<Member> members)
    : impl_(std::move(impl)), members_(std::move(members)) {}
// The moves and the destructor are defined here because Impl is a complete type only in this file.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::from_zip(zip_t* opened, const std::vector<bool>& nul) {
  auto impl = std::make_unique<Impl>();
  // Ownership is taken before anything can fail, so the early returns below also close the
  // archive.
  impl->zip.reset(opened);
  zip_t* zip = impl->zip.get();
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0) return fail(zip_strerror(zip), ErrorKind::InvalidData);
  // Checked before the count is used to size the vector.
  if (std::uint64_t(count) > fs::kMaxEntries) return fail("too many entries", ErrorKind::TooLarge);
  std::vector<Member> members(static_cast<std::size_t>(count));
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    Member& m = members[i];
    m.name = fs::detail::entry_name(zip, i);
    // A bad name is only flagged here, where Extractor would fail. read does not look at the flag,
    // so callers must test it before using the name as a path.
    m.safe = !(i < nul.size() && nul[i]) && fs::zip_entry_path(m.name).has_value();
    m.folder = !m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\');
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    // For other systems the upper bits need not be a Unix mode, so unix_mode keeps its initial
    // value.
    if (zip_file_get_external_attributes(zip, i, 0, &host, &attributes) == 0 && host == ZIP_OPSYS_UNIX)
      m.unix_mode = attributes >> 16;
  }
  return ZipReader(std::move(impl), std::move(members));
}

Result<ZipReader> ZipReader::open(std::span<const std::uint8_t> archive) {
  const auto nul = nul_names_in(archive);
  // The reader goes on reading from the caller's bytes, so they must stay unchanged for as long as
  // it lives.
  return from_zip(TRY(open_buffer(archive)), nul);
}

Result<ZipReader> ZipReader::open(int fd) {
  FdSource source = TRY(fd_source(fd));
  zip_error_t err;
  zip_error_init(&err);
  zip_t* zip = zip_open_from_source(source.src, ZIP_RDONLY, &err);
  if (zip == nullptr) {
    zip_source_free(source.src);
    return fail(zip_error_text(&err), ErrorKind::InvalidData);
  }
  zip_error_fini(&err);
  return from_zip(zip, source.nul);
}

Result<void> ZipReader::read(std::size_t index, std::uint64_t max_bytes, const Sink& sink) {
  zip_t* zip = impl_->zip.get();
  // An index out of range already fails here, before members_ is accessed.
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip, index, 0));
  if (!file) return fail(zip_strerror(zip), ErrorKind::InvalidData);
  // The size checks run while data flows, so on an error the sink may already hold part of the
  // member. The cap applies to this read alone; nothing is added up between calls.
  TRY(stream_entry(zip, index, file.get(), max_bytes, members_.at(index).name, impl_->buffer, sink));
  return {};
}

}  // namespace engine::ext
