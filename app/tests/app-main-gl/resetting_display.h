#pragma once
// An X display of the test's own in front of the one it runs on, acting like a server that
// resets when its last client leaves: the first connection that arrives after the last
// client closed is refused (its setup request is read, then it is closed unanswered), as
// such a server refuses while it resets. Every other connection is forwarded byte for byte,
// with any descriptors passed along, to the display the test runs on.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/fd.h"
#include "support/testing/eventually.h"

namespace appmaingl {

// A display number no server uses, held by its lock file as X servers hold theirs, so
// that no server started meanwhile (xvfb-run -a looks for a free number the same way)
// takes it.
class FreeDisplay {
 public:
  FreeDisplay() {
    for (int n = 600; n < 1000 && number_ < 0; ++n) {
      const std::string lock = lock_path(n);
      platform::UniqueFd fd(::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444));
      if (!fd) continue;
      static_cast<void>(platform::write_all(fd.get(), fmt::format("{:>10}\n", ::getpid())));
      if (std::filesystem::exists(fmt::format("/tmp/.X11-unix/X{}", n))) {
        ::unlink(lock.c_str());
        continue;
      }
      number_ = n;
    }
  }
  ~FreeDisplay() {
    if (number_ >= 0) ::unlink(lock_path(number_).c_str());
  }
  FreeDisplay(const FreeDisplay&) = delete;
  FreeDisplay& operator=(const FreeDisplay&) = delete;

  // -1 when every number tried was taken.
  int number() const { return number_; }

 private:
  static std::string lock_path(int n) { return fmt::format("/tmp/.X{}-lock", n); }
  int number_ = -1;
};

// The local display DISPLAY names, ":N" or ":N.S": N and the ".S" part; none for any other.
struct LocalDisplay {
  int number = -1;
  std::string screen;

  static std::optional<LocalDisplay> from_environment() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] != ':') return std::nullopt;
    const std::string text = name + 1;
    const auto dot = text.find('.');
    const std::string digits = text.substr(0, dot);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return LocalDisplay{std::stoi(digits), dot == std::string::npos ? "" : text.substr(dot)};
  }
};

class ResettingDisplay {
 public:
  // `folder` receives the authority file of the test's display. failure() says why the
  // display could not be set up.
  ResettingDisplay(const LocalDisplay& upstream, const std::filesystem::path& folder) : upstream_(upstream) {
    if (display_.number() < 0) {
      failure_ = "no free display number";
      return;
    }
    listener_ = platform::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The abstract name that X clients on Linux try first; nothing is left in /tmp.
    const sockaddr_un address = abstract_address(display_.number());
    if (!listener_ ||
        ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), length(address)) != 0 ||
        ::listen(listener_.get(), 16) != 0) {
      failure_ = fmt::format("cannot listen as display {}: {}", display_.number(), std::strerror(errno));
      return;
    }
    if (!write_authority(folder)) return;
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~ResettingDisplay() {
    if (listener_) ::shutdown(listener_.get(), SHUT_RDWR);  // ends the waiting accept
    if (acceptor_.joinable()) acceptor_.join();
    // No connection is added from here on; the pumps take the lock as they end.
    for (Connection& c : connections_) {
      ::shutdown(c.client.get(), SHUT_RDWR);
      ::shutdown(c.server.get(), SHUT_RDWR);
    }
    for (Connection& c : connections_) {
      if (c.to_server.joinable()) c.to_server.join();
      if (c.to_client.joinable()) c.to_client.join();
    }
  }
  ResettingDisplay(const ResettingDisplay&) = delete;
  ResettingDisplay& operator=(const ResettingDisplay&) = delete;

  const std::string& failure() const { return failure_; }

  // What a client of this display adds to its environment.
  std::vector<std::string> environment() const {
    std::vector<std::string> env{fmt::format("DISPLAY=:{}{}", display_.number(), upstream_.screen)};
    if (authority_) env.push_back("XAUTHORITY=" + authority_->string());
    return env;
  }

  std::string display_name() const { return fmt::format(":{}{}", display_.number(), upstream_.screen); }

  // Whether the X resource `id` (a window, say) was made by a client of this display: its
  // id lies in the range the server gave that client's connection.
  bool made_here(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    for (const Connection& c : connections_) {
      // The setup reply: success 1, then at byte 12 the id base and at 16 the id mask, in
      // the byte order the client asked for.
      if (c.client_head.empty() || c.server_head.size() < 20 || c.server_head[0] != 1) continue;
      const bool little = c.client_head[0] == 'l';
      const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
          const auto byte = static_cast<unsigned char>(c.server_head[at + (little ? 3 - i : i)]);
          v = (v << 8) | byte;
        }
        return v;
      };
      if ((id & ~static_cast<std::uint64_t>(word(16))) == word(12)) return true;
    }
    return false;
  }

  // Connections refused so far.
  int refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
  }

 private:
  struct Connection {
    platform::UniqueFd client;
    platform::UniqueFd server;
    bool client_gone = false;
    // The first bytes each way: the setup request and its reply.
    std::string client_head;
    std::string server_head;
    std::thread to_server;
    std::thread to_client;
  };

  // An abstract name counts its length: no trailing zeros, as X clients connect.
  static sockaddr_un abstract_address(int n) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = fmt::format("/tmp/.X11-unix/X{}", n);
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] stays 0
    return address;
  }
  static socklen_t length(const sockaddr_un& address) {
    const bool abstract = address.sun_path[0] == '\0';
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + abstract +
                                  std::strlen(address.sun_path + abstract));
  }

  platform::UniqueFd connect_upstream() const {
    sockaddr_un abstract = abstract_address(upstream_.number);
    sockaddr_un path{};
    path.sun_family = AF_UNIX;
    const std::string file = fmt::format("/tmp/.X11-unix/X{}", upstream_.number);
    std::memcpy(path.sun_path, file.data(), file.size());
    for (const sockaddr_un* a : {&abstract, &path}) {
      platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      if (fd && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(a), length(*a)) == 0) return fd;
    }
    return {};
  }

  // The server the test runs on asks for the cookie its authority file holds for its own
  // number: the same entries again under this display's number.
  bool write_authority(const std::filesystem::path& folder) {
    const char* source = std::getenv("XAUTHORITY");
    if (source == nullptr || *source == '\0') return true;  // the server asks for none
    std::ifstream in(source, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string upstream_number = std::to_string(upstream_.number);
    const std::string own_number = std::to_string(display_.number());
    // Each entry: a 16-bit family, then address, number, name and data, each a 16-bit
    // big-endian length and its bytes.
    std::string copies;
    std::size_t at = 0;
    const auto field = [&](std::string* out) {
      if (at + 2 > bytes.size()) return false;
      const std::size_t n =
          (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
      if (at + 2 + n > bytes.size()) return false;
      *out = bytes.substr(at + 2, n);
      at += 2 + n;
      return true;
    };
    const auto counted = [](const std::string& s) {
      return std::string{static_cast<char>(s.size() >> 8), static_cast<char>(s.size() & 0xff)} + s;
    };
    while (at < bytes.size()) {
      if (at + 2 > bytes.size()) break;
      const std::string family = bytes.substr(at, 2);
      at += 2;
      std::string address, number, name, data;
      if (!field(&address) || !field(&number) || !field(&name) || !field(&data)) break;
      if (number == upstream_number)
        copies += family + counted(address) + counted(own_number) + counted(name) + counted(data);
    }
    authority_ = folder / "Xauthority";
    std::ofstream out(*authority_, std::ios::binary);
    out << bytes << copies;
    if (!out.flush()) {
      failure_ = "cannot write " + authority_->string();
      return false;
    }
    return true;
  }

  void accept_loop() {
    for (;;) {
      platform::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // the listener was shut down
      }
      std::unique_lock lock(mutex_);
      if (served_since_reset_ && !has_client()) {
        // The last client has left: the server is resetting.
        served_since_reset_ = false;
        ++refused_;
        lock.unlock();
        refuse(std::move(client));
        continue;
      }
      served_since_reset_ = true;
      platform::UniqueFd server = connect_upstream();
      if (!server) continue;  // the client sees its connection closed
      Connection& c = connections_.emplace_back();
      c.client = std::move(client);
      c.server = std::move(server);
      c.to_server = std::thread([this, &c] { pump(c.client.get(), c.server.get(), &c, &c.client_head); });
      c.to_client =
          std::thread([this, &c] { pump(c.server.get(), c.client.get(), nullptr, &c.server_head); });
    }
  }

  // Whether a client is still connected. A client that closed is gone from the moment its
  // close returned, whether or not its pump has read the end yet, so a connection made
  // right after the last one closed is always seen as the first after the reset.
  bool has_client() const {
    for (const Connection& c : connections_) {
      if (c.client_gone) continue;
      pollfd p{c.client.get(), POLLRDHUP, 0};
      if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) continue;
      return true;
    }
    return false;
  }

  // Waits for the client's setup request, so that it is not cut off while writing it, and
  // closes the connection without a reply.
  static void refuse(platform::UniqueFd client) {
    pollfd p{client.get(), POLLIN, 0};
    constexpr auto limit =
        std::chrono::duration_cast<std::chrono::milliseconds>(support::testing::kHangLimit);
    if (::poll(&p, 1, static_cast<int>(limit.count())) == 1) {
      char request[4096];
      static_cast<void>(::recv(client.get(), request, sizeof request, MSG_DONTWAIT));
    }
  }

  // Copies `from` to `to` until `from` ends, passing descriptors along (a client may hand
  // the server shared memory), and keeps the first bytes in `head`; then ends the other
  // side's writing. `connection` is set on the client's side, whose end marks the client
  // gone.
  void pump(int from, int to, Connection* connection, std::string* head) {
    for (;;) {
      char bytes[65536];
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
      iovec io{bytes, sizeof bytes};
      msghdr message{};
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t n = ::recvmsg(from, &message, MSG_CMSG_CLOEXEC);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (std::lock_guard lock(mutex_); head->size() < 32)
        head->append(bytes, std::min<std::size_t>(static_cast<std::size_t>(n), 32 - head->size()));
      std::vector<platform::UniqueFd> passed;
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
          int fd = -1;
          std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
          passed.emplace_back(fd);
        }
      }
      if (!send_all(to, bytes, static_cast<std::size_t>(n), passed)) break;
    }
    if (connection != nullptr) {
      std::lock_guard lock(mutex_);
      connection->client_gone = true;
    }
    ::shutdown(to, SHUT_WR);
  }

  static bool send_all(int to, const char* bytes, std::size_t size,
                       const std::vector<platform::UniqueFd>& fds) {
    std::size_t sent = 0;
    bool fds_sent = fds.empty();
    while (sent < size) {
      iovec io{const_cast<char*>(bytes + sent), size - sent};
      msghdr message{};
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      std::vector<char> control;
      if (!fds_sent) {
        control.resize(CMSG_SPACE(sizeof(int) * fds.size()));
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        for (std::size_t i = 0; i < fds.size(); ++i) {
          const int fd = fds[i].get();
          std::memcpy(CMSG_DATA(c) + i * sizeof(int), &fd, sizeof fd);
        }
      }
      const ssize_t n = ::sendmsg(to, &message, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
      fds_sent = true;
    }
    return true;
  }

  LocalDisplay upstream_;
  FreeDisplay display_;
  platform::UniqueFd listener_;
  std::optional<std::filesystem::path> authority_;
  std::string failure_;
  mutable std::mutex mutex_;
  std::list<Connection> connections_;
  bool served_since_reset_ = false;
  int refused_ = 0;
  std::thread acceptor_;
};

}  // namespace appmaingl
