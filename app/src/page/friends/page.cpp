// The friends page: its jobs, touches, per-frame update and drawing.

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/bodies.h"
#include "service/client/model/read.h"
#include "service/client/user_cache.h"
#include "service/data/data.h"
#include "app/page/friends.h"
#include "app/kit/helpers.h"
#include "log/log.h"
#include "support/utf8.h"
#include "ui/colors.h"
#include "ui/input.h"
#include "ui/text.h"

namespace tarvo::page::friends {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using support::Result;
using ui::Path;
using ui::Ui;

constexpr std::string_view kTarget = "tarvo::page::friends";

using ui::black;
using ui::white;

// Fetches a path and returns the raw body or the request's error. The path is taken by value so
// that the coroutine's frame owns it across the suspension.
asio::awaitable<Result<std::string>> get_body(std::string path) {
  auto builder = client::request(http::Method::Get, path);
  auto answer = co_await client::send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return std::move(answer->body);
}

// Takes the body as a Result so that callers can pass on what the body builders return unchecked:
// a body that failed to build ends here with its error and nothing is sent. The answer's content
// is dropped, as callers need only success or failure.
asio::awaitable<Result<void>> post_body(std::string path, Result<std::string> body) {
  if (!body) co_return std::unexpected(std::move(body).error());
  auto builder = client::request(http::Method::Post, path).json_text(std::move(*body));
  auto answer = co_await client::send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return Result<void>{};
}

// Wraps users into rows with fresh buttons. The users are moved out one by one, which is why the
// vector is taken by value.
std::vector<FriendEntry> entries(std::vector<client::User> users) {
  std::vector<FriendEntry> out;
  out.reserve(users.size());
  for (client::User& u : users) out.push_back(FriendEntry{std::move(u)});
  return out;
}

// Gives -1 when no user is signed in, so that render_chat can compare senders without a special
// case.
std::int32_t my_id() {
  auto data = data::get_data();
  return data->me ? data->me->id : -1;
}

// The avatar of `id` from the user cache: the picture, the no-avatar icon once the user
// is known without one, the spinner until then.
void draw_avatar(Ui& ui, const icons::Icons& icons, std::int32_t id, float x, float y, float r, float t) {
  std::optional<framework::Texture2D> picture;
  if (auto avatar = client::user_cache().avatar(id))
    picture = *avatar ? (*avatar)->texture() : icons.user.texture();
  ui.avatar(x, y, r, t, {ui::AvatarSource::Kind::Plain, picture});
}

// Forces full opacity, whatever alpha the badge colour carries.
Color name_color(const client::User& user) {
  Color c = client::user_name_color(user.badges);
  c.a = 1;
  return c;
}

}  // namespace

// Fetches friends, requests and conversations one after another, and the first failure ends the
// whole load. The caller therefore gets all three lists or an error, and update never replaces
// just some of them.
asio::awaitable<Result<FriendLists>> load_friends() {
  std::string path = "/friend/list";
  auto friends_body = co_await get_body(std::move(path));
  if (!friends_body) co_return std::unexpected(std::move(friends_body).error());
  auto friends = client::read_list<client::User>(*friends_body);
  if (!friends) co_return std::unexpected(std::move(friends).error());
  // The string was moved from above; assigning it a new value makes it usable again.
  path = "/friend/requests";
  auto requests_body = co_await get_body(std::move(path));
  if (!requests_body) co_return std::unexpected(std::move(requests_body).error());
  auto requests = client::read_list<client::User>(*requests_body);
  if (!requests) co_return std::unexpected(std::move(requests).error());
  path = "/dm/list";
  auto list_body = co_await get_body(std::move(path));
  if (!list_body) co_return std::unexpected(std::move(list_body).error());
  auto conversations = client::read_conversation_list(*list_body);
  if (!conversations) co_return std::unexpected(std::move(conversations).error());
  co_return FriendLists{std::move(*friends), std::move(*requests), std::move(*conversations)};
}

asio::awaitable<Result<std::vector<client::DmMsg>>> load_conversation(std::int32_t peer) {
  std::string path = fmt::format("/dm/conversation/{}", peer);
  auto body = co_await get_body(std::move(path));
  if (!body) co_return std::unexpected(std::move(body).error());
  co_return client::read_dm_list(*body);
}

// Sends the answer to one friend request. The lists are not changed here: update reloads them once
// this succeeds.
asio::awaitable<Result<void>> respond_friend_request(std::int32_t user, bool accept) {
  std::string path = "/friend/respond";
  Result<std::string> body = client::friend_respond_body(user, accept);
  auto sent = co_await post_body(std::move(path), std::move(body));
  co_return sent;
}

asio::awaitable<Result<void>> send_direct_message(std::int32_t peer, std::string text) {
  std::string path = "/dm/send";
  // May hold an error instead of a body; post_body checks for that before sending.
  auto body = client::dm_send_body(peer, text);
  auto sent = co_await post_body(std::move(path), std::move(body));
  co_return sent;
}

// Estimates the width from the number of characters, not bytes, so multi-byte text does not get
// too wide a bubble. Ten characters give 0.16 + 0.02 = 0.18. In a view 1.61 wide the cap is 1.127,
// which is reached from 70 characters on.
float bubble_width(std::string_view content, float view_width) {
  const float n = float(support::utf8_char_count(content));
  return std::min(0.016f * n + 0.02f, 0.7f * view_width);
}

FriendsPage::FriendsPage(icons::SharedIcons icon_set, home::SceneMaker profile)
    : icons(std::move(icon_set)), profile_(std::move(profile)) {}

support::Result<void> FriendsPage::enter(SharedState& state) {
  scene_slot.entered(state.t);
  // Entering the page again refreshes the lists, unless a load is still running.
  if (!list_task) list_task.emplace(load_friends());
  return {};
}

play::scene::NextScene FriendsPage::next_scene(SharedState& state) { return scene_slot.take(state); }

// Takes finished work in a fixed order: typed text, lists, action, then chat. A task's take()
// yields nothing until it is done, and the task is reset once its result is out, so an engaged
// task means work in progress. The action comes before the chat refresh so that a sent message can
// trigger a reload in the same frame.
support::Result<void> FriendsPage::update(SharedState& state) {
  const float t = state.t;
  scroll.update(state.rt);
  if (auto answer = ui::take_input()) {
    if (answer->first != kMessageRequest) {
      // Text asked for by someone else is put back for its owner to take.
      ui::return_input(std::move(answer->first), std::move(answer->second));
    } else if (chat && !action_task) {
      // While an answer or send runs the page shows itself busy; a text that arrives then
      // has nowhere to go but is not sent over the running one.
      sending_ = answer->second;
      action_task.emplace(send_direct_message(chat->id, std::move(answer->second)));
    }
  }
  if (list_task) {
    if (auto result = list_task->take()) {
      list_task.reset();
      if (!*result) {
        show_error(result->error());
      } else {
        auto& [got_friends, got_requests, got_conversations] = **result;
        // The cache is asked for these users while the lists are still intact, since the lines
        // below move them away. draw_avatar later finds the pictures there.
        for (const client::User& u : got_friends) client::user_cache().request(u.id);
        for (const client::User& u : got_requests) client::user_cache().request(u.id);
        friends = entries(std::move(got_friends));
        requests = entries(std::move(got_requests));
        conversations = std::move(got_conversations);
      }
    }
  }
  if (action_task) {
    if (auto result = action_task->take()) {
      action_task.reset();
      if (!*result) {
        // A failed send keeps its text for the next try.
        if (sending_) unsent_text = std::move(*sending_);
        show_error(result->error());
      } else {
        // The message went out, so the next input starts empty.
        if (sending_) unsent_text.clear();
        if (!list_task) list_task.emplace(load_friends());
        // Minus infinity makes the elapsed time infinite, so the check below is due at once,
        // whatever kChatRefresh is.
        last_chat_refresh = -std::numeric_limits<float>::infinity();
      }
      // Cleared on both outcomes; otherwise a later accept or decline would be taken for a
      // message.
      sending_.reset();
    }
  }
  if (chat && t - last_chat_refresh > kChatRefresh) {
    // The period restarts even if a load is still running, so a slow answer does not pile up
    // requests.
    last_chat_refresh = t;
    if (!chat_task) {
      // Remembers whose conversation was asked for, as the user may switch chats before the answer
      // arrives.
      chat_task_peer = chat->id;
      chat_task.emplace(load_conversation(chat->id));
    }
  }
  if (chat_task) {
    if (auto result = chat_task->take()) {
      chat_task.reset();
      if (!*result) {
        // The messages already shown stay, and the next refresh period tries again.
        show_error(result->error());
      } else if (chat && chat->id == chat_task_peer) {
        // The loaded conversation replaces the old one as a whole. If the chat was closed in the
        // meantime, neither branch runs and the result is dropped.
        chat_messages = std::move(**result);
      } else if (chat) {
        // Another peer's conversation is dropped, and the open chat asks for its own now
        // rather than after a whole refresh period.
        last_chat_refresh = -std::numeric_limits<float>::infinity();
      }
    }
  }
  return {};
}

// Returns true when the touch is used up. An open chat and the list are separate modes: with a
// chat open, the rows of the list are not asked.
support::Result<bool> FriendsPage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // The slot's time is NaN when idle. During a scene hand-off the page swallows touches, so
  // nothing else can be started.
  if (!std::isnan(scene_slot.time)) return true;
  if (chat) {
    if (back_btn.touch(touch, t)) {
      // Closing does not stop a running chat_task; update discards its answer when it arrives.
      chat.reset();
      chat_messages.clear();
      return true;
    }
    if (message_btn.touch(touch, t)) {
      // During an action the tap is used up but opens no input. Otherwise the field starts with
      // the text of a failed send, if there is one.
      if (!action_task)
        ui::request_input(kMessageRequest, {.text = unsent_text, .message = "Message to " + chat->name});
      return true;
    }
    return scroll.touch(touch, state.rt);
  }
  // The scroll view is asked first, so a touch it takes as a drag does not also press a row.
  if (scroll.touch(touch, state.rt)) return true;
  for (FriendEntry& row : requests) {
    for (bool accept : {true, false}) {
      auto& button = accept ? row.primary_btn : row.secondary_btn;
      if (!button.touch(touch, t)) continue;
      // One action runs at a time; a tap during another is ignored but still used up.
      if (!action_task) action_task.emplace(respond_friend_request(row.user.id, accept));
      return true;
    }
  }
  for (FriendEntry& row : friends) {
    // The Profile button lies inside the card that is the primary button, so it must be asked
    // first, or the card would open the chat instead.
    if (row.secondary_btn.touch(touch, t)) {
      if (!profile_) {
        QUIL_WARN(kTarget, "no profile scene can be opened for user {}", row.user.id);
        return true;
      }
      auto scene = profile_(row.user.id, state);
      // A scene that cannot be made is reported to the caller, and the page stays as it is.
      if (!scene) return std::unexpected(std::move(scene).error());
      scene_slot.set_next_scene(t, std::move(scene).value());
      return true;
    }
    if (row.primary_btn.touch(touch, t)) {
      chat = row.user;
      // Without this the previous peer's messages would show under the new name until the first
      // load finishes. The line after it makes that load due in the next update.
      chat_messages.clear();
      last_chat_refresh = -std::numeric_limits<float>::infinity();
      // The list and the chat share one scroll view. Ending the drag here keeps the tap that
      // opened the chat from moving it.
      scroll.y_scroller.state = ui::DragState::Idle;
      scroll.x_scroller.state = ui::DragState::Idle;
      return true;
    }
  }
  return false;
}

// Draws both sections from top to bottom and returns the content size; p is the top of the next
// row.
Vec2 FriendsPage::render_friend_list(Ui& ui, float w, float t) {
  float p = 0.01f;
  // Rows outside the view are not drawn (a long list would cost a frame each time), and
  // their buttons forget where they were, so they take no touches.
  const float view_top = scroll.offset(), view_bottom = view_top + scroll.size.y;
  // Tells whether a row lies outside the view, and drops its buttons' rects if so. With view_top
  // at 1.0, a 0.155 high row at 0.9 reaches 1.055 and is drawn, while one at 0.8 ends at 0.955 and
  // is skipped.
  const auto skipped = [&](FriendEntry& row, float h) {
    if (p + h >= view_top && p <= view_bottom) return false;
    row.primary_btn.inner.quad.reset();
    row.secondary_btn.inner.quad.reset();
    return true;
  };
  if (!requests.empty()) {
    const Rect header = ui.text("Friend requests").pos(0, 0).size(0.5f).color(white(0.7f)).draw();
    p = header.h + 0.03f;
    for (FriendEntry& row : requests) {
      if (skipped(row, 0.145f)) {
        // A skipped row still takes its height, so the rows after it and the scroll range do not
        // shift.
        p += 0.145f;
        continue;
      }
      const Rect accept{w - 0.42f, p + 0.02f, 0.2f, 0.09f}, decline{w - 0.2f, p + 0.02f, 0.2f, 0.09f};
      row.primary_btn.render_flat(ui, accept, t, ui::TextLabel{"Accept", accept, true, 0.45f, 0.09f});
      row.secondary_btn.render_flat(ui, decline, t, ui::TextLabel{"Decline", decline, false, 0.45f, 0.09f});
      draw_avatar(ui, *icons, row.user.id, 0.08f, p + 0.065f, 0.05f, t);
      // The name starts at 0.18 and may reach w - 0.47, which leaves 0.05 before the Accept button
      // at w - 0.42.
      ui.text(one_line_text(ui, row.user.name, 0.45f, w - 0.65f))
          .pos(0.18f, p + 0.03f)
          .size(0.45f)
          .color(name_color(row.user))
          .draw();
      p += 0.145f;
    }
    p += 0.03f;
  }
  if (!friends.empty()) {
    const Rect header = ui.text("Friends").pos(0, p).size(0.5f).color(white(0.7f)).draw();
    p += header.h + 0.02f;
    for (FriendEntry& row : friends) {
      if (skipped(row, 0.155f)) {
        p += 0.155f;
        continue;
      }
      const Rect card{0, p, w, 0.14f};
      row.primary_btn.render(ui, card, t, [&](Ui& c, const Path& path) { c.fill_path(path, black(0.35f)); });
      draw_avatar(ui, *icons, row.user.id, 0.09f, p + 0.07f, 0.055f, t);
      ui.text(one_line_text(ui, row.user.name, 0.45f, w - 0.45f))
          .pos(0.2f, p + 0.025f)
          .size(0.45f)
          .color(name_color(row.user))
          .draw();
      // A missing and an empty status are treated alike: the user's id takes the place of the
      // text.
      const bool has_status = row.user.status && !row.user.status->empty();
      ui.text(has_status ? *row.user.status : fmt::format("#{}", row.user.id))
          .pos(0.2f, p + 0.105f)
          .size(0.35f)
          .color(white(0.6f))
          .draw();
      // Lies within the card and is drawn after it, so that the card's face does not cover it.
      const Rect profile{w - 0.24f, p + 0.025f, 0.22f, 0.09f};
      row.secondary_btn.render_flat(ui, profile, t, ui::TextLabel{"Profile", profile, false, 0.45f, 0.09f});
      p += 0.155f;
    }
  }
  // Held back while the lists load, so that the hint does not flash up before the first answer.
  if (requests.empty() && friends.empty() && !list_task) {
    ui.text("No friends yet — find people in Search!").pos(0, 0).size(0.5f).color(white(0.7f)).draw();
    p += 0.1f;
  }
  return {w, p + 0.02f};
}

// Draws one bubble per message in the order of chat_messages. Own messages, those whose sender is
// me, stand at the right edge in a brighter fill: with w = 1.61 and a width of 0.18, x is 1.43.
Vec2 FriendsPage::render_chat(Ui& ui, float w, std::int32_t me) {
  float p = 0.01f;
  if (chat_messages.empty()) {
    ui.text("No messages yet — say hi!").pos(0, 0).size(0.45f).color(white(0.6f)).draw();
    p = 0.1f;
  }
  for (const client::DmMsg& m : chat_messages) {
    const bool own = m.from_id == me;
    const float bw = bubble_width(m.content, w);
    const float x = own ? w - bw : 0;
    ui.fill_path(ui::rounded_rect_path({x, p, bw, 0.09f}, 0.02f), white(own ? 0.55f : 0.3f));
    // The text is fitted to the bubble less 0.015 of padding on either side, since long messages
    // hit the width cap and a bubble has room for one line.
    ui.text(one_line_text(ui, m.content, 0.42f, bw - 0.03f))
        .pos(x + 0.015f, p + 0.012f)
        .size(0.42f)
        .color(own ? black(0.85f) : white(0.95f))
        .draw();
    // The bubble's 0.09 plus a gap of 0.015.
    p += 0.105f;
  }
  return {w, p + 0.02f};
}

support::Result<void> FriendsPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float a = ui.aspect;
  // The panel runs from 0.15 below the top of the screen to 0.03 above its bottom: 0.15 - a + 2a -
  // 0.18 = a - 0.03.
  const Rect panel{-0.7f, 0.15f - a, 1.67f, 2 * a - 0.18f};
  const std::int32_t me = my_id();
  state.fader.apply(ui, t, [&](Ui& u) {
    u.fill_path(ui::rounded_rect_path(panel, 0.005f), black(0.4f));
    if (!chat) {
      const Rect title =
          u.text("Friends").pos(panel.x + 0.03f, panel.y + 0.03f).size(0.8f).color(white(1)).draw();
      const float top = title.y + title.h + 0.03f;
      // The list takes what is left below the title, less a margin of 0.03. The size is set anew
      // in each frame because the chat view gives the same scroll another height.
      const float w = panel.w - 0.06f, h = (panel.y + panel.h - 0.03f) - top;
      scroll.set_size(w, h);
      u.with(ui::Mat3::translation(panel.x + 0.03f, top),
             [&](Ui& v) { scroll.render(v, [&](Ui& c) { return render_friend_list(c, w, t); }); });
      // Leaves the closure only; the scene slot and the loading overlay below are still drawn.
      return;
    }
    const Rect back{panel.x + 0.03f, panel.y + 0.03f, 0.34f, 0.1f};
    back_btn.render_flat(u, back, t, ui::TextLabel{"< Back", back, false, 0.55f, 0.1f});
    u.text("Chat with " + chat->name).pos(panel.x + 0.4f, panel.y + 0.05f).size(0.55f).color(white(1)).draw();
    const float w = panel.w - 0.06f;
    // The 0.31 is made up of 0.16 above for the back button and name, 0.13 below for the message
    // button and its margin, and a gap of 0.02.
    scroll.set_size(w, panel.h - 0.31f);
    u.with(ui::Mat3::translation(panel.x + 0.03f, panel.y + 0.16f),
           [&](Ui& v) { scroll.render(v, [&](Ui& c) { return render_chat(c, w, me); }); });
    const Rect message{panel.x + 0.03f, panel.y + panel.h - 0.13f, w, 0.1f};
    message_btn.render_flat(u, message, t, ui::TextLabel{"Message...", message, false, 0.55f, 0.1f});
  });
  scene_slot.render(ui, t);
  // chat_task is left out on purpose of the test, so the periodic refresh of an open chat does not
  // cover the page.
  if (list_task || action_task) ui.loading_overlay(t);
  return {};
}

}  // namespace tarvo::page::friends

namespace tarvo::page::home {

// The returned maker can be called repeatedly: it keeps its own icons and profile maker and hands
// copies to each new page.
PageMaker friends_page_destination(icons::SharedIcons icons, SceneMaker profile) {
  return [icons = std::move(icons),
          profile = std::move(profile)](SharedState&) -> support::Result<std::unique_ptr<Page>> {
    return std::make_unique<friends::FriendsPage>(icons, profile);
  };
}

}  // namespace tarvo::page::home
