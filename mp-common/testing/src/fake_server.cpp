/*
 * Runs a blocking-socket server for tests: FakeServer listens and accepts, and the FakePeer it
 * returns owns the accepted socket and a reader thread. The reader takes the version byte, cuts
 * the stream into frames, decodes them and queues the commands, while the test's thread waits for
 * them on the condition variable. One mutex guards the flags, the version and the queue; another
 * keeps concurrent writes from mixing. Closing, resetting and destroying a peer join the reader
 * before the socket is closed.
 */
#include "mp-common/testing/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tarvo_mp_common::testing {

namespace {

// Binds a listening socket; -1 when the address cannot be bound.
int listen_on(const std::string& address, std::uint16_t& port) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_INET;
  if (address.find(':') != std::string::npos) {
    family = AF_INET6;
    auto& a = reinterpret_cast<sockaddr_in6&>(storage);
    a.sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, address.c_str(), &a.sin6_addr) != 1) return -1;
    length = sizeof a;
  } else {
    auto& a = reinterpret_cast<sockaddr_in&>(storage);
    a.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return -1;
    length = sizeof a;
  }
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The port was left at zero, so bind picks a free one; getsockname then overwrites storage with
  // the address in use, and the port is read from there.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                                  : reinterpret_cast<sockaddr_in&>(storage).sin_port);
  return fd;
}

}  // namespace

std::vector<std::uint8_t> frame_of(const ServerCommand& command) {
  WireBuffer payload;
  encode(command, payload);
  const FramePrefix prefix = encode_frame_prefix(static_cast<std::uint32_t>(payload.size()));
  std::vector<std::uint8_t> out(prefix.view().begin(), prefix.view().end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

FakeServer::FakeServer(const std::string& address) {
  fd_ = listen_on(address, port_);
  if (fd_ < 0) throw std::runtime_error("fake server: cannot listen on " + address);
}

FakeServer::~FakeServer() { ::close(fd_); }

bool FakeServer::can_bind(const std::string& address) {
  std::uint16_t port = 0;
  const int fd = listen_on(address, port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::shared_ptr<FakePeer> FakeServer::accept(std::chrono::milliseconds limit) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return nullptr;
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_shared<FakePeer>(fd);
}

FakePeer::FakePeer(int fd) : fd_(fd) {
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  reader_ = std::thread([this] { read_loop(); });
}

FakePeer::~FakePeer() {
  stop_reader();
  if (fd_ >= 0) ::close(fd_);
}

void FakePeer::stop_reader() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a reader about to wait cannot miss the notification. The wait
    // also tests this flag, so a stalled reader can be stopped.
    stop_ = true;
  }
  changed_.notify_all();
  // joinable is false after the first join, so the destructor may call this again after close() or
  // reset().
  if (reader_.joinable()) reader_.join();
}

void FakePeer::read_loop() {
  // Reads with a short poll, so a stall or a stop takes effect within 10 ms.
  std::vector<std::uint8_t> buffer;
  FrameLengthReader lengths;
  bool in_payload = false;
  std::uint32_t need = 0;
  std::size_t got = 0;
  bool have_version = false;
  bool discarding = false;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !stalled_; });
      if (stop_) return;
      discarding = discarding_;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 10) != 1) continue;
    std::uint8_t chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      std::lock_guard lock(mutex_);
      ended_ = true;
      changed_.notify_all();
      return;
    }
    std::size_t i = 0;
    if (!have_version) {
      have_version = true;
      std::lock_guard lock(mutex_);
      // n is at least 1 here, so the byte exists; framing starts with the one after it.
      version_ = chunk[i++];
      changed_.notify_all();
    }
    for (; i < static_cast<std::size_t>(n); ++i) {
      if (!in_payload) {
        auto step = lengths.feed(chunk[i]);
        if (!step) {  // a client that frames wrongly: the test sees the end
          std::lock_guard lock(mutex_);
          ended_ = true;
          changed_.notify_all();
          return;
        }
        if (!*step) continue;
        need = **step;
        got = 0;
        buffer.clear();
        // A frame of length 0 has no payload bytes to wait for and goes straight on to decoding
        // with an empty buffer.
        in_payload = need > 0;
        if (in_payload) continue;
      } else {
        // Payload bytes are copied in one go; a discarding peer only counts them.
        const std::size_t take = std::min<std::size_t>(need - got, static_cast<std::size_t>(n) - i);
        if (!discarding) buffer.insert(buffer.end(), chunk + i, chunk + i + take);
        got += take;
        // The loop's own ++i steps over the last byte taken.
        i += take - 1;
        if (got < need) continue;
        in_payload = false;
        if (discarding) continue;
      }
      auto command = decode_packet<ClientCommand>(buffer);
      std::lock_guard lock(mutex_);
      if (!command) {
        // A payload that does not decode counts as the end too, so ended() alone does not prove
        // that the client closed its socket.
        ended_ = true;
        changed_.notify_all();
        return;
      }
      if (answer_pings_ && std::holds_alternative<ClientCommand::Ping>(command->value)) {
        const auto pong = frame_of(ServerCommand::Pong{});
        // Takes write_mutex_ while mutex_ is held, so no code may take the two in the opposite
        // order.
        write_all(pong);
        continue;
      }
      commands_.push_back(std::move(*command));
      changed_.notify_all();
    }
  }
}

std::optional<std::uint8_t> FakePeer::version(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return version_.has_value() || ended_; });
  return version_;
}

std::optional<ClientCommand> FakePeer::next(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, limit, [&] { return !commands_.empty() || ended_; })) return std::nullopt;
  // Commands queued before the end are still handed out; only an empty queue gives none.
  if (commands_.empty()) return std::nullopt;
  ClientCommand out = std::move(commands_.front());
  commands_.pop_front();
  return out;
}

void FakePeer::answer_pings(bool on) {
  std::lock_guard lock(mutex_);
  answer_pings_ = on;
}

void FakePeer::write_all(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(write_mutex_);
  while (!bytes.empty()) {
    // May send only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the client is gone; the test finds out from its side
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

void FakePeer::send(const ServerCommand& command) { write_all(frame_of(command)); }

void FakePeer::send_raw(std::span<const std::uint8_t> bytes) { write_all(bytes); }

void FakePeer::stall() {
  std::lock_guard lock(mutex_);
  // No notification is needed: the reader sees the flag at its next round, after it has handled
  // the chunk in hand.
  stalled_ = true;
}

void FakePeer::resume_discarding() {
  {
    std::lock_guard lock(mutex_);
    stalled_ = false;
    discarding_ = true;
  }
  changed_.notify_all();
}

void FakePeer::close() {
  // The reader must be gone first: it uses fd_ without a lock, and the number may be reused once
  // closed.
  stop_reader();
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

void FakePeer::reset() {
  stop_reader();
  // Lingering switched on with a time of zero makes close drop unsent data and send RST in place
  // of FIN.
  const linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(fd_);
  fd_ = -1;
}

bool FakePeer::ended(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return ended_; });
}

}  // namespace tarvo_mp_common::testing
