#pragma once
// What one client knows about its connection: the player, the room, room events not yet
// shown, other players' live play data, and the requests waiting for an answer. The
// receive loop changes it from the server's commands (apply), the requests from their
// answers, and the window thread reads it through copies.
//
// Every lock is a plain mutex held for one copy or one change, never across a suspension,
// so a runtime task and the window thread can share it without an asynchronous lock.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include "mp-client/clock.h"
#include "mp-common/commands.h"
#include "support/error.h"
#include "support/utf8_text.h"

namespace tarvo_mp_client {

inline constexpr std::string_view log_target = "tarvo_mp_client";

// The kinds of answer a request waits for, one reply slot each.
enum class ReplyKind : std::uint8_t {
  Authenticate,
  Chat,
  CreateRoom,
  JoinRoom,
  LeaveRoom,
  LockRoom,
  CycleRoom,
  SelectChart,
  RequestStart,
  Ready,
  CancelReady,
  Played,
  Abort,
};
inline constexpr std::size_t reply_kind_count = 13;

using AuthenticateReply =
    std::pair<tarvo_mp_common::UserInfo, std::optional<tarvo_mp_common::ClientRoomState>>;
// The content of an answer: nothing, Authenticate's or JoinRoom's.
using Reply = std::variant<std::monostate, AuthenticateReply, tarvo_mp_common::JoinRoomResponse>;

// Growth the server can cause between two room state changes is bounded.
namespace caps {
inline constexpr std::size_t messages = 4096;
inline constexpr std::size_t message_text_bytes = 8 * 1024 * 1024;
// A touch frame counts 1 plus its points, a judgement 1.
inline constexpr std::size_t live_entries = 2'097'152;
inline constexpr std::size_t members = 1024;
inline constexpr std::size_t member_name_bytes = 8 * 1024 * 1024;
}  // namespace caps

// One other player's play data in the current game.
class LivePlayer {
 public:
  std::vector<tarvo_mp_common::TouchFrame> touches() const {
    std::lock_guard lock(touches_mutex_);
    return touches_;
  }
  std::vector<tarvo_mp_common::JudgeEvent> judges() const {
    std::lock_guard lock(judges_mutex_);
    return judges_;
  }
  void add_touches(const std::vector<tarvo_mp_common::TouchFrame>& frames) {
    std::lock_guard lock(touches_mutex_);
    touches_.insert(touches_.end(), frames.begin(), frames.end());
  }
  void add_judges(const std::vector<tarvo_mp_common::JudgeEvent>& judges) {
    std::lock_guard lock(judges_mutex_);
    judges_.insert(judges_.end(), judges.begin(), judges.end());
  }

 private:
  mutable std::mutex touches_mutex_;
  std::vector<tarvo_mp_common::TouchFrame> touches_;
  mutable std::mutex judges_mutex_;
  std::vector<tarvo_mp_common::JudgeEvent> judges_;
};

// What a waiting request is told: the answer's content, the server's failure text as the
// error, "channel closed" when a newer request of its kind took the slot, or "connection
// closed" when the receive loop ended.
using ReplyChannel = asio::experimental::concurrent_channel<void(asio::error_code, support::Result<Reply>)>;

// The sending side of one request's answer, kept in its reply slot. Dropped unanswered it
// tells the request "channel closed".
class Completion {
 public:
  explicit Completion(std::shared_ptr<ReplyChannel> channel) : channel_(std::move(channel)) {}
  ~Completion();
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  void send(support::Result<Reply> outcome);
  bool belongs_to(const std::shared_ptr<ReplyChannel>& channel) const { return channel_ == channel; }

 private:
  std::shared_ptr<ReplyChannel> channel_;
  bool sent_ = false;
};

class MpClientState {
 public:
  MpClientState() = default;

  std::optional<tarvo_mp_common::UserInfo> me() const;
  void set_me(tarvo_mp_common::UserInfo me);

  std::optional<tarvo_mp_common::ClientRoomState> room() const;
  void set_room(std::optional<tarvo_mp_common::ClientRoomState> room);
  // Runs `f` on a const view of the room under its lock; `f` must not block.
  template <class F>
  auto with_room(F&& f) const {
    std::lock_guard lock(room_mutex_);
    return f(std::as_const(room_));
  }

  // Changes the room under its lock; `f` must not block.
  template <class F>
  void edit_room(F&& f) {
    change_room(std::forward<F>(f));
  }

  // Every queued room event in arrival order; the queue is left empty.
  std::vector<tarvo_mp_common::Message> take_messages();

  // The live data of a player, or null when none came since the last state change.
  std::shared_ptr<const LivePlayer> live_player(std::int32_t id) const;
  std::size_t live_player_count() const;

  std::optional<std::chrono::nanoseconds> ping() const;
  void set_ping(std::chrono::nanoseconds ping);

  // The Pong signal: raised by the receive loop, awaited by the heartbeat. One raise
  // without a waiter is kept and satisfies the next wait at once.
  void raise_pong();
  // True when a Pong came (or had come) within `timeout` on `clock`.
  asio::awaitable<bool> wait_pong(Clock& clock, std::chrono::nanoseconds timeout);

  // Puts the sending side of a request into the slot of its kind, dropping (and so
  // closing) one already there. False once the connection is closed.
  bool put_completion(ReplyKind kind, std::unique_ptr<Completion> completion);
  // Takes the slot's handle back when it is still the one of `channel`.
  void withdraw_completion(ReplyKind kind, const std::shared_ptr<ReplyChannel>& channel);

  // The receive loop's dispatch of one command.
  void apply(tarvo_mp_common::ServerCommand command);

  // The receive loop has ended: every waiting request and every later one fails with
  // "connection closed".
  void close();
  bool is_closed() const { return closed_.load(); }

 private:
  void answer(ReplyKind kind, support::Result<Reply> outcome);
  template <class A>
  void answer_void(ReplyKind kind, const A& alt) {
    if (alt.result) {
      answer(kind, Reply());
    } else {
      answer(kind, refused(alt.result.error()));
    }
  }
  // The server's own reason for refusing a request becomes the error text; it is a peer's
  // bytes, so it is escaped like any quoted input, with room for a sentence or two.
  static std::unexpected<support::Error> refused(std::string_view reason) {
    return support::fail(support::escaped_excerpt(reason, 256));
  }
  template <class F>
  void change_room(F&& f) {
    std::lock_guard lock(room_mutex_);
    f(room_);
  }
  void add_live(std::int32_t player, std::size_t entries, const auto& add);
  void on_message(tarvo_mp_common::Message message);
  void on_change_state(tarvo_mp_common::RoomState state);
  void on_join_room(tarvo_mp_common::UserInfo user);

  mutable std::mutex me_mutex_;
  std::optional<tarvo_mp_common::UserInfo> me_;

  mutable std::mutex room_mutex_;
  std::optional<tarvo_mp_common::ClientRoomState> room_;
  std::size_t member_name_bytes_ = 0;  // of room_'s users
  bool members_warned_ = false;

  mutable std::mutex messages_mutex_;
  std::deque<tarvo_mp_common::Message> messages_;
  std::size_t message_text_bytes_ = 0;
  bool messages_warned_ = false;

  mutable std::mutex live_mutex_;
  std::map<std::int32_t, std::shared_ptr<LivePlayer>> live_players_;
  std::size_t live_entries_ = 0;
  bool live_capped_ = false;

  mutable std::mutex ping_mutex_;
  std::optional<std::chrono::nanoseconds> ping_;

  // Each wait has a channel of its own: Asio's channels are not reliable for further
  // use once a wait on them has been cancelled.
  using PongChannel = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;
  std::mutex pong_mutex_;
  bool pong_kept_ = false;
  std::shared_ptr<PongChannel> pong_waiter_;

  struct Slot {
    std::mutex mutex;
    std::unique_ptr<Completion> completion;
  };
  std::array<Slot, reply_kind_count> slots_;
  std::atomic<bool> closed_{false};
};

}  // namespace tarvo_mp_client
