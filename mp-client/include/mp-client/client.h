#pragma once
// The game's handle of one connection to a multiplayer server: the framed stream, the
// shared client state its receive loop keeps, and a heartbeat that measures the round
// trip and counts missed Pongs. Callers notice a lost connection by that count (or by
// is_closed) and build a new client; this one never reconnects.
//
// Everything async runs on the runtime's workers. The blocking accessors are for the
// window thread and panic on a runtime worker.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>

#include "mp-client/clock.h"
#include "mp-client/resolver.h"
#include "mp-client/state.h"
#include "mp-common/stream.h"
#include "support/error.h"

namespace tarvo_mp_client {

using ClientStream =
    tarvo_mp_common::MpStream<tarvo_mp_common::ClientCommand, tarvo_mp_common::ServerCommand>;

struct MpClientOptions {
  // Null: the process's resolver, built on first use.
  std::shared_ptr<Resolver> resolver;
  // Null: the monotonic clock.
  std::shared_ptr<Clock> clock;
  std::chrono::nanoseconds heartbeat_interval = std::chrono::seconds(3);
  std::chrono::nanoseconds pong_timeout = std::chrono::seconds(2);
  std::chrono::nanoseconds request_timeout = std::chrono::seconds(7);
};

class MpClient {
 public:
  using Options = MpClientOptions;

  // Resolves the address (host:port, [IPv6]:port, or a host name's SRV record), connects
  // to the first endpoint that accepts, and starts the client on it.
  static asio::awaitable<support::Result<std::shared_ptr<MpClient>>> connect(std::string address,
                                                                             Options options = {});
  // The set-up alone, on a connected socket: the stream with its version byte and
  // receive loop, then the heartbeat.
  static asio::awaitable<support::Result<std::shared_ptr<MpClient>>> start(asio::ip::tcp::socket socket,
                                                                           Options options = {});

  // Cancels the heartbeat; the stream's tasks end when its last holder lets go.
  ~MpClient();
  MpClient(const MpClient&) = delete;
  MpClient& operator=(const MpClient&) = delete;

  // ---- Requests (async, on the runtime) ----

  // Sends the command and waits for the answer of `kind`: its content, the server's
  // failure text as the error, "timeout", "channel closed" when a newer request of the
  // same kind replaced this one, or "connection closed" once the receive loop has ended.
  asio::awaitable<support::Result<Reply>> request(tarvo_mp_common::ClientCommand command, ReplyKind kind);
  // Sets me, then the room (empty when the answer carries none). A token above 32 bytes
  // fails with "string too long" and nothing is sent.
  asio::awaitable<support::Result<void>> authenticate(std::string_view token);
  // Replaces the room with the one joined.
  asio::awaitable<support::Result<void>> join_room(tarvo_mp_common::RoomId id, bool monitor);
  asio::awaitable<std::optional<tarvo_mp_common::RoomState>> room_state();

  // ---- Room operations: one request each; the own room changes only after the answer ----

  // More than 200 bytes fails with "string too long" and nothing is sent.
  asio::awaitable<support::Result<void>> chat(std::string message);
  // The room becomes a new one with this client as its host and only member.
  asio::awaitable<support::Result<void>> create_room(tarvo_mp_common::RoomId id);
  // The room is emptied.
  asio::awaitable<support::Result<void>> leave_room();
  asio::awaitable<support::Result<void>> lock_room(bool lock);
  asio::awaitable<support::Result<void>> cycle_room(bool cycle);
  asio::awaitable<support::Result<void>> select_chart(std::int32_t id);
  // These three set the room's is_ready (true, true, false). A room that went away before
  // the answer came stays gone: there is nothing to mark, and the answer still counts.
  asio::awaitable<support::Result<void>> request_start();
  asio::awaitable<support::Result<void>> ready();
  asio::awaitable<support::Result<void>> cancel_ready();
  asio::awaitable<support::Result<void>> played(std::int32_t record_id);
  asio::awaitable<support::Result<void>> abort();

  // ---- For the window thread ----

  std::optional<tarvo_mp_common::ClientRoomState> blocking_state() const;
  std::optional<tarvo_mp_common::RoomId> blocking_room_id() const;
  std::optional<tarvo_mp_common::RoomState> blocking_room_state() const;
  std::optional<bool> blocking_is_host() const;
  std::optional<bool> blocking_is_ready() const;
  std::optional<std::string> blocking_user_name(std::int32_t id) const;
  // As blocking_user_name, but "?" for someone who is not a member.
  std::string user_name(std::int32_t id) const;
  std::optional<tarvo_mp_common::UserInfo> blocking_me() const;
  std::vector<tarvo_mp_common::Message> blocking_take_messages();
  // The round trip the last heartbeat measured; none before the first one ended.
  std::optional<std::chrono::nanoseconds> ping() const;

  // Heartbeats in a row without a Pong in time; it stops at 255, so a long outage never
  // reads as healthy again. Any thread.
  std::uint8_t ping_fail_count() const { return fails_->load(); }
  // True once the receive loop has ended. Any thread.
  bool is_closed() const { return state_->is_closed(); }

  const std::shared_ptr<ClientStream>& stream() const { return stream_; }
  const std::shared_ptr<MpClientState>& state() const { return state_; }

 private:
  MpClient(std::shared_ptr<MpClientState> state, std::shared_ptr<ClientStream> stream, Options options);
  void start_heartbeat(asio::any_io_executor executor);
  // Panics on a runtime worker, where blocking would stall the tasks the lock waits for.
  static void check_blocking(std::string_view what);
  // One request whose answer carries nothing.
  asio::awaitable<support::Result<void>> simple_request(tarvo_mp_common::ClientCommand command,
                                                        ReplyKind kind);
  asio::awaitable<support::Result<void>> set_ready_after(tarvo_mp_common::ClientCommand command,
                                                         ReplyKind kind, bool ready);

  std::shared_ptr<MpClientState> state_;
  std::shared_ptr<ClientStream> stream_;
  Options options_;
  std::shared_ptr<std::atomic<std::uint8_t>> fails_ = std::make_shared<std::atomic<std::uint8_t>>(0);
  // The heartbeat runs on its strand; the cancellation is emitted there too.
  std::optional<asio::strand<asio::any_io_executor>> heartbeat_strand_;
  std::shared_ptr<asio::cancellation_signal> heartbeat_stop_ = std::make_shared<asio::cancellation_signal>();
};

}  // namespace tarvo_mp_client
