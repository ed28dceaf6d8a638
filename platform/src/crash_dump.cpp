/*
 * Provides the file steps for writing a crash dump: making its folder, opening the file, writing
 * bytes and copying the process's executable mappings into it. The functions are noexcept, use
 * fixed-size stack buffers and report failure through their return value. The folder has to be
 * made before the file is opened, as opening creates no folders.
 */
#include "platform/crash_dump.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool make_private_dirs(const char* path) noexcept {
  char text[4096];
  std::size_t size = 0;
  while (path[size] != '\0') {
    // Keeps room for the final NUL, so a path of 4095 characters is the longest accepted.
    if (size + 1 >= sizeof text) return false;
    text[size] = path[size];
    ++size;
  }
  text[size] = '\0';
  if (size == 0 || text[0] != '/') return false;
  // Each prefix "/a", "/a/b", ... in turn, by cutting the text at its separators.
  for (std::size_t i = 1; i <= size; ++i) {
    // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4, the end of the text counting as a
    // separator.
    if (i != size && text[i] != '/') continue;
    const char saved = text[i];
    text[i] = '\0';
    // EEXIST also comes back for a plain file, so the stat below checks that the whole path is a
    // folder. Folders already there keep their mode.
    if (::mkdir(text, 0700) != 0 && errno != EEXIST) return false;
    text[i] = saved;
  }
  struct stat st{};
  if (::stat(path, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

int open_dump_file(const char* path) noexcept {
  int fd;
  do {
    // O_NOFOLLOW refuses a link as the last path component. The mode applies on creation; an
    // existing file is emptied and keeps its own.
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_fully(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, as retrying it could loop forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool copy_executable_lines(int source, int fd) noexcept {
  char chunk[4096];
  // One line at a time; a path longer than this is cut, the address range stays whole.
  FixedText<1024> line;
  bool ok = true;
  const auto finish_line = [&] {
    // "start-end perms offset dev inode path": the fourth byte of perms is 'x' or '-'.
    const std::string_view v = line.view();
    const std::size_t space = v.find(' ');
    // In "1000-2000 r-xp" the space is at 9 and the 'x' at 12.
    if (space != std::string_view::npos && space + 3 < v.size() && v[space + 3] == 'x') {
      // `ok` comes last so that later lines are still written after one has failed.
      ok = write_fully(fd, v) && write_fully(fd, "\n") && ok;
    }
    line.clear();
  };
  for (;;) {
    const ssize_t n = ::read(source, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        finish_line();
      } else {
        line.append(std::string_view(&chunk[i], 1));
      }
    }
  }
  // A last line without a line break is still handled.
  if (!line.view().empty()) finish_line();
  return ok;
}

bool write_executable_mappings(int fd) noexcept {
  int maps;
  do {
    maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  } while (maps < 0 && errno == EINTR);
  if (maps < 0) return false;
  const bool ok = copy_executable_lines(maps, fd);
  ::close(maps);
  return ok;
}

std::uint64_t unix_seconds_now() noexcept {
  struct timespec ts{};
  // 0 stands for an unreadable clock or a time before 1970.
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(ts.tv_sec);
}

}  // namespace platform
