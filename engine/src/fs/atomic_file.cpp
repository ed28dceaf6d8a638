/*
 * Replaces a file in a folder so that readers see either the old bytes or the new ones, not a
 * half-written mix. The bytes go to a hidden temporary file in the same folder, are flushed, and
 * are then renamed over the target; the folder is flushed last. A failed write, flush or rename
 * removes the temporary, but a crash can leave one behind, and the name check at the end
 * recognises such leftovers by their shape alone, not by age.
 */
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace quil {

namespace {

using support::Error;
using support::ErrorKind;

Error os_error(std::string_view what, int e) {
  const ErrorKind kind = e == ENOENT || e == ENOTDIR ? ErrorKind::NotFound
                         : e == EACCES || e == EPERM ? ErrorKind::PermissionDenied
                                                     : ErrorKind::Io;
  return Error(fmt::format("{}: {} (os error {})", what, std::strerror(e), e), kind);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  // Gives up the descriptor even when closing fails, so the destructor cannot close it again after
  // an explicit call.
  int close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Returns 0 or the errno value; a short write just continues with the remaining bytes.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  return 0;
}

}  // namespace

support::Result<void> write_file_atomic(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view bytes, mode_t mode) {
  const std::string target(name);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(os_error(fmt::format("cannot open {}", folder.string()), errno));

  // A fresh name beside the target, so the rename stays within one file system.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    std::uint64_t r = 0;
    if (::getrandom(&r, sizeof r, 0) != sizeof r)
      r = std::uint64_t(::getpid()) * 1000003u + std::uint64_t(attempt);
    temp = fmt::format(".{}.{:016x}.tmp", target, r);
    fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name collision is retried, for at most 17 tries; any other error ends the loop at
    // once.
    if (fd < 0 && (errno != EEXIST || attempt >= 16))
      return std::unexpected(os_error(fmt::format("cannot create a temporary file for {}", target), errno));
  }
  Fd file(fd);
  auto cleanup = [&] { ::unlinkat(dir.get(), temp.c_str(), 0); };

  if (const int e = write_all(file.get(), bytes); e != 0) {
    cleanup();
    return std::unexpected(os_error(fmt::format("cannot write {}", target), e));
  }
  // Flushed before the rename, or a crash could leave the target name on incomplete data. The
  // errno is saved because the cleanup may overwrite it.
  if (::fsync(file.get()) != 0 || file.close() != 0) {
    const int e = errno;
    cleanup();
    return std::unexpected(os_error(fmt::format("cannot write {}", target), e));
  }
  // From here on the target holds the new bytes, even if the folder flush below reports an error.
  if (::renameat(dir.get(), temp.c_str(), dir.get(), target.c_str()) != 0) {
    const int e = errno;
    cleanup();
    return std::unexpected(os_error(fmt::format("cannot replace {}", target), e));
  }
  // The rename itself reaches the disk only with the folder.
  if (::fsync(dir.get()) != 0)
    return std::unexpected(os_error(fmt::format("cannot flush the folder of {}", target), errno));
  return {};
}

bool is_stale_atomic_temp(std::string_view file_name, std::string_view name) {
  // "." name "." 16 hex digits ".tmp"
  if (file_name.size() != name.size() + 22) return false;
  if (file_name[0] != '.' || file_name.substr(1, name.size()) != name) return false;
  // For the name "a.txt" the file name has 5 + 22 = 27 characters, leaving 21 here: a dot, 16
  // digits and ".tmp" from index 17.
  std::string_view rest = file_name.substr(1 + name.size());
  if (rest[0] != '.' || rest.substr(17) != ".tmp") return false;
  for (char c : rest.substr(1, 16))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace quil
