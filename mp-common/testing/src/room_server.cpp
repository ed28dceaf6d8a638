/*
 * Serves rooms to many connections on the runtime's workers. The accept loop gives each connection
 * a Session and a stream whose handler passes decoded commands to serve. There, handle changes the
 * shared state under one mutex and collects the answers and broadcasts in a Sends, which is sent
 * once the mutex is released. A room moves from choosing a chart to waiting for ready players to
 * playing and back, and a player who leaves can trigger the same steps as one who reports. When a
 * connection ends, on_end takes its player out of the room.
 */
#include "mp-common/testing/room_server.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_awaitable.hpp>

#include "mp-common/commands.h"
#include "mp-common/stream.h"

namespace tarvo_mp_common::testing {

namespace {

using ServerStream = MpStream<ServerCommand, ClientCommand>;
using CC = ClientCommand;
using SC = ServerCommand;

// The state of one connection, guarded by Impl::mutex. The stream is null before the accept loop
// stores it and again after on_end or the server's destructor takes it away. The room is a key
// into Impl::rooms that handle looks up with at(), so it must be cleared when the player leaves.
struct Session {
  std::shared_ptr<ServerStream> stream;  // set once the stream is up
  std::int32_t user = 0;                 // 0 until authenticated
  std::string name;
  bool monitor = false;
  std::optional<std::string> room;
};

// Members, host, ready and done hold user ids, not sessions. Monitors are members as well and
// count when the room waits for everyone. live turns true with the first monitor who joins and
// stays true for the life of the room.
struct Room {
  RoomId id;
  std::int32_t host = 0;
  std::vector<std::int32_t> members;  // in joining order
  RoomState state = RoomState::SelectChart{};
  std::optional<std::int32_t> chart;
  bool locked = false, cycle = false, live = false;
  std::set<std::int32_t> ready, done;
};

// What one command makes the server send, worked out under the lock and sent after it.
struct Sends {
  // Owning pointers, so a stream stays alive until its items are sent even if its session drops it
  // after the lock is released.
  std::vector<std::pair<std::shared_ptr<ServerStream>, SC>> items;
  void add(const std::shared_ptr<ServerStream>& to, SC c) {
    // A member without a connection has a null stream and is skipped here, so callers need not
    // check.
    if (to) items.emplace_back(to, std::move(c));
  }
};

// Builds a failed answer of type A for replies whose success carries no value. JoinRoom's answer
// carries a response, so its failures are built where they arise.
template <class A>
SC refuse(std::string text) {
  return SC(A{Answer<void>(std::unexpect, std::move(text))});
}

}  // namespace

struct RoomServer::Impl : std::enable_shared_from_this<RoomServer::Impl> {
  explicit Impl(support::Runtime& rt, std::uint16_t port)
      : acceptor(rt.executor(), {asio::ip::make_address("127.0.0.1"), port}),
        bound_port(acceptor.local_endpoint().port()) {}

  // Guards the maps, the rooms, the session list, the lookup and the contents of the sessions. The
  // helpers below expect it to be held and do not lock it themselves; it is not recursive.
  std::mutex mutex;
  asio::ip::tcp::acceptor acceptor;
  // Declared after acceptor because members are initialised in that order and this one is read
  // from the open acceptor. When port 0 was asked for, it holds the port the system chose.
  const std::uint16_t bound_port;
  // Entries are never removed, so a token keeps its user id across connections while the server
  // lives.
  std::map<std::string, std::int32_t> ids_by_token;
  // Starts at 1 because 0 marks a session that has not authenticated.
  std::int32_t next_id = 1;
  std::map<std::int32_t, std::shared_ptr<Session>> players;
  std::map<std::string, Room> rooms;
  std::vector<std::weak_ptr<Session>> sessions;
  RoomServer::RecordLookup lookup;

  UserInfo info(const Session& s) const { return {s.user, s.name, s.monitor}; }
  std::shared_ptr<ServerStream> stream_of(std::int32_t user) const {
    const auto it = players.find(user);
    return it == players.end() ? nullptr : it->second->stream;
  }
  // Queues a copy for the members in joining order. The default except of 0 leaves nobody out,
  // since no user has that id.
  void to_room(Sends& out, const Room& room, const SC& c, std::int32_t except = 0) const {
    for (std::int32_t m : room.members) {
      if (m != except) out.add(stream_of(m), c);
    }
  }
  // Later state changes of a room go through here, so that its members are told of them.
  void change_state(Sends& out, Room& room, RoomState state) {
    room.state = std::move(state);
    to_room(out, room, SC::ChangeState{room.state});
  }
  void back_to_select(Sends& out, Room& room) {
    // Both sets must be empty before the next round, or players of the last one would count as
    // ready or done at once. The chart is kept, so the host can start again without choosing.
    room.ready.clear(), room.done.clear();
    change_state(out, room, RoomState::SelectChart{room.chart});
  }
  void check_all_done(Sends& out, Room& room) {
    // Comparing sizes works because leave takes a player out of the members and both sets
    // together. With three members and two done, the third one leaving gives 2 and 2, and the game
    // ends.
    if (room.done.size() < room.members.size()) return;
    to_room(out, room, SC::Message{Message::GameEnd{}});
    back_to_select(out, room);
  }
  void check_all_ready(Sends& out, Room& room) {
    if (room.ready.size() < room.members.size()) return;
    to_room(out, room, SC::Message{Message::StartPlaying{}});
    change_state(out, room, RoomState::Playing{});
  }

  // Takes the player out of the room, hands the host role on and moves the game along if it waited
  // only for this player. Does nothing outside a room, so on_end and a new sign-in can call it
  // without a check. The answer to a LeaveRoom command is left to handle.
  void leave(Sends& out, Session& s) {
    if (!s.room) return;
    auto it = rooms.find(*s.room);
    s.room.reset();
    if (it == rooms.end()) return;
    Room& room = it->second;
    // Done before the broadcasts, so the one who leaves is not sent them.
    std::erase(room.members, s.user);
    room.ready.erase(s.user), room.done.erase(s.user);
    // An empty room is dropped here, which also makes front() below valid.
    if (room.members.empty()) {
      rooms.erase(it);
      return;
    }
    to_room(out, room, SC::Message{Message::LeaveRoom{s.user, s.name}});
    if (room.host == s.user) {
      // Members are in joining order, so the longest-standing one takes over.
      room.host = room.members.front();
      out.add(stream_of(room.host), SC::ChangeHost{true});
      to_room(out, room, SC::Message{Message::NewHost{room.host}});
    }
    if (std::holds_alternative<RoomState::WaitingForReady>(room.state.value)) check_all_ready(out, room);
    // The line above may just have moved the room to Playing. That does not end the game at once,
    // because done is still empty and at least one member remains.
    if (std::holds_alternative<RoomState::Playing>(room.state.value)) check_all_done(out, room);
  }

  // The answer to `c` from `s`, and what goes to others; under the lock.
  void handle(Sends& out, const std::shared_ptr<Session>& session, CC c) {
    Session& s = *session;
    const auto& self = s.stream;
    // Tested before authentication, so a connection can ping without signing in.
    if (std::holds_alternative<CC::Ping>(c.value)) return out.add(self, SC::Pong{});
    if (auto* a = std::get_if<CC::Authenticate>(&c.value)) {
      // try_emplace keeps the id of a known token; next_id is used up only when the token is new.
      auto [it, fresh] = ids_by_token.try_emplace(a->token.str(), next_id);
      if (fresh) ++next_id;
      // Must run while s.user still holds the old id, because leave finds the member by it.
      // Signing in again with the same token keeps the room.
      if (s.user != it->second) leave(out, s);
      s.user = it->second;
      s.name = "player" + std::to_string(s.user);
      players[s.user] = session;  // a second connection with the token takes over
      return out.add(self, SC::Authenticate{AuthenticateResult(std::pair(info(s), std::nullopt))});
    }
    if (s.user == 0) return answer_refused(out, s, c, "not authenticated");
    // Map elements do not move when others are added or erased, so the pointer holds while this
    // room exists. leave() may erase the room, so room must not be used after that call.
    Room* room = s.room ? &rooms.at(*s.room) : nullptr;
    const bool host = room && room->host == s.user;
    std::visit(
        [&](auto& cmd) {
          using T = std::decay_t<decltype(cmd)>;
          if constexpr (std::same_as<T, CC::Chat>) {
            if (!room) return out.add(self, refuse<SC::Chat>("not in a room"));
            // The sender is included and so gets its own message back, ahead of the answer.
            to_room(out, *room, SC::Message{Message::Chat{s.user, cmd.message.str()}});
            out.add(self, SC::Chat{Answer<void>()});
          } else if constexpr (std::same_as<T, CC::Touches>) {
            // Live play data has no answer: the other members get it, and outside a room it is
            // dropped.
            if (room) to_room(out, *room, SC::Touches{s.user, cmd.frames}, s.user);
          } else if constexpr (std::same_as<T, CC::Judges>) {
            if (room) to_room(out, *room, SC::Judges{s.user, cmd.judges}, s.user);
          } else if constexpr (std::same_as<T, CC::CreateRoom>) {
            if (room) return out.add(self, refuse<SC::CreateRoom>("already in a room"));
            if (rooms.contains(cmd.id.str()))
              return out.add(self, refuse<SC::CreateRoom>("room already exists"));
            Room r;
            // The creator is host and first member, so a room is never stored empty.
            r.id = cmd.id, r.host = s.user, r.members = {s.user};
            rooms.emplace(cmd.id.str(), std::move(r));
            s.room = cmd.id.str(), s.monitor = false;
            out.add(self, SC::CreateRoom{Answer<void>()});
            out.add(self, SC::Message{Message::CreateRoom{s.user}});
          } else if constexpr (std::same_as<T, CC::JoinRoom>) {
            using Refused = Answer<JoinRoomResponse>;
            if (room) return out.add(self, SC::JoinRoom{Refused(std::unexpect, "already in a room")});
            auto it = rooms.find(cmd.id.str());
            if (it == rooms.end()) return out.add(self, SC::JoinRoom{Refused(std::unexpect, "no such room")});
            Room& r = it->second;
            if (r.locked) return out.add(self, SC::JoinRoom{Refused(std::unexpect, "room is locked")});
            s.monitor = cmd.monitor;
            s.room = cmd.id.str();
            r.live = r.live || cmd.monitor;
            // Sent before the player is added, so only those already there hear of it. If 3 joins
            // 1 and 2, those two get both messages, and 3 gets an answer that lists 1, 2 and 3.
            to_room(out, r, SC::OnJoinRoom{info(s)});
            to_room(out, r, SC::Message{Message::JoinRoom{s.user, s.name}});
            r.members.push_back(s.user);
            JoinRoomResponse response{r.state, {}, r.live};
            for (std::int32_t m : r.members) {
              if (auto p = players.find(m); p != players.end()) response.users.push_back(info(*p->second));
            }
            out.add(self, SC::JoinRoom{Answer<JoinRoomResponse>(std::move(response))});
          } else if constexpr (std::same_as<T, CC::LeaveRoom>) {
            if (!room) return out.add(self, refuse<SC::LeaveRoom>("not in a room"));
            leave(out, s);
            out.add(self, SC::LeaveRoom{Answer<void>()});
          } else if constexpr (std::same_as<T, CC::LockRoom> || std::same_as<T, CC::CycleRoom> ||
                               std::same_as<T, CC::SelectChart> || std::same_as<T, CC::RequestStart>) {
            using Reply =
                std::conditional_t<std::same_as<T, CC::LockRoom>, SC::LockRoom,
                                   std::conditional_t<std::same_as<T, CC::CycleRoom>, SC::CycleRoom,
                                                      std::conditional_t<std::same_as<T, CC::SelectChart>,
                                                                         SC::SelectChart, SC::RequestStart>>>;
            if (!room) return out.add(self, refuse<Reply>("not in a room"));
            // host is also false without a room, so the room is tested first to give the fitting
            // text.
            if (!host) return out.add(self, refuse<Reply>("only the host can do that"));
            if constexpr (std::same_as<T, CC::LockRoom>) {
              room->locked = cmd.lock;
              to_room(out, *room, SC::Message{Message::LockRoom{cmd.lock}});
            } else if constexpr (std::same_as<T, CC::CycleRoom>) {
              room->cycle = cmd.cycle;
              to_room(out, *room, SC::Message{Message::CycleRoom{cmd.cycle}});
            } else {
              // Locking and cycling work in any state; choosing a chart and starting only while
              // the room is selecting.
              if (!std::holds_alternative<RoomState::SelectChart>(room->state.value)) {
                return out.add(self, refuse<Reply>("not choosing a chart"));
              }
              if constexpr (std::same_as<T, CC::SelectChart>) {
                // Kept apart from the state, which loses the chart once the room waits or plays;
                // back_to_select reads it from here.
                room->chart = cmd.id;
                to_room(out, *room,
                        SC::Message{Message::SelectChart{s.user, "chart " + std::to_string(cmd.id), cmd.id}});
                change_state(out, *room, RoomState::SelectChart{cmd.id});
              } else {
                if (!room->chart) return out.add(self, refuse<Reply>("no chart selected"));
                // The host counts as ready by asking to start, and any earlier entries are
                // replaced.
                room->ready = {s.user};
                to_room(out, *room, SC::Message{Message::GameStart{s.user}});
                change_state(out, *room, RoomState::WaitingForReady{});
                // Answered before the check, so a host alone in the room, with 1 ready of 1
                // member, gets the answer ahead of StartPlaying. The return below skips the common
                // answer, which would be a second one.
                out.add(self, Reply{Answer<void>()});
                return check_all_ready(out, *room);
              }
            }
            out.add(self, Reply{Answer<void>()});
          } else if constexpr (std::same_as<T, CC::Ready> || std::same_as<T, CC::CancelReady>) {
            using Reply = std::conditional_t<std::same_as<T, CC::Ready>, SC::Ready, SC::CancelReady>;
            if (!room || !std::holds_alternative<RoomState::WaitingForReady>(room->state.value)) {
              return out.add(self, refuse<Reply>("not waiting for players"));
            }
            out.add(self, Reply{Answer<void>()});
            if constexpr (std::same_as<T, CC::Ready>) {
              // A set, so a repeated Ready does not count twice.
              room->ready.insert(s.user);
              to_room(out, *room, SC::Message{Message::Ready{s.user}});
              check_all_ready(out, *room);
            } else if (host) {
              to_room(out, *room, SC::Message{Message::CancelGame{s.user}});
              back_to_select(out, *room);
            } else {
              room->ready.erase(s.user);
              to_room(out, *room, SC::Message{Message::CancelReady{s.user}});
            }
          } else if constexpr (std::same_as<T, CC::Played> || std::same_as<T, CC::Abort>) {
            using Reply = std::conditional_t<std::same_as<T, CC::Played>, SC::Played, SC::Abort>;
            if (!room || !std::holds_alternative<RoomState::Playing>(room->state.value)) {
              return out.add(self, refuse<Reply>("not playing"));
            }
            out.add(self, Reply{Answer<void>()});
            // An abort counts as done just like a result, so the round can end without that
            // player's score.
            room->done.insert(s.user);
            if constexpr (std::same_as<T, CC::Played>) {
              RoomServer::PlayedRecord record;
              // Runs with the mutex held, so a lookup must not call set_record_lookup, which would
              // lock it again, and a slow one holds up all rooms. An id without a record gives
              // zeros.
              if (lookup) record = lookup(cmd.id).value_or(RoomServer::PlayedRecord{});
              to_room(out, *room,
                      SC::Message{Message::Played{s.user, record.score, record.accuracy, record.full_combo}});
            } else {
              to_room(out, *room, SC::Message{Message::Abort{s.user}});
            }
            check_all_done(out, *room);
          }
        },
        c.value);
  }

  // Every request is answered, with the failure text when it cannot be served.
  void answer_refused(Sends& out, Session& s, const CC& c, const std::string& text) {
    // Picks the reply type that belongs to the command. Touches and Judges match no branch and get
    // no reply, as in handle.
    std::visit(
        [&](const auto& cmd) {
          using T = std::decay_t<decltype(cmd)>;
          if constexpr (std::same_as<T, CC::Chat>)
            out.add(s.stream, refuse<SC::Chat>(text));
          else if constexpr (std::same_as<T, CC::CreateRoom>)
            out.add(s.stream, refuse<SC::CreateRoom>(text));
          else if constexpr (std::same_as<T, CC::JoinRoom>)
            out.add(s.stream, SC::JoinRoom{Answer<JoinRoomResponse>(std::unexpect, text)});
          else if constexpr (std::same_as<T, CC::LeaveRoom>)
            out.add(s.stream, refuse<SC::LeaveRoom>(text));
          else if constexpr (std::same_as<T, CC::LockRoom>)
            out.add(s.stream, refuse<SC::LockRoom>(text));
          else if constexpr (std::same_as<T, CC::CycleRoom>)
            out.add(s.stream, refuse<SC::CycleRoom>(text));
          else if constexpr (std::same_as<T, CC::SelectChart>)
            out.add(s.stream, refuse<SC::SelectChart>(text));
          else if constexpr (std::same_as<T, CC::RequestStart>)
            out.add(s.stream, refuse<SC::RequestStart>(text));
          else if constexpr (std::same_as<T, CC::Ready>)
            out.add(s.stream, refuse<SC::Ready>(text));
          else if constexpr (std::same_as<T, CC::CancelReady>)
            out.add(s.stream, refuse<SC::CancelReady>(text));
          else if constexpr (std::same_as<T, CC::Played>)
            out.add(s.stream, refuse<SC::Played>(text));
          else if constexpr (std::same_as<T, CC::Abort>)
            out.add(s.stream, refuse<SC::Abort>(text));
        },
        c.value);
  }

  void on_end(const std::shared_ptr<Session>& s) {
    Sends out;
    {
      std::lock_guard lock(mutex);
      leave(out, *s);
      // If a newer connection with the same token has taken over, the entry points to that session
      // and must stay.
      if (auto it = players.find(s->user); it != players.end() && it->second == s) players.erase(it);
      s->stream.reset();
    }
    for (auto& [to, c] : out.items) (void)to->try_send(std::move(c));
  }

  // The session is taken by value, so the coroutine owns a share of it for as long as it runs.
  asio::awaitable<void> serve(std::shared_ptr<Session> session, CC command) {
    Sends out;
    {
      std::lock_guard lock(mutex);
      if (!session->stream) co_return;  // the connection has just ended
      handle(out, session, std::move(command));
    }
    // Others' queues are never waited on: one slow player must not hold up the room.
    for (auto& [to, c] : out.items) (void)to->try_send(std::move(c));
  }

  // self is a parameter by value and lives in the coroutine frame, so Impl exists until the loop
  // ends. Closing the acceptor is what ends it; other accept errors only lead to the next try.
  static asio::awaitable<void> accept_loop(std::shared_ptr<Impl> self) {
    for (;;) {
      auto [ec, socket] =
          co_await self->acceptor.async_accept(asio::experimental::as_tuple(asio::use_awaitable));
      if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) co_return;
      if (ec) continue;
      auto session = std::make_shared<Session>();
      // The handlers hold Impl weakly: Impl owns the players' sessions and these own their
      // streams, so a strong pointer could keep them all alive in a circle.
      std::weak_ptr<Impl> weak = self;
      ServerStream::Handler handler = [weak, session](CC c) -> asio::awaitable<void> {
        // Commands that arrive before the stream is stored wait for it.
        while (true) {
          auto impl = weak.lock();
          if (!impl) co_return;
          {
            std::lock_guard lock(impl->mutex);
            if (session->stream) break;
          }
          co_await support::sleep_for(std::chrono::milliseconds(1));
        }
        // impl stays in scope across the co_await and keeps the object alive while serve, a member
        // coroutine, uses it.
        if (auto impl = weak.lock()) co_await impl->serve(session, std::move(c));
      };
      ServerStream::EndHandler ended = [weak, session](support::Result<void>) {
        if (auto impl = weak.lock()) impl->on_end(session);
      };
      auto made = co_await ServerStream::create(std::nullopt, std::move(socket), std::move(handler),
                                                std::move(ended));
      if (!made) continue;
      // Held to the end of this round. No co_await may be added below it, as the coroutine could
      // resume on another thread with the mutex still locked.
      std::lock_guard lock(self->mutex);
      // Lets the handlers go on that are polling for the stream.
      session->stream = std::move(*made);
      // Also lists connections that never sign in and so are missing from players; the destructor
      // needs them to end their streams.
      self->sessions.push_back(session);
    }
  }
};

RoomServer::RoomServer(support::Runtime& runtime, std::uint16_t port)
    : impl_(std::make_shared<Impl>(runtime, port)) {
  asio::co_spawn(runtime.executor(), Impl::accept_loop(impl_), asio::detached);
}

void RoomServer::set_record_lookup(RecordLookup lookup) {
  // handle reads the lookup under the same mutex on a worker thread.
  std::lock_guard lock(impl_->mutex);
  impl_->lookup = std::move(lookup);
}

RoomServer::~RoomServer() {
  // The acceptor belongs to the accept loop's thread of the moment: it is closed there.
  asio::post(impl_->acceptor.get_executor(), [impl = impl_] {
    asio::error_code ec;
    impl->acceptor.close(ec);
  });
  // Declared outside the locked block, so the streams are destroyed after the mutex is released.
  // If ending one ran on_end on this thread, it would need that mutex.
  std::vector<std::shared_ptr<ServerStream>> streams;
  {
    std::lock_guard lock(impl_->mutex);
    for (auto& w : impl_->sessions) {
      if (auto s = w.lock()) streams.push_back(std::move(s->stream));
    }
    impl_->players.clear();
  }
  // Dropping the streams ends every connection.
}

std::uint16_t RoomServer::port() const { return impl_->bound_port; }

}  // namespace tarvo_mp_common::testing
