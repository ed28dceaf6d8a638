#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fd.h"
#include "platform/os_error.h"

namespace platform {

namespace {

support::Result<sockaddr_un> socket_address(const std::filesystem::path& folder) {
  const std::string path = TRY(handover_socket_path(folder));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

}  // namespace

support::Result<std::filesystem::path> instance_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path folder =
      runtime && *runtime ? std::filesystem::path(runtime) / "tarvo"
                          : std::filesystem::path("/tmp/tarvo-" + std::to_string(::geteuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(os_error("create " + folder.string(), errno));
  // /tmp is shared: a folder someone else made, or a link to one, is never used.
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0)
    return std::unexpected(os_error("inspect " + folder.string(), errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return support::failf(support::ErrorKind::Io, "{} is not a private folder of this user", folder.string());
  return folder;
}

support::Result<InstanceLockFile> InstanceLockFile::open(const std::filesystem::path& folder) {
  const auto path = folder / "instance.lock";
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(os_error("open " + path.string(), errno));
  return InstanceLockFile(folder, std::move(fd));
}

support::Result<InstanceLock> InstanceLockFile::lock() {
  if (locked_) return InstanceLock::Acquired;
  const auto path = folder_ / "instance.lock";
  // Each round follows one removal by an ending instance; a file that keeps changing
  // under us is someone else's game, not a lock.
  for (int round = 0; round < 16; ++round) {
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return InstanceLock::Held;
      return std::unexpected(os_error("lock " + path.string(), errno));
    }
    struct stat held{};
    struct stat named{};
    if (::fstat(fd_.get(), &held) != 0) return std::unexpected(os_error("inspect " + path.string(), errno));
    if (::lstat(path.c_str(), &named) != 0) {
      if (errno != ENOENT) return std::unexpected(os_error("inspect " + path.string(), errno));
    } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      locked_ = true;
      return InstanceLock::Acquired;
    }
    // The file was removed (and maybe made anew) after we opened it: take the one there now.
    auto fresh = TRY(open(folder_));
    fd_ = std::move(fresh.fd_);
  }
  return support::failf(support::ErrorKind::Io, "{} keeps being replaced", path.string());
}

void InstanceLockFile::remove_and_unlock() {
  if (!locked_) return;
  // The socket first: once the lock is gone the next instance may bind its own.
  if (auto socket = handover_socket_path(folder_)) ::unlink(socket->c_str());
  ::unlink((folder_ / "instance.lock").c_str());
  fd_.reset();
  locked_ = false;
}

namespace {

std::mutex held_lock;
std::vector<InstanceLockFile>& held_locks() {
  static std::vector<InstanceLockFile> held;
  return held;
}

}  // namespace

support::Result<InstanceLock> acquire_instance_lock(const std::filesystem::path& folder) {
  auto file = TRY(InstanceLockFile::open(folder));
  const InstanceLock got = TRY(file.lock());
  if (got == InstanceLock::Acquired) {
    std::lock_guard guard(held_lock);
    held_locks().push_back(std::move(file));
  }
  return got;
}

void release_instance_lock() {
  std::lock_guard guard(held_lock);
  for (InstanceLockFile& file : held_locks()) file.remove_and_unlock();
  held_locks().clear();
}

support::Result<std::string> handover_socket_path(const std::filesystem::path& folder) {
  std::string path = (folder / "deeplink.sock").string();
  if (path.size() >= sizeof(sockaddr_un{}.sun_path))
    return support::failf(support::ErrorKind::Io, "socket path too long: {}", path);
  return path;
}

support::Result<void> send_handover(const std::filesystem::path& folder, const std::string& text) {
  const sockaddr_un addr = TRY(socket_address(folder));
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(os_error("socket", errno));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return std::unexpected(os_error("connect", errno));
  ucred peer{};
  socklen_t len = sizeof peer;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid())
    return support::fail("the listener runs as another user", support::ErrorKind::Io);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd.get(), text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(os_error("send", n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  ::shutdown(fd.get(), SHUT_WR);
  return {};
}

support::Result<HandoverListener> HandoverListener::bind(const std::filesystem::path& folder,
                                                         HandoverLimits limits) {
  const sockaddr_un addr = TRY(socket_address(folder));
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(os_error("socket", errno));
  // Only the lock holder gets here, so a socket file left behind is a dead instance's.
  ::unlink(addr.sun_path);
  const mode_t old = ::umask(0177);
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int code = errno;
  ::umask(old);
  if (bound != 0) return std::unexpected(os_error("bind", code));
  if (::listen(fd.get(), 8) != 0) return std::unexpected(os_error("listen", errno));
  return HandoverListener(std::move(fd), limits);
}

support::Result<std::optional<std::string>> HandoverListener::receive() {
  int accepted = -1;
  do {
    accepted = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
  } while (accepted < 0 && (errno == EINTR || errno == ECONNABORTED));
  if (accepted < 0) return std::unexpected(os_error("accept", errno));
  UniqueFd peer_fd(accepted);
  ucred peer{};
  socklen_t len = sizeof peer;
  if (::getsockopt(peer_fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid())
    return std::optional<std::string>();
  std::string message;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + limits_.peer_time;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::optional<std::string>();
    pollfd p{peer_fd.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::optional<std::string>();
    const ssize_t n = ::recv(peer_fd.get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::optional<std::string>();
    if (n == 0) break;
    if (message.size() + static_cast<std::size_t>(n) > limits_.max_message)
      return std::optional<std::string>();
    message.append(buffer, static_cast<std::size_t>(n));
  }
  if (message.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(message));
}

std::optional<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

}  // namespace platform
