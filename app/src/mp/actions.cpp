// The panel's server actions: each starter's guard and toast, the job it starts in its
// slot, and what the update shows when the result comes out.
#include <utility>

#include "service/client/cache.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "app/mp/l10n.h"
#include "app/mp/panel.h"
#include "log/log.h"
#include "support/runtime.h"
#include "ui/message.h"

namespace tarvo::mp {

namespace mpc = tarvo_mp_client;
namespace wire = tarvo_mp_common;

namespace {

void error_toast(std::string_view key) { ui::post_message(tr(key), 2.0f, ui::MessageKind::Error); }
void ok_toast(std::string_view key) { ui::post_message(tr(key), 2.0f, ui::MessageKind::Ok); }

// The error dialog of `key` over `error`.
void show_over(std::string_view key, support::Error error) {
  // The error comes in by value, so the added context goes on this function's own object.
  error.context(tr(key));
  ui::show_error(error);
}

// Empties the slot only once its task has a result. An empty slot and a running task both give
// nullopt, and the running task stays in place for the next call. The outer optional says whether
// the task ended, the Result inside it whether it succeeded.
template <class T>
std::optional<T> take_from(std::optional<support::Task<T>>& slot) {
  if (!slot) return std::nullopt;
  auto out = slot->take();
  if (out) slot.reset();
  return out;
}

}  // namespace

// Called before `client` is dereferenced or captured by a starter. Without a connection the action
// ends in a log line, with no toast.
bool MpPanel::has_client(std::string_view action) const {
  if (client) return true;
  QUIL_WARN(kLogTarget, "{} without a connection: nothing started", action);
  return false;
}

// Only starts the work: take_results installs the new client once the job has connected and
// authenticated. Until then an earlier `client` stays in use.
void MpPanel::connect() {
  bool logged_in = false;
  std::string address;
  {
    // Login state and address are copied out under one data handle, which the block drops before
    // the toast or the job. An address in `env` wins over the configured one.
    auto data = data::get_data();
    logged_in = data->me.has_value();
    address = env.address ? *env.address : data->config.mp_address;
  }
  if (!logged_in) {
    error_toast("connect-must-login");
    return;
  }
  auto options = env.client_options;
  // A second connect replaces the first, whose result can then no longer reach take_results.
  connect_task.reset();
  connect_task.emplace([address = std::move(address), options = std::move(options)]() mutable
                           -> asio::awaitable<support::Result<std::shared_ptr<mpc::MpClient>>> {
    // The token comes first, so a failure here ends the job before a connection is opened.
    auto token = co_await client::valid_token();
    if (!token) co_return std::unexpected(std::move(token).error());
    auto made = co_await mpc::MpClient::connect(std::move(address), std::move(options));
    if (!made) co_return std::unexpected(std::move(made).error());
    std::shared_ptr<mpc::MpClient> fresh = std::move(*made);
    auto authed = co_await fresh->authenticate(*token);
    if (!authed) {
      // The new connection goes with this handle.
      support::Error error = std::move(authed).error();
      // This context tells a refused login from a failed connection. take_results then adds
      // "connect-failed" on top, so the dialog carries both.
      error.context(tr("connect-authenticate-failed"));
      co_return std::unexpected(std::move(error));
    }
    co_return fresh;
  });
}

void MpPanel::create_room(wire::RoomId id) {
  if (!has_client("create room")) return;
  create_room_task.reset();
  create_room_task.emplace([c = client, id = std::move(id)]() -> asio::awaitable<support::Result<void>> {
    auto done = co_await c->create_room(id);
    co_return done;
  });
}

// Joining takes two calls, and a join without a readable room state counts as failed. The state is
// the job's result because take_results reads the chosen chart from it.
void MpPanel::start_join(wire::RoomId id) {
  if (!has_client("join room")) return;
  join_task.reset();
  join_task.emplace([c = client, id = std::move(id)]() -> asio::awaitable<support::Result<wire::RoomState>> {
    auto joined = co_await c->join_room(id, false);
    if (!joined) co_return std::unexpected(std::move(joined).error());
    auto state = co_await c->room_state();
    if (!state) co_return support::fail("expected room state");
    co_return std::move(*state);
  });
}

void MpPanel::start_chat() {
  if (!has_client("chat")) return;
  if (chat_text.empty()) {
    error_toast("chat-empty");
    return;
  }
  chat_task.reset();
  // The job sends a copy. `chat_text` is cleared in take_results after a successful send, so a
  // failed one leaves the text in the field.
  chat_task.emplace([c = client, text = chat_text]() -> asio::awaitable<support::Result<void>> {
    auto sent = co_await c->chat(text);
    co_return sent;
  });
}

// Room actions go in a list and not in a slot, so starting one does not drop another still in
// flight. With no `context_key` an error is shown just as the job returned it.
void MpPanel::start_room_action(
    std::function<asio::awaitable<support::Result<void>>(std::shared_ptr<mpc::MpClient>)> job,
    std::optional<std::string> context_key) {
  if (!has_client("room action")) return;
  room_action_tasks.emplace_back([c = client, job = std::move(job),
                                  key = std::move(context_key)]() -> asio::awaitable<support::Result<void>> {
    auto done = co_await job(c);
    // The context is looked up here, on the worker, in this thread's catalog state.
    if (!done && key) done.error().context(tr(*key));
    co_return done;
  });
}

void MpPanel::select_chart(std::int32_t id) {
  if (!has_client("select chart")) return;
  if (client->blocking_is_host() != true) {
    error_toast("select-chart-host-only");
    return;
  }
  const auto phase = client->blocking_room_state();
  // Being in no room is treated like being in the wrong phase.
  if (!phase || !std::holds_alternative<wire::RoomState::SelectChart>(phase->value)) {
    error_toast("select-chart-not-now");
    return;
  }
  start_room_action([id](std::shared_ptr<mpc::MpClient> c) { return c->select_chart(id); },
                    "select-chart-failed");
}

void MpPanel::prepare_start() {
  if (!has_client("request start")) return;
  const auto phase = client->blocking_room_state();
  const auto* choosing = phase ? std::get_if<wire::RoomState::SelectChart>(&phase->value) : nullptr;
  // While the room is choosing, its own chart id must be set as well as the panel's copy. If
  // `selected_chart` is still 7 but the room's choice is empty, the start is refused.
  if ((choosing && !choosing->id) || !selected_chart) {
    error_toast("request-start-no-chart");
    return;
  }
  start_prepare(true);
}

void MpPanel::prepare_ready() {
  if (!has_client("ready")) return;
  if (!selected_chart) {
    // Joined while the room was past its chart choice: there is no chart to get ready with.
    show_over("ready-failed", support::Error("no chart selected"));
    return;
  }
  start_prepare(false);
}

// `selected_chart` must hold a value, which both callers check first. `prepare_for_start` is
// stored because send_ready runs in a later update, perhaps after a whole download, and must still
// know which request to send.
void MpPanel::start_prepare(bool for_start) {
  prepare_for_start = for_start;
  const std::int32_t id = *selected_chart;
  chart_prepare_task.reset();
  chart_prepare_task.emplace(
      [id, fetch = env.fetch_chart]() -> asio::awaitable<support::Result<PreparedChart>> {
        auto chart = co_await fetch(id);
        if (!chart) co_return std::unexpected(std::move(chart).error());
        std::shared_ptr<const client::Chart> record = std::move(*chart);
        // Chart 42 gives "download/42". on_prepared and launch build the same path, so a change
        // here must be made there too.
        std::string local = "download/" + std::to_string(record->id);
        auto check = [record, local = std::move(local)]() { return check_local_chart(record, local); };
        // The folder check reads files, so it goes through run_blocking and does not hold up the
        // coroutine's thread.
        auto checked = co_await support::run_blocking(std::move(check));
        co_return checked;
      });
}

void MpPanel::send_ready() {
  if (prepare_for_start) {
    start_room_action([](std::shared_ptr<mpc::MpClient> c) { return c->request_start(); },
                      "request-start-failed");
  } else {
    start_room_action([](std::shared_ptr<mpc::MpClient> c) { return c->ready(); }, "ready-failed");
  }
}

// The panel opens even when the id does not parse; in that case nothing is connected and the
// pending rooms stay as they were.
void MpPanel::connect_to_join(float rt, std::string_view room) {
  show_time = rt;
  auto id = wire::RoomId::try_from(std::string(room));
  if (!id) return;
  pending_join_room = std::move(*id);
  // An older create would win over this join on the next connect.
  pending_create_room.reset();
  connect();
}

void MpPanel::connect_to_create(std::string_view room) {
  auto id = wire::RoomId::try_from(std::string(room));
  if (!id) return;
  pending_create_room = std::move(*id);
  pending_join_room.reset();
  connect();
}

// Connect comes first, so a pending room's job starts in the same call that brings the client. A
// failing TRY returns at once, and the slots after it keep their results for the next update.
support::Result<void> MpPanel::take_results() {
  if (auto connected = take_from(connect_task)) {
    if (!*connected) {
      // A later connect must not create or join a room the player has since given up on.
      pending_create_room.reset();
      pending_join_room.reset();
      show_over("connect-failed", std::move(*connected).error());
    } else {
      ok_toast("connect-success");
      client = std::move(**connected);
      if (pending_create_room) {
        // The exchange empties the pending id before use, so a later reconnect does not create the
        // room again.
        create_room(*std::exchange(pending_create_room, std::nullopt));
      } else if (pending_join_room) {
        start_join(*std::exchange(pending_join_room, std::nullopt));
      }
    }
  }
  if (auto created = take_from(create_room_task)) {
    if (!*created)
      show_over("create-room-failed", std::move(*created).error());
    else
      ok_toast("create-room-success");
  }
  if (auto prepared = take_from(chart_prepare_task)) {
    if (!*prepared)
      show_over("download-failed", std::move(*prepared).error());
    else
      TRY(on_prepared(std::move(**prepared)));
  }
  // Polled after the preparation, so a download that on_prepared has just started gets its first
  // poll in this call.
  TRY(poll_download());
  if (auto sent = take_from(chat_task)) {
    if (!*sent) {
      show_over("chat-send-failed", std::move(*sent).error());
    } else {
      ok_toast("chat-sent");
      chat_text.clear();
    }
  }
  // Every room action's result, in the order they were started.
  while (!room_action_tasks.empty()) {
    auto done = room_action_tasks.front().take();
    // Stops at the first unfinished action: if the second ends before the first, its error waits
    // until the first is done.
    if (!done) break;
    room_action_tasks.erase(room_action_tasks.begin());
    if (!*done) ui::show_error(done->error());
  }
  if (auto joined = take_from(join_task)) {
    if (!*joined) {
      show_over("join-room-failed", std::move(*joined).error());
    } else {
      const auto* choosing = std::get_if<wire::RoomState::SelectChart>(&(*joined)->value);
      // Past the chart choice the state brings no id here, so the selection is cleared.
      // prepare_ready then shows an error, and launch aborts the game.
      selected_chart = choosing ? choosing->id : std::nullopt;
    }
  }
  return {};
}

}  // namespace tarvo::mp
