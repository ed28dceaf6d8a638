/*
 * Opens a connection to a multiplayer server, keeps measuring it, and turns calls into commands
 * with matching answers. connect resolves and dials, then hands the socket to start, which sets up
 * the shared state, the stream and the heartbeat in that order. From then on three paths meet in
 * the shared state: the receive loop applies incoming commands, the heartbeat waits there for
 * Pongs, and requests leave a reply slot there before they send. A call that changes the local
 * room does so only after a successful answer. The window thread's accessors copy what they need
 * out of that state.
 */
#include "mp-client/client.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/chrono.h>

#include "log/log.h"
#include "first_of.h"
#include "mp-client/address.h"

namespace tarvo_mp_client {

using asio::experimental::as_tuple;

namespace {

// One more miss, stopping at 255: a count that wrapped to 0 would read as healthy.
void count_miss(std::atomic<std::uint8_t>& fails) {
  std::uint8_t v = fails.load();
  // A failed exchange reloads v, so the limit is tested again against the current value: 254
  // becomes 255, and 255 ends the loop without a write.
  while (v < 255 && !fails.compare_exchange_weak(v, static_cast<std::uint8_t>(v + 1))) {
  }
}

// Holds the stream, state, counter and clock by shared pointer but not the MpClient, so a running
// heartbeat does not keep the client alive and its destructor can still stop it. The loop has no
// exit of its own: cancellation makes the sleep throw, which ends the coroutine.
asio::awaitable<void> heartbeat(std::shared_ptr<ClientStream> stream, std::shared_ptr<MpClientState> state,
                                std::shared_ptr<std::atomic<std::uint8_t>> fails,
                                std::shared_ptr<Clock> clock, MpClient::Options options,
                                std::shared_ptr<asio::cancellation_signal> stop) {
  (void)stop;  // kept alive for as long as this task may be cancelled through it
  for (;;) {
    // The pause comes first, so the first ping leaves one full interval after the start (3 s by
    // default).
    co_await clock->sleep_for(options.heartbeat_interval);
    const auto start = clock->now();
    tarvo_mp_common::ClientCommand ping = tarvo_mp_common::ClientCommand::Ping{};
    auto sent = co_await stream->send(std::move(ping));
    if (!sent) {
      QUIL_ERROR(log_target, "failed to send heartbeat: {}", sent.error().one_line());
    } else {
      if (co_await state->wait_pong(*clock, options.pong_timeout)) {
        // One Pong in time clears the whole count, which is what makes it a count of misses in a
        // row.
        fails->exchange(0);
      } else {
        QUIL_WARN(log_target, "heartbeat timeout");
        count_miss(*fails);
      }
    }
    // Measured on the same clock as the waits, so a clock moved by hand gives exact values. It
    // covers the send as well as the wait for the Pong.
    const auto elapsed = clock->now() - start;
    state->set_ping(elapsed);
    QUIL_TRACE(log_target, "sent heartbeat, delay: {}",
               std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(elapsed));
  }
}

std::unexpected<support::Error> connection_closed() {
  return support::fail("connection closed", support::ErrorKind::Network);
}

}  // namespace

MpClient::MpClient(std::shared_ptr<MpClientState> state, std::shared_ptr<ClientStream> stream,
                   Options options)
    : state_(std::move(state)), stream_(std::move(stream)), options_(std::move(options)) {
  // Filled in before start_heartbeat and request use it, as both dereference the clock without a
  // check.
  if (!options_.clock) options_.clock = steady_clock();
}

// The signal is not thread-safe and the client may be destroyed on any thread, so the emit is
// posted to the strand the heartbeat runs on. The lambda shares ownership of the signal, which
// therefore outlives the client until the emit has run. Without a strand no heartbeat was started
// and there is nothing to stop.
MpClient::~MpClient() {
  if (heartbeat_strand_) {
    asio::post(*heartbeat_strand_,
               [stop = heartbeat_stop_] { stop->emit(asio::cancellation_type::terminal); });
  }
}

void MpClient::start_heartbeat(asio::any_io_executor executor) {
  heartbeat_strand_.emplace(asio::make_strand(std::move(executor)));
  // The slot is bound to the completion token, so an emit on heartbeat_stop_ reaches whatever wait
  // the coroutine is in. detached discards the exception that a cancelled wait ends with.
  asio::co_spawn(*heartbeat_strand_,
                 heartbeat(stream_, state_, fails_, options_.clock, options_, heartbeat_stop_),
                 asio::bind_cancellation_slot(heartbeat_stop_->slot(), asio::detached));
}

asio::awaitable<support::Result<std::shared_ptr<MpClient>>> MpClient::connect(std::string address,
                                                                              Options options) {
  auto target = parse_server_address(address);
  if (!target) co_return std::unexpected(std::move(target).error());
  const std::shared_ptr<Resolver> resolver = options.resolver ? options.resolver : process_resolver();

  HostPort host_port;
  if (const auto* srv = std::get_if<SrvName>(&*target)) {
    std::string name = srv->name;
    auto records = co_await resolver->srv(std::move(name));
    if (!records) co_return std::unexpected(std::move(records).error());
    // A Resolver passed in through the options may report success with no records, and front()
    // below needs at least one.
    if (records->empty()) co_return support::fail("No SRV records found", support::ErrorKind::NotFound);
    // The first record as the answer lists it; priority and weight are not weighed.
    host_port = {records->front().target, records->front().port};
    while (!host_port.host.empty() && host_port.host.back() == '.') host_port.host.pop_back();
  } else {
    host_port = std::get<HostPort>(*target);
  }

  std::string host = host_port.host;
  auto endpoints = co_await resolver->host(std::move(host), host_port.port);
  if (!endpoints) co_return std::unexpected(std::move(endpoints).error());
  // Resolver::host lets an empty list pass as success. Caught here, it also guarantees that `last`
  // holds a real error once the loop below runs out.
  if (endpoints->empty())
    co_return support::fail("could not resolve to any address", support::ErrorKind::Network);

  const auto executor = co_await asio::this_coro::executor;
  asio::error_code last;
  for (const auto& endpoint : *endpoints) {
    // A fresh socket for each endpoint, so that nothing of a failed attempt carries over to the
    // next.
    asio::ip::tcp::socket socket(executor);
    // as_tuple delivers the error as a value. As an exception it would leave the loop at the first
    // endpoint that refuses, and the others would not be tried.
    auto [ec] = co_await socket.async_connect(endpoint, as_tuple(asio::use_awaitable));
    if (!ec) {
      // The first accepted connection is final: if start fails on it, that failure is returned and
      // no further endpoint is tried. This is also why options can be moved inside the loop.
      auto started = co_await start(std::move(socket), std::move(options));
      co_return started;
    }
    last = ec;
  }
  // With several endpoints only the last one's error is reported.
  co_return support::fail(last.message(), support::ErrorKind::Io);
}

asio::awaitable<support::Result<std::shared_ptr<MpClient>>> MpClient::start(asio::ip::tcp::socket socket,
                                                                            Options options) {
  asio::error_code ec;
  // Turns off Nagle's algorithm, so small commands and pings are not held back to be merged, which
  // would also inflate the measured round trip.
  socket.set_option(asio::ip::tcp::no_delay(true), ec);
  if (ec) co_return support::fail(ec.message(), support::ErrorKind::Io);
  // Taken now because the socket is moved into the stream before the heartbeat needs its executor.
  const auto executor = socket.get_executor();
  auto state = std::make_shared<MpClientState>();

  // Captures the state and not the client, so commands that arrive before the client object exists
  // already have a place to go, and the stream's handler does not own the client that owns the
  // stream. The capture lives in the handler object rather than in the coroutine frame, so the
  // handler must outlive the awaitable it returns.
  auto dispatch = [state](tarvo_mp_common::ServerCommand command) -> asio::awaitable<void> {
    state->apply(std::move(command));
    co_return;
  };
  // Nothing else would tell: answers and Pongs stop for good, so waiting requests and
  // later ones fail at once.
  auto on_end = [state](support::Result<void> why) {
    // A `why` without an error stands for a packet that could not be decoded, so its text is
    // supplied here.
    QUIL_WARN(log_target, "receive loop ended: {}",
              why ? std::string("undecodable packet") : why.error().one_line());
    state->close();
  };
  ClientStream::Handler handler = std::move(dispatch);
  ClientStream::EndHandler ended = std::move(on_end);
  auto made = co_await ClientStream::create(tarvo_mp_common::protocol_version, std::move(socket),
                                            std::move(handler), std::move(ended));
  if (!made) co_return std::unexpected(std::move(made).error());

  // The constructor is private and out of make_shared's reach, hence the plain new.
  std::shared_ptr<MpClient> client(new MpClient(state, std::move(*made), std::move(options)));
  // Only after construction, since the constructor settles the clock the heartbeat runs on. A
  // failed create returns earlier and leaves no heartbeat behind.
  client->start_heartbeat(executor);
  co_return client;
}

// Pairs a command with its answer through the slot of `kind`: the channel's sending side goes into
// the slot, the receive loop completes it, and this coroutine waits on the other end. There is one
// slot per kind, so requests of different kinds can wait side by side, while a second one of the
// same kind displaces the first.
asio::awaitable<support::Result<Reply>> MpClient::request(tarvo_mp_common::ClientCommand command,
                                                          ReplyKind kind) {
  if (state_->is_closed()) co_return connection_closed();
  // Room for one answer, so one that arrives before async_receive below is waiting is kept instead
  // of lost.
  auto channel = std::make_shared<ReplyChannel>(co_await asio::this_coro::executor, 1);
  // The slot is filled before the command is queued, so an answer that comes back at once
  // finds its request.
  if (!state_->put_completion(kind, std::make_unique<Completion>(channel))) co_return connection_closed();
  auto sent = co_await stream_->send(std::move(command));
  if (!sent) {
    // The channel identifies this request: if a newer one has taken the slot in the meantime, its
    // handle stays.
    state_->withdraw_completion(kind, channel);
    co_return std::unexpected(std::move(sent).error());
  }
  auto answer = channel->async_receive(as_tuple(asio::use_awaitable));
  // The timer starts after the send has returned, so time spent sending does not count towards
  // request_timeout.
  auto timeout = options_.clock->sleep_for(options_.request_timeout);
  auto outcome = co_await detail::first_of(std::move(answer), std::move(timeout));
  // The handle stays in its slot: a late answer is taken out and dropped there.
  if (outcome.index() == 1) co_return support::fail("timeout", support::ErrorKind::Timeout);
  auto [ec, result] = std::move(std::get<0>(outcome));
  // ec is about the channel itself, such as a handle dropped unanswered. A refusal by the server
  // arrives without ec, as an error inside result.
  if (ec) co_return support::fail("channel closed");
  co_return std::move(result);
}

// The coroutine copies the token before its first suspension, but it starts only when awaited, so
// the view must stay valid until then.
asio::awaitable<support::Result<void>> MpClient::authenticate(std::string_view token) {
  auto checked = tarvo_mp_common::Varchar<32>::try_from(std::string(token));
  if (!checked) co_return std::unexpected(std::move(checked).error());
  // Named first: g++ 12 destroys a temporary of a co_await expression twice.
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::Authenticate{std::move(*checked)};
  auto reply = co_await request(std::move(command), ReplyKind::Authenticate);
  if (!reply) co_return std::unexpected(std::move(reply).error());
  // References into reply, which must stay alive until both are moved out. std::get throws on any
  // other alternative, so the answer for this kind has to carry an AuthenticateReply.
  auto& [me, room] = std::get<AuthenticateReply>(*reply);
  // Two separate locks: a reader in between can see the new player together with the old room.
  state_->set_me(std::move(me));
  state_->set_room(std::move(room));
  co_return support::Result<void>();
}

asio::awaitable<support::Result<void>> MpClient::join_room(tarvo_mp_common::RoomId id, bool monitor) {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::JoinRoom{id, monitor};
  auto reply = co_await request(std::move(command), ReplyKind::JoinRoom);
  if (!reply) co_return std::unexpected(std::move(reply).error());
  auto& response = std::get<tarvo_mp_common::JoinRoomResponse>(*reply);
  // Built in full before set_room swaps it in, so the window thread never sees a half-filled room.
  // Fields not assigned here keep the defaults of ClientRoomState.
  tarvo_mp_common::ClientRoomState room;
  room.id = std::move(id);
  room.state = std::move(response.state);
  room.live = response.live;
  // A later entry with the same id replaces an earlier one.
  for (auto& user : response.users) room.users.insert_or_assign(user.id, std::move(user));
  state_->set_room(std::move(room));
  co_return support::Result<void>();
}

asio::awaitable<std::optional<tarvo_mp_common::RoomState>> MpClient::room_state() {
  // Answers from the local copy without asking the server; empty means no room.
  co_return state_->with_room([](const std::optional<tarvo_mp_common::ClientRoomState>& room)
                                  -> std::optional<tarvo_mp_common::RoomState> {
    if (!room) return std::nullopt;
    return room->state;
  });
}

// Passes on success or failure and drops the answer's content. Callers that use it leave the local
// room untouched.
asio::awaitable<support::Result<void>> MpClient::simple_request(tarvo_mp_common::ClientCommand command,
                                                                ReplyKind kind) {
  auto reply = co_await request(std::move(command), kind);
  if (!reply) co_return std::unexpected(std::move(reply).error());
  co_return support::Result<void>();
}

asio::awaitable<support::Result<void>> MpClient::set_ready_after(tarvo_mp_common::ClientCommand command,
                                                                 ReplyKind kind, bool ready) {
  auto reply = co_await request(std::move(command), kind);
  if (!reply) co_return std::unexpected(std::move(reply).error());
  // Edited in place under the room's lock. Copying the room out and setting it back could
  // overwrite a change the receive loop made in between.
  state_->edit_room([ready](std::optional<tarvo_mp_common::ClientRoomState>& room) {
    if (room) room->is_ready = ready;
  });
  co_return support::Result<void>();
}

asio::awaitable<support::Result<void>> MpClient::chat(std::string message) {
  // Checked before request is called, so a message that is too long does not displace a chat still
  // waiting for its answer.
  auto checked = tarvo_mp_common::Varchar<200>::try_from(std::move(message));
  if (!checked) co_return std::unexpected(std::move(checked).error());
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::Chat{std::move(*checked)};
  auto done = co_await simple_request(std::move(command), ReplyKind::Chat);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::create_room(tarvo_mp_common::RoomId id) {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::CreateRoom{id};
  auto reply = co_await request(std::move(command), ReplyKind::CreateRoom);
  if (!reply) co_return std::unexpected(std::move(reply).error());
  // Me first, under its own lock; the room after, under its own: never both at once.
  auto me = state_->me();
  // The own entry below needs the player, which authenticate stores, so that call must have
  // succeeded first.
  if (!me) support::panic("MpClient::create_room before authentication");
  tarvo_mp_common::ClientRoomState room;
  room.id = std::move(id);
  room.state = tarvo_mp_common::RoomState::SelectChart{std::nullopt};
  room.live = false;
  room.locked = false;
  room.cycle = false;
  room.is_host = true;
  room.is_ready = false;
  // Read out before *me is moved from in the next statement.
  const std::int32_t own = me->id;
  // The creator is listed like any other member, so blocking_user_name finds the own id too.
  room.users.insert_or_assign(own, std::move(*me));
  state_->set_room(std::move(room));
  co_return support::Result<void>();
}

asio::awaitable<support::Result<void>> MpClient::leave_room() {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::LeaveRoom{};
  auto reply = co_await request(std::move(command), ReplyKind::LeaveRoom);
  if (!reply) co_return std::unexpected(std::move(reply).error());
  // Reached only on success; after a refusal or a timeout the local room stays as it was.
  state_->set_room(std::nullopt);
  co_return support::Result<void>();
}

// Locking and unlocking share one slot: a second call made while the first still waits makes the
// first fail with "channel closed". cycle_room has its own slot and does not interfere.
asio::awaitable<support::Result<void>> MpClient::lock_room(bool lock) {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::LockRoom{lock};
  auto done = co_await simple_request(std::move(command), ReplyKind::LockRoom);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::cycle_room(bool cycle) {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::CycleRoom{cycle};
  auto done = co_await simple_request(std::move(command), ReplyKind::CycleRoom);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::select_chart(std::int32_t id) {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::SelectChart{id};
  auto done = co_await simple_request(std::move(command), ReplyKind::SelectChart);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::request_start() {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::RequestStart{};
  auto done = co_await set_ready_after(std::move(command), ReplyKind::RequestStart, true);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::ready() {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::Ready{};
  auto done = co_await set_ready_after(std::move(command), ReplyKind::Ready, true);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::cancel_ready() {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::CancelReady{};
  auto done = co_await set_ready_after(std::move(command), ReplyKind::CancelReady, false);
  co_return done;
}

asio::awaitable<support::Result<void>> MpClient::played(std::int32_t record_id) {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::Played{record_id};
  auto done = co_await simple_request(std::move(command), ReplyKind::Played);
  co_return done;
}

// Inside the class, an unqualified abort() names this member and not the C library's function.
asio::awaitable<support::Result<void>> MpClient::abort() {
  tarvo_mp_common::ClientCommand command = tarvo_mp_common::ClientCommand::Abort{};
  auto done = co_await simple_request(std::move(command), ReplyKind::Abort);
  co_return done;
}

// Each accessor calls this before it takes a lock, so misuse shows on every call and not only when
// the lock happens to be contended.
void MpClient::check_blocking(std::string_view what) {
  if (tarvo_mp_common::stream_detail::on_runtime_worker())
    support::panic(fmt::format("{} called on a runtime worker", what));
}

// Copies the whole room, users included. The accessors below copy a single field under the same
// lock and are cheaper when one value is enough.
std::optional<tarvo_mp_common::ClientRoomState> MpClient::blocking_state() const {
  check_blocking("MpClient::blocking_state");
  return state_->room();
}

std::optional<tarvo_mp_common::RoomId> MpClient::blocking_room_id() const {
  check_blocking("MpClient::blocking_room_id");
  return state_->with_room([](const auto& room) -> std::optional<tarvo_mp_common::RoomId> {
    if (!room) return std::nullopt;
    return room->id;
  });
}

std::optional<tarvo_mp_common::RoomState> MpClient::blocking_room_state() const {
  check_blocking("MpClient::blocking_room_state");
  return state_->with_room([](const auto& room) -> std::optional<tarvo_mp_common::RoomState> {
    if (!room) return std::nullopt;
    return room->state;
  });
}

// Three outcomes: empty without a room, otherwise true or false. Testing only whether the optional
// holds a value would take a plain member for the host.
std::optional<bool> MpClient::blocking_is_host() const {
  check_blocking("MpClient::blocking_is_host");
  return state_->with_room([](const auto& room) -> std::optional<bool> {
    if (!room) return std::nullopt;
    return room->is_host;
  });
}

std::optional<bool> MpClient::blocking_is_ready() const {
  check_blocking("MpClient::blocking_is_ready");
  return state_->with_room([](const auto& room) -> std::optional<bool> {
    if (!room) return std::nullopt;
    return room->is_ready;
  });
}

std::optional<std::string> MpClient::blocking_user_name(std::int32_t id) const {
  check_blocking("MpClient::blocking_user_name");
  // No room and no such member both come back empty; the caller cannot tell them apart.
  return state_->with_room([id](const auto& room) -> std::optional<std::string> {
    if (!room) return std::nullopt;
    const auto it = room->users.find(id);
    if (it == room->users.end()) return std::nullopt;
    return it->second.name;
  });
}

// The worker check comes with blocking_user_name, so this panics on a runtime worker as well.
std::string MpClient::user_name(std::int32_t id) const { return blocking_user_name(id).value_or("?"); }

std::optional<tarvo_mp_common::UserInfo> MpClient::blocking_me() const {
  check_blocking("MpClient::blocking_me");
  return state_->me();
}

// Taking empties the queue, so each event reaches one caller only; two readers would split the
// events between them.
std::vector<tarvo_mp_common::Message> MpClient::blocking_take_messages() {
  check_blocking("MpClient::blocking_take_messages");
  return state_->take_messages();
}

// Under the same thread rule as the blocking_ accessors despite its name, unlike ping_fail_count,
// which reads an atomic.
std::optional<std::chrono::nanoseconds> MpClient::ping() const {
  check_blocking("MpClient::ping");
  return state_->ping();
}

}  // namespace tarvo_mp_client
