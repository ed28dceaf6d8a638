/*
 * Replaces a file by writing the new bytes to a temporary sibling, flushing it and renaming it
 * over the target, so that someone opening the target finds the old contents or the new ones, not
 * a part. Creation, rename and cleanup go through one folder descriptor, so they act on the same
 * folder even if its path changes meanwhile. A crash before the rename can leave the temporary
 * behind; the name check at the end recognises such leftovers and must change together with the
 * name format.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "platform/fd.h"
#include "platform/os_error.h"

namespace platform {

namespace {

using support::Error;
using support::ErrorKind;

// The errno of a failed step, 0 for success.
int code_of(const support::Result<void>& step) {
  if (step) return 0;
  const auto* system = step.error().payload<SystemError>();
  // An error that carries no SystemError must still come out non-zero, since the callers take 0
  // for success.
  return system ? system->code : EIO;
}

}  // namespace

// An error does not prove the old file is still there: when the last step, the folder flush,
// fails, the new contents are already in place.
support::Result<void> write_file_atomic(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view bytes, mode_t mode) {
  const std::string target(name);
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    // A name clash is retried, up to 17 tries in total; another error ends the loop at once.
    if (fd < 0 && (errno != EEXIST || attempt >= 16))
      return std::unexpected(os_error(fmt::format("cannot create a temporary file for {}", target), errno));
  }
  UniqueFd file(fd);
  auto cleanup = [&] { ::unlinkat(dir.get(), temp.c_str(), 0); };

  if (const int e = code_of(write_all(file.get(), bytes)); e != 0) {
    cleanup();
    return std::unexpected(os_error(fmt::format("cannot write {}", target), e));
  }
  // The data is flushed before the rename, or a crash could leave the target's name on incomplete
  // contents. The error code is taken before cleanup, whose unlinkat may change errno.
  if (const int e = ::fsync(file.get()) != 0 ? errno : code_of(file.close()); e != 0) {
    cleanup();
    return std::unexpected(os_error(fmt::format("cannot write {}", target), e));
  }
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
  std::string_view rest = file_name.substr(1 + name.size());
  if (rest[0] != '.' || rest.substr(17) != ".tmp") return false;
  for (char c : rest.substr(1, 16))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace platform
