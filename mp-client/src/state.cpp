/*
 * Keeps the client's view of its session and updates it from server commands. `apply` sorts each
 * command: room and play data change the stored state, and replies go to the request waiting in
 * the slot for their kind. A request enters its slot through `put_completion` and leaves it by
 * being answered, withdrawn, replaced or closed. Separate mutexes guard the separate groups of
 * fields, and replies are sent after the slot's lock is released. Messages, joining members and
 * live play data are counted against caps, and what goes over is dropped.
 */
#include "mp-client/state.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "log/log.h"
#include "first_of.h"

namespace tarvo_mp_client {

namespace {

// Joins several lambdas into one visitor for std::visit. A `const auto&` lambda among them is the
// fallback, as an equally good non-template match is preferred to it.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The text a room event carries, which counts against the message queue's text bound.
std::size_t text_bytes(const tarvo_mp_common::Message& m) {
  // on_message adds this size on queueing and subtracts it on dropping, so it must depend on the
  // message alone. Other kinds count 0 bytes and are bounded only by the number of messages.
  return std::visit(Overloaded{
                        [](const tarvo_mp_common::Message::Chat& c) { return c.content.size(); },
                        [](const tarvo_mp_common::Message::JoinRoom& j) { return j.name.size(); },
                        [](const tarvo_mp_common::Message::LeaveRoom& l) { return l.name.size(); },
                        [](const tarvo_mp_common::Message::SelectChart& s) { return s.name.size(); },
                        [](const auto&) { return std::size_t{0}; },
                    },
                    m.value);
}

}  // namespace

// A completion dropped unanswered still tells its request so, which keeps the request from waiting
// on when its handle is replaced or refused.
Completion::~Completion() {
  if (sent_) return;
  // A runtime being taken down has abandoned its channels' waits, but a channel still
  // counts the wait and would hand the value to it. Nothing waits any more then.
  const auto executor = channel_->get_executor();
  // `target` gives null when the channel runs on another kind of executor, such as a strand. The
  // failure is then sent as usual.
  const auto* io = executor.target<asio::io_context::executor_type>();
  if (io && io->context().stopped()) return;
  channel_->try_send(asio::error_code(), support::fail("channel closed"));
}

// The first outcome wins: `sent_` makes later calls do nothing and also silences the destructor.
void Completion::send(support::Result<Reply> outcome) {
  if (sent_) return;
  sent_ = true;
  // Room for exactly one value: this never fails, and never waits. A request that has
  // given up never reads it.
  channel_->try_send(asio::error_code(), std::move(outcome));
}

std::optional<tarvo_mp_common::UserInfo> MpClientState::me() const {
  std::lock_guard lock(me_mutex_);
  return me_;
}

void MpClientState::set_me(tarvo_mp_common::UserInfo me) {
  std::lock_guard lock(me_mutex_);
  me_ = std::move(me);
}

std::optional<tarvo_mp_common::ClientRoomState> MpClientState::room() const {
  std::lock_guard lock(room_mutex_);
  return room_;
}

void MpClientState::set_room(std::optional<tarvo_mp_common::ClientRoomState> room) {
  // `member_name_bytes_` must match the names in `room_`, so both change under one lock. Members
  // "ann" and "robert" give 9, and no room gives 0.
  std::size_t names = 0;
  if (room) {
    for (const auto& [id, member] : room->users) names += member.name.size();
  }
  std::optional<tarvo_mp_common::ClientRoomState> old;
  {
    std::lock_guard lock(room_mutex_);
    old = std::exchange(room_, std::move(room));
    member_name_bytes_ = names;
  }
  // The old room (its member map) is freed outside the lock.
}

std::vector<tarvo_mp_common::Message> MpClientState::take_messages() {
  std::deque<tarvo_mp_common::Message> taken;
  {
    std::lock_guard lock(messages_mutex_);
    // The swap keeps the lock short: moving the messages into the vector, oldest first, happens
    // after it. The text total restarts at 0 with the empty queue.
    taken.swap(messages_);
    message_text_bytes_ = 0;
  }
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

// The caller shares the record, so it stays valid after on_change_state has emptied the map. An
// unknown id gives null.
std::shared_ptr<const LivePlayer> MpClientState::live_player(std::int32_t id) const {
  std::lock_guard lock(live_mutex_);
  const auto it = live_players_.find(id);
  return it == live_players_.end() ? nullptr : it->second;
}

std::size_t MpClientState::live_player_count() const {
  std::lock_guard lock(live_mutex_);
  return live_players_.size();
}

std::optional<std::chrono::nanoseconds> MpClientState::ping() const {
  std::lock_guard lock(ping_mutex_);
  return ping_;
}

void MpClientState::set_ping(std::chrono::nanoseconds ping) {
  std::lock_guard lock(ping_mutex_);
  ping_ = ping;
}

void MpClientState::raise_pong() {
  std::shared_ptr<PongChannel> waiter;
  {
    std::lock_guard lock(pong_mutex_);
    waiter = std::move(pong_waiter_);
    pong_waiter_.reset();
    // A pong nobody waits for is kept as a flag, not a count: three early pongs satisfy one later
    // wait.
    if (!waiter) pong_kept_ = true;
  }
  if (waiter) waiter->try_send(asio::error_code(), true);
}

asio::awaitable<bool> MpClientState::wait_pong(Clock& clock, std::chrono::nanoseconds timeout) {
  auto channel = std::make_shared<PongChannel>(co_await asio::this_coro::executor, 1);
  {
    // Checking for a kept pong and registering the waiter share one lock, so a pong cannot slip
    // between them. The lock ends before the co_await, since the coroutine may resume on another
    // thread.
    std::lock_guard lock(pong_mutex_);
    if (std::exchange(pong_kept_, false)) co_return true;
    pong_waiter_ = channel;
  }
  // A pong raised before this receive starts is not lost, because the channel buffers one value.
  auto pong = channel->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  auto expiry = clock.sleep_for(timeout);
  auto outcome = co_await detail::first_of(std::move(pong), std::move(expiry));
  if (outcome.index() == 0) co_return !std::get<0>(std::get<0>(outcome));
  std::lock_guard lock(pong_mutex_);
  if (pong_waiter_ == channel) {
    pong_waiter_.reset();
  } else {
    // Raised as the wait ran out: too late for this wait, kept for the next one.
    pong_kept_ = true;
  }
  co_return false;
}

// One request per kind can wait, and a newer one takes the slot. On false the handle was not
// stored, and its destruction reports "channel closed".
bool MpClientState::put_completion(ReplyKind kind, std::unique_ptr<Completion> completion) {
  Slot& slot = slots_[static_cast<std::size_t>(kind)];
  std::unique_ptr<Completion> replaced;
  {
    std::lock_guard lock(slot.mutex);
    // close() sets the flag before it empties the slots, so a handle put after the
    // flag is visible here can never be left behind unanswered.
    if (closed_.load()) return false;
    replaced = std::exchange(slot.completion, std::move(completion));
  }
  return true;  // `replaced`, if any, tells its request "channel closed" here
}

void MpClientState::withdraw_completion(ReplyKind kind, const std::shared_ptr<ReplyChannel>& channel) {
  Slot& slot = slots_[static_cast<std::size_t>(kind)];
  // Declared before the lock so that it is destroyed after the unlock, as its destructor sends on
  // the channel. The channel check leaves a newer request's handle in place.
  std::unique_ptr<Completion> mine;
  std::lock_guard lock(slot.mutex);
  if (slot.completion && slot.completion->belongs_to(channel)) mine = std::move(slot.completion);
}

// Replies are matched by kind alone. Taking the handle out of the slot means a second reply cannot
// reach the same request.
void MpClientState::answer(ReplyKind kind, support::Result<Reply> outcome) {
  Slot& slot = slots_[static_cast<std::size_t>(kind)];
  std::unique_ptr<Completion> waiting;
  {
    std::lock_guard lock(slot.mutex);
    waiting = std::move(slot.completion);
  }
  // No request of this kind is waiting: the answer is dropped.
  if (waiting) waiting->send(std::move(outcome));
}

void MpClientState::close() {
  closed_.store(true);
  for (Slot& slot : slots_) {
    std::unique_ptr<Completion> waiting;
    {
      std::lock_guard lock(slot.mutex);
      waiting = std::move(slot.completion);
    }
    if (waiting) waiting->send(support::fail("connection closed"));
  }
}

void MpClientState::add_live(std::int32_t player, std::size_t entries, const auto& add) {
  std::shared_ptr<LivePlayer> record;
  {
    std::lock_guard lock(live_mutex_);
    // Written as a subtraction so that a huge `entries` cannot overflow the sum; `live_entries_`
    // never passes the cap. If the cap were 100 with 90 in use, a batch of 11 would be refused
    // whole, and then even a batch of 1, until on_change_state clears the flag.
    if (!live_capped_ && entries > caps::live_entries - live_entries_) {
      live_capped_ = true;
      QUIL_WARN(log_target, "live play data above {} entries: dropped until the room state changes",
                caps::live_entries);
    }
    if (live_capped_) return;
    live_entries_ += entries;
    auto& slot = live_players_[player];
    if (!slot) slot = std::make_shared<LivePlayer>();
    record = slot;
  }
  // Filled outside `live_mutex_`, so that mutex does not guard the record's contents. The shared
  // pointer keeps the record alive if the map is emptied meanwhile.
  add(*record);
}

void MpClientState::on_message(tarvo_mp_common::Message message) {
  std::visit(Overloaded{
                 [&](const tarvo_mp_common::Message::LeaveRoom& m) {
                   std::lock_guard lock(room_mutex_);
                   // Leaves only this visitor: the message is still queued below.
                   if (!room_) return;
                   if (const auto it = room_->users.find(m.user); it != room_->users.end()) {
                     // The name's bytes are subtracted before the erase, while the entry still
                     // exists, to keep on_join_room's total exact.
                     member_name_bytes_ -= it->second.name.size();
                     room_->users.erase(it);
                   }
                 },
                 [&](const tarvo_mp_common::Message::LockRoom& m) {
                   change_room([&](std::optional<tarvo_mp_common::ClientRoomState>& room) {
                     if (room) room->locked = m.lock;
                   });
                 },
                 [&](const tarvo_mp_common::Message::CycleRoom& m) {
                   change_room([&](std::optional<tarvo_mp_common::ClientRoomState>& room) {
                     if (room) room->cycle = m.cycle;
                   });
                 },
                 [](const auto&) {},
             },
             message.value);
  const std::size_t bytes = text_bytes(message);
  // Declared before the lock, so the dropped messages are freed after it is released.
  std::deque<tarvo_mp_common::Message> dropped;
  std::lock_guard lock(messages_mutex_);
  messages_.push_back(std::move(message));
  message_text_bytes_ += bytes;
  // A single message whose text is over the byte cap is itself dropped. The loop then ends, as an
  // empty queue has 0 bytes.
  while (messages_.size() > caps::messages || message_text_bytes_ > caps::message_text_bytes) {
    if (!messages_warned_) {
      messages_warned_ = true;
      QUIL_WARN(log_target, "more than {} room messages or {} bytes of their text: the oldest are dropped",
                caps::messages, caps::message_text_bytes);
    }
    message_text_bytes_ -= text_bytes(messages_.front());
    dropped.push_back(std::move(messages_.front()));
    messages_.pop_front();
  }
}

// A new room state discards all live play data and allows each cap to warn again. The locks are
// taken one after another, never nested, and `gone` is freed after the last is released.
void MpClientState::on_change_state(tarvo_mp_common::RoomState state) {
  std::map<std::int32_t, std::shared_ptr<LivePlayer>> gone;
  {
    std::lock_guard lock(live_mutex_);
    gone.swap(live_players_);
    live_entries_ = 0;
    live_capped_ = false;
  }
  {
    std::lock_guard lock(messages_mutex_);
    messages_warned_ = false;
  }
  std::lock_guard lock(room_mutex_);
  members_warned_ = false;
  if (room_) {
    room_->state = std::move(state);
    // Readiness starts afresh with each state, and the host counts as ready from the start.
    room_->is_ready = room_->is_host;
  }
}

void MpClientState::on_join_room(tarvo_mp_common::UserInfo user) {
  std::lock_guard lock(room_mutex_);
  if (!room_) return;
  auto& users = room_->users;
  const auto existing = users.find(user.id);
  // A user already in the room is replaced, so the old name must not count twice. With 10 bytes in
  // total, a 4-byte name replaced by a 6-byte one gives 12 and the same member count.
  const std::size_t replaced = existing == users.end() ? 0 : existing->second.name.size();
  const std::size_t names = member_name_bytes_ - replaced + user.name.size();
  const std::size_t count = users.size() + (existing == users.end() ? 1 : 0);
  if (count > caps::members || names > caps::member_name_bytes) {
    if (!members_warned_) {
      members_warned_ = true;
      QUIL_WARN(log_target, "more than {} room members or {} bytes of their names: a joining user is ignored",
                caps::members, caps::member_name_bytes);
    }
    return;
  }
  // A monitor joining turns `live` on, and later joins without one leave it on.
  room_->live = room_->live || user.monitor;
  member_name_bytes_ = names;
  users.insert_or_assign(user.id, std::move(user));
}

void MpClientState::apply(tarvo_mp_common::ServerCommand command) {
  using SC = tarvo_mp_common::ServerCommand;
  // There is no fallback here, so a command kind without a handler does not compile. The handlers
  // take non-const references because several move the payload out.
  std::visit(Overloaded{
                 [&](SC::Pong&) { raise_pong(); },
                 [&](SC::Authenticate& c) {
                   if (c.result) {
                     answer(ReplyKind::Authenticate, Reply(std::move(*c.result)));
                   } else {
                     answer(ReplyKind::Authenticate, refused(c.result.error()));
                   }
                 },
                 [&](SC::Chat& c) { answer_void(ReplyKind::Chat, c); },
                 [&](SC::Touches& c) {
                   if (!c.frames) return;
                   std::size_t entries = 0;
                   // A frame counts 1 plus its points, so empty frames use up the cap too: frames
                   // of 3 and 0 points make 5.
                   for (const auto& f : *c.frames) entries += 1 + f.points.size();
                   add_live(c.player, entries, [&](LivePlayer& p) { p.add_touches(*c.frames); });
                 },
                 [&](SC::Judges& c) {
                   if (!c.judges) return;
                   add_live(c.player, c.judges->size(), [&](LivePlayer& p) { p.add_judges(*c.judges); });
                 },
                 [&](SC::Message& c) { on_message(std::move(c.message)); },
                 [&](SC::ChangeState& c) { on_change_state(std::move(c.state)); },
                 [&](SC::ChangeHost& c) {
                   change_room([&](std::optional<tarvo_mp_common::ClientRoomState>& room) {
                     if (room) room->is_host = c.is_host;
                   });
                 },
                 [&](SC::CreateRoom& c) { answer_void(ReplyKind::CreateRoom, c); },
                 [&](SC::JoinRoom& c) {
                   if (c.result) {
                     answer(ReplyKind::JoinRoom, Reply(std::move(*c.result)));
                   } else {
                     answer(ReplyKind::JoinRoom, refused(c.result.error()));
                   }
                 },
                 [&](SC::OnJoinRoom& c) { on_join_room(std::move(c.user)); },
                 [&](SC::LeaveRoom& c) { answer_void(ReplyKind::LeaveRoom, c); },
                 [&](SC::LockRoom& c) { answer_void(ReplyKind::LockRoom, c); },
                 [&](SC::CycleRoom& c) { answer_void(ReplyKind::CycleRoom, c); },
                 [&](SC::SelectChart& c) { answer_void(ReplyKind::SelectChart, c); },
                 [&](SC::RequestStart& c) { answer_void(ReplyKind::RequestStart, c); },
                 [&](SC::Ready& c) { answer_void(ReplyKind::Ready, c); },
                 [&](SC::CancelReady& c) { answer_void(ReplyKind::CancelReady, c); },
                 [&](SC::Played& c) { answer_void(ReplyKind::Played, c); },
                 [&](SC::Abort& c) { answer_void(ReplyKind::Abort, c); },
             },
             command.value);
}

}  // namespace tarvo_mp_client
