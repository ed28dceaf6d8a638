#include "platform/presence_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

int connect_presence_socket() {
  const auto dir = presence_socket_dir();
  const uid_t me = ::geteuid();
  for (int n = 0; n < 10; ++n) {
    const std::string path = (dir / ("discord-ipc-" + std::to_string(n))).string();
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path)) continue;
    // Another user could have put a socket here (TMPDIR and /tmp are shared): only ours is
    // spoken to, and only when the process listening on it runs as us as well.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != me) continue;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) continue;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == me)
      return fd.release();
  }
  return -1;  // "discord ipc pipe not found"
}

}  // namespace platform
