#pragma once
// A scripted multiplayer server on loopback for the client's tests. It accepts, reads the
// version byte and decodes the client's commands as they arrive; the test reads them one
// by one and answers when and how it likes: scripted commands, raw bytes, late or never,
// or it stalls, closes or resets the connection.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "mp-common/commands.h"
#include "support/testing/eventually.h"

namespace tarvo_mp_common::testing {

using namespace std::chrono_literals;
// How long the fake waits for what the client must send before it gives up: only a client
// that hangs takes that long, however busy the machine.
inline constexpr std::chrono::milliseconds kPeerWait = support::testing::kHangLimit;

class FakePeer {
 public:
  explicit FakePeer(int fd);
  ~FakePeer();
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  // The first byte the client wrote, once it has arrived.
  std::optional<std::uint8_t> version(std::chrono::milliseconds limit = kPeerWait);
  // The client's next command; none after `limit` or once the client's side has ended.
  std::optional<ClientCommand> next(std::chrono::milliseconds limit = kPeerWait);
  // True when no command arrives within `quiet`.
  bool silent_for(std::chrono::milliseconds quiet) { return !next(quiet).has_value(); }
  // Answers every Ping with a Pong at once, without queuing it for next().
  void answer_pings(bool on);

  void send(const ServerCommand& command);
  void send_raw(std::span<const std::uint8_t> bytes);

  // Stops reading, so the client's writes back up once the socket buffers are full.
  void stall();
  // Reads on after a stall, throwing everything away unread.
  void resume_discarding();
  // Orderly close (FIN), or a reset (RST).
  void close();
  void reset();
  // True once the client's side ended (end of stream or a reset) within `limit`.
  bool ended(std::chrono::milliseconds limit = kPeerWait);

 private:
  void read_loop();
  void stop_reader();
  void write_all(std::span<const std::uint8_t> bytes);

  int fd_;
  std::mutex write_mutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::uint8_t> version_;
  std::deque<ClientCommand> commands_;
  bool ended_ = false;
  bool stalled_ = false;
  bool discarding_ = false;
  bool stop_ = false;
  bool answer_pings_ = false;
  std::thread reader_;
};

class FakeServer {
 public:
  // Listens on `address` ("127.0.0.1" or "::1") at a free port.
  explicit FakeServer(const std::string& address = "127.0.0.1");
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // False where the address cannot be bound (no IPv6 on the machine).
  static bool can_bind(const std::string& address);
  std::uint16_t port() const { return port_; }
  // The next connection, or null after `limit`.
  std::shared_ptr<FakePeer> accept(std::chrono::milliseconds limit = kPeerWait);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A command's frame as the client's receive loop reads it: the length prefix and the
// payload.
std::vector<std::uint8_t> frame_of(const ServerCommand& command);

}  // namespace tarvo_mp_common::testing
