#include "platform/presence_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fd.h"

namespace platform {

std::filesystem::path presence_socket_dir() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "/tmp";
}

std::optional<PresenceSocket> PresenceSocket::connect() {
  const auto dir = presence_socket_dir();
  const uid_t me = ::geteuid();
  for (int n = 0; n < 10; ++n) {
    const std::string path = (dir / ("discord-ipc-" + std::to_string(n))).string();
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path)) continue;
    // Another user could have put a socket here (TMPDIR and /tmp are shared): only ours is
    // spoken to, and only when the process listening on it runs as us as well.
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != me) continue;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) continue;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == me)
      return PresenceSocket(std::move(fd));
  }
  return std::nullopt;  // "discord ipc pipe not found"
}

bool PresenceSocket::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

bool PresenceSocket::receive(void* data, std::size_t size) {
  auto* at = static_cast<unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd_.get(), at, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= std::size_t(n);
  }
  return true;
}

std::optional<PresenceSocket> PresenceSocket::duplicate() const {
  UniqueFd copy(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) return std::nullopt;
  return PresenceSocket(std::move(copy));
}

void PresenceSocket::shut_down() { ::shutdown(fd_.get(), SHUT_RDWR); }

}  // namespace platform
