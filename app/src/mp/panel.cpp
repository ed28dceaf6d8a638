// The panel's state, drawing, touches and per-frame update. The actions and their results
// are in actions.cpp, the chart preparation, launch and end report in handoff.cpp.
#include "app/mp/panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/user_cache.h"
#include "app/mp/l10n.h"
#include "framework/context.h"
#include "log/log.h"
#include "support/saturate.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/text.h"

namespace tarvo::mp {

namespace mpc = tarvo_mp_client;
namespace wire = tarvo_mp_common;

using ui::Color;
using ui::Mat3;
using ui::Rect;
using ui::Ui;
using ui::Vec2;

namespace {

// Set by the constructor and cleared by the destructor. It is per thread, so current_panel() finds
// a panel only on the thread that built it.
thread_local MpPanel* t_current = nullptr;

constexpr Color kPanelColour{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1};
constexpr Color kLabelGrey{0.3f, 0.3f, 0.3f, 1};
constexpr float kChatWidth = 1.186f;
// The chat row along the bottom of the chat box: the field and the send button.
constexpr float kChatRowHeight = 0.08f;
// Used twice: below the row, and between the field and the send button. The button gets what is
// left of the width, 1.186 - 0.94 - 0.015 = 0.231.
constexpr float kChatRowInset = 0.015f;
constexpr float kChatFieldWidth = 0.94f;

float ease_out(float x) { return 1 - (1 - x) * (1 - x) * (1 - x); }

// A cancelled touch counts as an end too, so callers waiting for the end are not left hanging.
bool ends(const framework::Touch& touch) {
  return touch.phase == framework::TouchPhase::Ended || touch.phase == framework::TouchPhase::Cancelled;
}

// A white flat button with a grey one-line label at its centre.
void flat_button(Ui& ui, ui::ShadowButton& button, Rect rect, float t, const std::string& label,
                 Color text = kLabelGrey) {
  auto content = [&](Ui& u, const ui::Path& path) {
    u.fill_path(path, ui::WHITE);
    u.text(label)
        .pos(rect.x + rect.w / 2, rect.y + rect.h / 2)
        .anchor(0.5f, 0.5f)
        .size(0.5f)
        .color(text)
        .max_width(rect.w)
        .draw();
  };
  button.render_flat(ui, rect, t, content);
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// ---- small pieces ----

float ListTween::value(float t) const {
  // With start equal to end there is no span to divide by, so the tween counts as finished and
  // gives `to`.
  const float span = end - start;
  float q = span > 0 ? (t - start) / span : 1.0f;
  q = std::clamp(q, 0.0f, 1.0f);
  return from + (to - from) * ease_out(q);
}

void ListTween::retarget(float target, float t) {
  // Must come first, since value() reads the old target and times. Turning round midway then goes
  // on without a jump: a 0 to 1 tween halfway through its time stands at 0.875, and the new one
  // starts from there.
  from = value(t);
  to = target;
  start = t;
  end = t + 0.4f;
}

// Turns a room message into a line of chat. What a player wrote is opaque white, while room events
// are drawn at 0.7 alpha to stand back from it.
ChatLine chat_line(const mpc::MpClient& client, const wire::Message& message) {
  using M = wire::Message;
  const auto event = [](std::string text) { return ChatLine{std::move(text), Color{1, 1, 1, 0.7f}}; };
  const auto with_user = [&](std::string_view key, std::int32_t user) {
    l10n::L10nArgs args;
    args.set("user", client.user_name(user));
    return event(tr(key, args));
  };
  return std::visit(
      [&](const auto& m) -> ChatLine {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, M::Chat>) {
          return ChatLine{client.user_name(m.user) + "\xEF\xBC\x9A" + m.content, Color{1, 1, 1, 1}};
        } else if constexpr (std::is_same_v<T, M::CreateRoom>) {
          return with_user("msg-create-room", m.user);
        } else if constexpr (std::is_same_v<T, M::JoinRoom> || std::is_same_v<T, M::LeaveRoom>) {
          l10n::L10nArgs args;
          // Join and leave messages carry the name themselves, so no lookup by user id is needed.
          args.set("user", m.name);
          return event(tr(std::is_same_v<T, M::JoinRoom> ? "msg-join-room" : "msg-leave-room", args));
        } else if constexpr (std::is_same_v<T, M::NewHost>) {
          return with_user("msg-new-host", m.user);
        } else if constexpr (std::is_same_v<T, M::SelectChart>) {
          l10n::L10nArgs args;
          args.set("user", client.user_name(m.user));
          args.set("chart", m.name);
          args.set("id", m.id);
          return event(tr("msg-select-chart", args));
        } else if constexpr (std::is_same_v<T, M::GameStart>) {
          return with_user("msg-game-start", m.user);
        } else if constexpr (std::is_same_v<T, M::Ready>) {
          return with_user("msg-ready", m.user);
        } else if constexpr (std::is_same_v<T, M::CancelReady>) {
          return with_user("msg-cancel-ready", m.user);
        } else if constexpr (std::is_same_v<T, M::CancelGame>) {
          return with_user("msg-cancel-game", m.user);
        } else if constexpr (std::is_same_v<T, M::StartPlaying>) {
          return event(tr("msg-start-playing"));
        } else if constexpr (std::is_same_v<T, M::Played>) {
          l10n::L10nArgs args;
          args.set("user", client.user_name(m.user));
          // Padded with zeros to seven digits: 98765 is shown as 0098765. A longer score is not
          // cut.
          args.set("score", fmt::format("{:07}", m.score));
          // Accuracy arrives as a fraction, so 0.9812 is shown as 98.12%.
          const float percent = m.accuracy * 100.0f;
          args.set("accuracy", fmt::format("{:.2f}%", percent));
          args.set("full-combo", flag(m.full_combo));
          return event(tr("msg-played", args));
        } else if constexpr (std::is_same_v<T, M::GameEnd>) {
          return event(tr("msg-game-end"));
        } else if constexpr (std::is_same_v<T, M::Abort>) {
          return with_user("msg-abort", m.user);
        } else if constexpr (std::is_same_v<T, M::LockRoom>) {
          l10n::L10nArgs args;
          args.set("lock", flag(m.lock));
          return event(tr("msg-room-lock", args));
        } else {
          // Keeps the chain complete: a message type added to the variant without a branch of its
          // own stops the build here.
          static_assert(std::is_same_v<T, M::CycleRoom>);
          l10n::L10nArgs args;
          args.set("cycle", flag(m.cycle));
          return event(tr("msg-room-cycle", args));
        }
      },
      message.value);
}

// ---- the panel ----

MpPanel::MpPanel(engine::SharedTexture avatar, PanelEnv environment)
    : default_avatar(std::move(avatar)), env(std::move(environment)) {
  // Only what the environment leaves unset is filled in. Later code can then call `env.songs` and
  // `env.fetch_chart` without checking them.
  if (!env.songs) env.songs = std::make_shared<RealSongRoomServices>();
  if (!env.fetch_chart) env.fetch_chart = [](std::int32_t id) { return client::fetch<client::Chart>(id); };
  // The sizes are read before the first update: a resize test sees a change, not a start.
  screen_size =
      std::array<std::uint32_t, 2>{support::saturating_cast<std::uint32_t>(framework::screen_width()),
                                   support::saturating_cast<std::uint32_t>(framework::screen_height())};
  t_current = this;
}

MpPanel::~MpPanel() {
  // A newer panel on this thread may already have registered itself, and destroying the old one
  // must not clear that.
  if (t_current == this) t_current = nullptr;
}

MpPanel* current_panel() { return t_current; }

// `show_time` holds both time and direction: positive is when the panel opened, negative is when
// it began to close. The move takes half a second. Opened at 10, the panel stands at 0.875 at
// 10.25; closing since 10, it stands at 0.125.
float MpPanel::progress(float rt) const {
  if (!visible()) return 0;
  const float x = std::clamp((rt - std::fabs(show_time)) * 2, 0.0f, 1.0f);
  const float e = ease_out(x);
  return std::signbit(show_time) ? 1 - e : e;
}

// A download is not counted here. touch() swallows touches while busy, before it reaches the
// download's cancel button, so counting it would make the download impossible to cancel.
bool MpPanel::busy() const {
  return connect_task || create_room_task || chat_task || chart_prepare_task || !room_action_tasks.empty() ||
         game;
}

const ui::ShadowButton& MpPanel::button(PanelButton which) const {
  switch (which) {
    case PanelButton::Connect:
      return connect_button;
    case PanelButton::CreateRoom:
      return create_room_button;
    case PanelButton::JoinRoom:
      return join_room_button;
    case PanelButton::LeaveRoom:
      return leave_room_button;
    case PanelButton::Disconnect:
      return disconnect_button;
    case PanelButton::RequestStart:
      return request_start_button;
    case PanelButton::LockRoom:
      return lock_room_button;
    case PanelButton::CycleRoom:
      return cycle_room_button;
    case PanelButton::Ready:
      return ready_button;
    case PanelButton::CancelReady:
      return cancel_ready_button;
    case PanelButton::ChatInput:
      return chat_input_button;
    case PanelButton::ChatSend:
      return chat_send_button;
    case PanelButton::UserList:
      return user_list_button;
  }
  return connect_button;
}

std::optional<play::scene::NextScene> MpPanel::take_next_scene() {
  // Empties the field as it hands the scene over, so a scene is pushed once.
  return std::exchange(next_scene, std::nullopt);
}

void MpPanel::append_line(ChatLine line) {
  if (chat_lines.size() >= kMaxChatLines) {
    // The oldest goes; the others move up by the room it took, keeping their measures.
    const bool measured = laid_out_lines > 0;
    // The removed line's bottom is the distance to close up. With lines at 0.02 to 0.06 and 0.08
    // to 0.12, the second moves up by 0.06 and lands exactly where the first was.
    const float shift = measured ? chat_lines.front().bottom : 0;
    chat_lines.erase(chat_lines.begin());
    if (measured) {
      // `laid_out_lines` counts the measured lines at the front of the list. Lines after them have
      // no valid top or bottom yet and are not shifted.
      --laid_out_lines;
      for (std::size_t i = 0; i < laid_out_lines; ++i) {
        chat_lines[i].top -= shift;
        chat_lines[i].bottom -= shift;
      }
      auto& axis = chat_scroll.y_scroller;
      // Scrolling back by the same distance keeps the visible text still on screen; near the top
      // the offset stops at 0.
      axis.offset = std::max(0.0f, axis.offset - shift);
    }
  }
  chat_lines.push_back(std::move(line));
}

void MpPanel::disconnect() {
  // Jobs in flight hold their own reference to the client, so the connection object can outlive
  // this reset until they end.
  client.reset();
  chat_lines.clear();
  // Must go to zero with the lines, because append_line uses this count to index into them.
  laid_out_lines = 0;
}

void MpPanel::open_user_list(float t) { user_list_anim.retarget(1, t); }

// ---- drawing ----

void MpPanel::render(Ui& ui, page::SharedState& shared) {
  // Two clocks are in use: the panel's slide and its buttons run on `rt`, the user list's fade on
  // `t`. Times from one must not be compared with the other.
  const float t = shared.t;
  const float rt = shared.rt;
  last_aspect = ui.aspect;
  if (visible()) {
    const float p = progress(rt);
    const float a = ui.aspect;
    ui.fill_rect({-1, -a, 2, 2 * a}, Color{0, 0, 0, 0.6f * p});
    // The panel is 1.6 wide and the screen runs from -1 to 1. At progress 0 it starts at -2.6,
    // fully off the left side; at 1 it starts at -1 and ends at 0.6, the edge touch() tests
    // against.
    ui.with(Mat3::translation(1.6f * p - 2.6f, -a), [&](Ui& u) { render_panel(u, p, rt); });
  }
  // Outside the visibility check, so a running download is still drawn after the panel has closed.
  if (download) env.songs->render_download(*download, ui, t);
  if (busy()) ui.loading_overlay(t);
}

void MpPanel::render_panel(Ui& ui, float /*p*/, float rt) {
  const float a = ui.aspect;
  ui.fill_path(ui::rounded_rect_path({0.02f, 0.02f, 1.56f, 2 * a - 0.04f}, 0.02f), kPanelColour);
  std::optional<wire::RoomId> room_id;
  if (client) room_id = client->blocking_room_id();
  if (room_id) {
    l10n::L10nArgs args;
    args.set("id", room_id->str());
    ui.text(tr("room-id", args))
        .pos(1.56f, 0.04f)
        .anchor(1, 0)
        .size(0.44f)
        .color(Color{1, 1, 1, 0.4f})
        .draw();
  }
  const Rect title =
      ui.text(tr("multiplayer")).pos(0.05f, 0.05f).anchor(0, 0).size(1.0f).color(ui::WHITE).draw();
  const float bottom = title.y + title.h;
  const float top = bottom + 0.02f;
  const float height = 2 * a - 0.06f - bottom;
  // Set again further down once the chat is drawn. Without a client it stays false, and touch()
  // then leaves the chat scroller alone.
  chat_drawn = false;
  if (!client) {
    flat_button(ui, connect_button, {0.66f, top + height / 2 - 0.06f, 0.28f, 0.12f}, rt, tr("connect"));
    return;
  }
  ui.fill_path(ui::rounded_rect_path({0.04f, top, 1.216f, height}, 0.01f), Color{0, 0, 0, 0.4f});
  // In a room the chat row takes the bottom of the box.
  const bool row = room_id.has_value();
  const float view_h = height - 0.015f - (row ? kChatRowHeight + kChatRowInset : 0.0f);
  ui.with(Mat3::translation(0.055f, top), [&](Ui& u) {
    // Has to run before render_chat, which relies on the top and bottom of each line being
    // measured.
    layout_chat(u, kChatWidth, view_h);
    chat_scroll.set_size(kChatWidth, view_h);
    chat_scroll.render(u, [&](Ui& inner) { return render_chat(inner, kChatWidth, view_h); });
  });
  chat_drawn = true;
  if (row) {
    const float y = top + height - kChatRowInset - kChatRowHeight;
    const Rect field{0.055f, y, kChatFieldWidth, kChatRowHeight};
    const Rect send{0.055f + kChatFieldWidth + kChatRowInset, y, kChatWidth - kChatFieldWidth - kChatRowInset,
                    kChatRowHeight};
    const bool empty = chat_text.empty();
    flat_button(ui, chat_input_button, field, rt, empty ? tr("chat-placeholder") : chat_text,
                empty ? Color{0.3f, 0.3f, 0.3f, 0.5f} : kLabelGrey);
    flat_button(ui, chat_send_button, send, rt, tr("chat-send"));
  }
  render_buttons(ui, top, rt);
  // Takes `last_t` and not `rt`, since the list's tween is started and read on that clock.
  render_user_list_overlay(ui, last_t);
}

// Measures just the lines added since the last call, continuing below the last measured one. To
// have everything measured again, as after a resize, set `laid_out_lines` to 0.
void MpPanel::layout_chat(Ui& ui, float w, float h) {
  const std::size_t n = chat_lines.size();
  std::size_t k = std::min(laid_out_lines, n);
  if (k >= n) return;
  float y = k == 0 ? 0 : chat_lines[k - 1].bottom;
  for (; k < n; ++k) {
    ChatLine& line = chat_lines[k];
    line.top = y + 0.02f;
    const Rect r = ui.text(line.text).pos(0, line.top).size(0.4f).max_width(w).multiline(true).measure();
    line.bottom = r.y + r.h;
    y = line.bottom;
  }
  // New lines scroll the view to the end once the text is taller than the view: text ending at 1.5
  // in a view of 1.2 goes to offset 0.3.
  if (y - h >= 0) chat_scroll.set_goto(y - h);
  laid_out_lines = n;
}

Vec2 MpPanel::render_chat(Ui& ui, float w, float h) {
  const float o = chat_scroll.offset();
  for (const ChatLine& line : chat_lines) {
    // Lines are ordered from top to bottom, so those above the view are skipped and the first one
    // below it ends the loop. The returned size still covers the whole text, which the scroller
    // needs.
    if (line.bottom < o) continue;
    if (line.top > o + h) break;
    ui.text(line.text).pos(0, line.top).size(0.4f).color(line.color).max_width(w).multiline(true).draw();
  }
  if (chat_lines.empty()) return {w, 0.03f};
  return {w, chat_lines.back().bottom + 0.03f};
}

void MpPanel::render_buttons(Ui& ui, float top, float rt) {
  // `client` must be set, and render_panel returns early when it is not. The buttons chosen for
  // each state have to match those touch_room tests, or a drawn button would not react.
  const auto room = client->blocking_state();
  std::vector<std::pair<ui::ShadowButton*, std::string>> column;
  if (!room) {
    column = {{&create_room_button, tr("create-room")},
              {&join_room_button, tr("join-room")},
              {&disconnect_button, tr("disconnect")}};
  } else if (const auto* choosing = std::get_if<wire::RoomState::SelectChart>(&room->state.value)) {
    (void)choosing;
    if (room->is_host) {
      l10n::L10nArgs locked, cycle;
      locked.set("current", flag(room->locked));
      cycle.set("current", flag(room->cycle));
      column = {{&request_start_button, tr("request-start")},
                {&lock_room_button, tr("lock-room", locked)},
                {&cycle_room_button, tr("cycle-room", cycle)},
                {&leave_room_button, tr("leave-room")},
                {&user_list_button, tr("user-list")}};
    } else {
      column = {{&leave_room_button, tr("leave-room")}, {&user_list_button, tr("user-list")}};
    }
  } else if (std::holds_alternative<wire::RoomState::WaitingForReady>(room->state.value)) {
    if (room->is_ready)
      column = {{&cancel_ready_button, tr("cancel-ready")}, {&user_list_button, tr("user-list")}};
    else
      column = {{&ready_button, tr("ready")}, {&user_list_button, tr("user-list")}};
  } else {
    // In the remaining phases, such as Playing, the user list is the one button offered.
    column = {{&user_list_button, tr("user-list")}};
  }
  float y = top;
  for (auto& [button, label] : column) {
    flat_button(ui, *button, {1.276f, y, 0.284f, 0.1f}, rt, label);
    y += 0.12f;
  }
}

void MpPanel::render_user_list_overlay(Ui& ui, float t) {
  const float v = user_list_anim.value(t);
  // Below this the list counts as hidden; update() uses the same limit to decide whether to
  // advance its scroller.
  if (v <= 0.0001f) return;
  const Mat3 saved = ui.transform;
  const float saved_alpha = ui.alpha;
  // The overlay covers the whole screen, so it must not inherit the panel's slide. Transform and
  // alpha are both put back at the end for whatever is drawn next.
  ui.transform = Mat3::identity();
  ui.alpha *= v;
  const float a = ui.aspect;
  ui.fill_rect({-1, -a, 2, 2 * a}, Color{0, 0, 0, 0.4f});
  const auto room = client ? client->blocking_state() : std::nullopt;
  if (room) {
    std::vector<wire::UserInfo> members;
    members.reserve(room->users.size());
    for (const auto& [id, user] : room->users) members.push_back(user);
    const std::size_t n = members.size();
    // render_user_list repeats this column rule, and the two must agree because the width is
    // worked out here. Two columns give 2 * 0.48 + 0.03 = 0.99.
    const std::size_t c = n <= 2 ? 2 : n == 3 ? 3 : 4;
    const float W = 0.48f * static_cast<float>(c) + 0.03f * static_cast<float>(c - 1);
    ui.with(Mat3::translation(-W / 2, 0.08f - a), [&](Ui& u) {
      user_scroll.set_size(W, std::max(2 * a - 0.16f, 0.14f));
      user_scroll.render(u, [&](Ui& inner) { return render_user_list(inner, members, W, t); });
    });
  }
  ui.alpha = saved_alpha;
  ui.transform = saved;
}

Vec2 MpPanel::render_user_list(Ui& ui, const std::vector<wire::UserInfo>& members, float w, float t) {
  const std::size_t n = members.size();
  const std::size_t c = n <= 2 ? 2 : n == 3 ? 3 : 4;
  // Rounds up: seven members in four columns give (7 + 3) / 4 = 2 rows. No members give 0 rows,
  // and the height returned below is then held at 0.
  const std::size_t rows = (n + c - 1) / c;
  auto& cache = client::user_cache();
  for (std::size_t i = 0; i < rows; ++i) {
    // The last row may be short, as with three of seven members, and `left` centres each row by
    // its own count.
    const std::size_t m = std::min(c, n - i * c);
    const float fm = static_cast<float>(m);
    const float left = (w - (0.48f * fm + 0.03f * (fm - 1))) / 2;
    const float y = 0.07f + 0.17f * static_cast<float>(i);
    for (std::size_t j = 0; j < m; ++j) {
      const wire::UserInfo& user = members[i * c + j];
      const float x = left + 0.51f * static_cast<float>(j);
      ui::AvatarSource source;
      // An entry that is present but empty gets the default avatar. With no entry at all, the
      // source is left without a texture.
      if (auto avatar = cache.avatar(user.id))
        source.texture = (*avatar ? **avatar : default_avatar).texture();
      ui.avatar(x + 0.055f, y, 0.04f, t, source);
      ui.text(user.name)
          .pos(x + 0.105f, y)
          .anchor(0, 0.5f)
          .size(0.55f)
          .color(ui::WHITE)
          .max_width(0.36f)
          .draw();
    }
  }
  return {w, std::max(0.0f, 0.17f * static_cast<float>(rows) - 0.03f)};
}

// ---- touches ----

bool MpPanel::touch(const framework::Touch& touch, float rt) {
  const float t = last_t;
  // The one case where the touch is passed on. An open or moving panel consumes it, even when
  // nothing is hit.
  if (!visible()) return false;
  if (user_list_anim.animating(t)) return true;
  if (user_list_anim.open()) {
    // A touch the list does not use closes the overlay, but on its end only, so pressing down does
    // not close it yet.
    if (user_scroll.touch(touch, rt) || !ends(touch)) return true;
    user_list_anim.retarget(0, t);
    return true;
  }
  if (std::signbit(show_time)) return true;
  // Waits out the half second of the opening slide, so a tap cannot hit a button that is still
  // moving. While a job is running, touches are swallowed as well.
  if (rt <= show_time + 0.5f || busy()) return true;
  if (download) {
    if (download->cancel_button.touch(touch, rt)) drop_download();
    return true;
  }
  if (touch.position.x > 0.6f) {
    // The negative time starts the closing slide from now. update() later sets infinity, once the
    // half second is over.
    show_time = -rt;
    return true;
  }
  if (!client) {
    if (connect_button.touch(touch, rt)) connect();
    return true;
  }
  if (chat_drawn && chat_scroll.touch(touch, rt)) return true;
  if (touch_room(touch, rt)) return true;
  // On the touch's end only: the start of a tap that goes on to click a button must not
  // reconnect either.
  if (ends(touch)) reconnect_check();
  return true;
}

// Step 10 of the dispatch; true when the touch goes no further.
bool MpPanel::touch_room(const framework::Touch& touch, float rt) {
  const auto room = client->blocking_state();
  if (!room) {
    if (create_room_button.touch(touch, rt)) {
      // The answer comes back through take_input() in a later update and is matched by this id, so
      // the two strings must stay the same.
      ui::request_input("room_id", {});
      return true;
    }
    if (join_room_button.touch(touch, rt)) {
      ui::request_input("join_room", {});
      return true;
    }
    if (disconnect_button.touch(touch, rt)) {
      disconnect();
      return true;
    }
    return false;
  }
  if (chat_input_button.touch(touch, rt)) {
    ui::InputRequest params;
    params.text = chat_text;
    ui::request_input("chat", std::move(params));
    return true;
  }
  if (chat_send_button.touch(touch, rt)) {
    start_chat();
    return true;
  }
  if (std::holds_alternative<wire::RoomState::SelectChart>(room->state.value)) {
    if (room->is_host) {
      if (request_start_button.touch(touch, rt)) {
        prepare_start();
        return true;
      }
      if (lock_room_button.touch(touch, rt)) {
        // The wanted value is fixed at the touch from the state just read, so the request names a
        // definite state and not a toggle.
        const bool lock = !room->locked;
        start_room_action([lock](std::shared_ptr<mpc::MpClient> c) { return c->lock_room(lock); },
                          "lock-room-failed");
        return true;
      }
      if (cycle_room_button.touch(touch, rt)) {
        const bool cycle = !room->cycle;
        start_room_action([cycle](std::shared_ptr<mpc::MpClient> c) { return c->cycle_room(cycle); },
                          "cycle-room-failed");
        return true;
      }
    }
    if (leave_room_button.touch(touch, rt)) {
      start_room_action([](std::shared_ptr<mpc::MpClient> c) { return c->leave_room(); }, std::nullopt);
      return true;
    }
  } else if (std::holds_alternative<wire::RoomState::WaitingForReady>(room->state.value)) {
    if (room->is_ready) {
      if (cancel_ready_button.touch(touch, rt)) {
        start_room_action([](std::shared_ptr<mpc::MpClient> c) { return c->cancel_ready(); }, std::nullopt);
        return true;
      }
    } else if (ready_button.touch(touch, rt)) {
      prepare_ready();
      return true;
    }
  }
  if (user_list_button.touch(touch, rt)) {
    // Each opening starts at the top, with leftover scroll speed removed.
    user_scroll.y_scroller.offset = 0;
    user_scroll.y_scroller.speed = 0;
    open_user_list(last_t);
    for (const auto& [id, user] : room->users) client::user_cache().request(id);
  }
  return false;
}

void MpPanel::reconnect_check() {
  // One failed ping is tolerated. The check on `connect_task` keeps a tap from restarting a
  // reconnect that is already under way.
  if (!client || client->ping_fail_count() < 2 || connect_task) return;
  QUIL_WARN(kLogTarget, "lost connection, reconnecting…");
  ui::post_message(tr("reconnect"), 2.0f, ui::MessageKind::Warn);
  connect();
}

// ---- the frame ----

support::Result<void> MpPanel::update(page::SharedState& shared) {
  const float t = shared.t;
  const float rt = shared.rt;
  // Kept for touch() and the user list overlay, which are not handed this clock.
  last_t = t;
  // 1. the end of a close
  if (std::signbit(show_time) && std::isfinite(show_time) && show_time > 0.5f - rt)
    show_time = std::numeric_limits<float>::infinity();
  // 2. the screen size
  const std::array<std::uint32_t, 2> size{
      support::saturating_cast<std::uint32_t>(framework::screen_width()),
      support::saturating_cast<std::uint32_t>(framework::screen_height())};
  if (!screen_size || *screen_size != size) {
    screen_size = size;
    // Forces layout_chat to measure each line again, as the old positions belong to the old screen
    // size.
    laid_out_lines = 0;
  }
  // 3. the views
  chat_scroll.update(rt);
  if (user_list_anim.value(t) > 0.0001f) user_scroll.update(rt);
  // 4. room messages and the phase
  if (client) {
    // Messages are taken before the phase is read, so they reach the chat even if the launch below
    // fails and ends this update early.
    for (const wire::Message& message : client->blocking_take_messages())
      append_line(chat_line(*client, message));
    const auto phase = client->blocking_room_state();
    if (phase && std::holds_alternative<wire::RoomState::Playing>(phase->value)) {
      // launch() sets `game_started` before anything else, so a failed launch is not tried again
      // each frame of the same Playing phase.
      if (!game_started) TRY(launch());
    } else {
      // Leaving the Playing phase, or the room, arms the launch for the next game.
      game_started = false;
      if (phase) {
        // Copied only while the room is choosing. The last choice therefore survives into the
        // ready and playing phases, where prepare_ready and launch need it.
        if (const auto* choosing = std::get_if<wire::RoomState::SelectChart>(&phase->value))
          selected_chart = choosing->id;
      }
    }
  }
  // 5-8. the slots, with the download between chart-prepare and chat
  TRY(take_results());
  // 9. text input
  take_input();
  // 10. the play routine, then the end report
  poll_game();
  // Runs after poll_game(), so a game that failed to load there can be reported in this same
  // update.
  end_report();
  return {};
}

void MpPanel::take_input() {
  // Answers are told apart by the id given with the request. A chat answer is only stored, as
  // sending takes a press of the send button, while a valid room id starts its job at once.
  auto answer = ui::take_input();
  if (!answer) return;
  auto& [id, text] = *answer;
  if (id == "chat") {
    chat_text = std::move(text);
  } else if (id == "room_id") {
    auto room = wire::RoomId::try_from(text);
    if (!room) {
      // Shown here, not returned: the rest of the frame (download, end report) goes on.
      support::Error error = std::move(room).error();
      error.context(tr("create-invalid-id"));
      ui::show_error(error);
    } else {
      create_room(std::move(*room));
    }
  } else if (id == "join_room") {
    auto room = wire::RoomId::try_from(text);
    if (!room) {
      ui::post_message(tr("join-room-invalid-id"), 2.0f, ui::MessageKind::Error);
    } else {
      start_join(std::move(*room));
    }
  } else {
    // The answer belongs to some other request, so it is put back and not lost.
    ui::return_input(std::move(id), std::move(text));
  }
}

}  // namespace tarvo::mp
