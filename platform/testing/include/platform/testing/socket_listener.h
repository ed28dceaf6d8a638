#pragma once
// A stand-in for a local client that listens on a Unix-domain stream socket (the presence
// client): a test accepts one connection at a time and reads or writes raw bytes on it.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace platform::testing {

class SocketListener {
 public:
  explicit SocketListener(const std::string& path) : listen_fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (listen_fd_ >= 0 && (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
                            ::listen(listen_fd_, 4) != 0)) {
      ::close(listen_fd_);
      listen_fd_ = -1;
    }
  }
  ~SocketListener() {
    if (conn_ >= 0) ::close(conn_);
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  SocketListener(const SocketListener&) = delete;
  SocketListener& operator=(const SocketListener&) = delete;

  bool ok() const { return listen_fd_ >= 0; }

  // Takes the next connection when one comes in time.
  bool accept(std::chrono::milliseconds timeout) {
    if (!readable(listen_fd_, timeout)) return false;
    if (conn_ >= 0) ::close(conn_);
    conn_ = ::accept(listen_fd_, nullptr, nullptr);
    return conn_ >= 0;
  }

  // Exactly n bytes, or nothing when they do not come in time (or the stream ends).
  std::optional<std::string> read_bytes(std::size_t n, std::chrono::milliseconds timeout) {
    std::string out(n, '\0');
    std::size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got < n) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds(0) || !readable(conn_, left)) return std::nullopt;
      const ssize_t r = ::recv(conn_, out.data() + got, n - got, 0);
      if (r <= 0) return std::nullopt;
      got += static_cast<std::size_t>(r);
    }
    return out;
  }

  // True when the other side closed its end: the stream ends without more data.
  bool sees_end(std::chrono::milliseconds timeout) {
    if (!readable(conn_, timeout)) return false;
    char c;
    return ::recv(conn_, &c, 1, 0) == 0;
  }

  bool send(std::string_view bytes) {
    return ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

 private:
  static bool readable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
  }

  int listen_fd_;
  int conn_ = -1;
};

}  // namespace platform::testing
