#pragma once
// The friends page: the friend requests to the player and the player's friends in one
// list, and one direct-message conversation at a time, refreshed every 8 s while open.
// Window thread only, except the job bodies, which run on the runtime and own their
// inputs. The page's texts are fixed English literals, not catalog keys.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/dm.h"
#include "service/client/model/user.h"
#include "app/icons.h"
#include "app/page/home.h"
#include "app/kit/page.h"
#include "engine/task.h"
#include "support/error.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::page::friends {

// The request id of the message text.
inline constexpr const char* kMessageRequest = "dm_send";
// Every button of the page: a low shadow and small corners.
inline constexpr ui::ShadowConfig kButtonShadow{0.005f, 0.005f, 0.7f};
// Seconds between refreshes of an open conversation.
inline constexpr float kChatRefresh = 8;

using FriendLists =
    std::tuple<std::vector<client::User>, std::vector<client::User>, std::vector<client::DmConversation>>;

// GET /friend/list, /friend/requests and /dm/list in turn; the first failure ends the job.
asio::awaitable<support::Result<FriendLists>> load_friends();
asio::awaitable<support::Result<std::vector<client::DmMsg>>> load_conversation(std::int32_t peer);
asio::awaitable<support::Result<void>> respond_friend_request(std::int32_t user, bool accept);
asio::awaitable<support::Result<void>> send_direct_message(std::int32_t peer, std::string text);

// The width of a message bubble for `content` in a view `view_width` wide.
float bubble_width(std::string_view content, float view_width);

struct FriendEntry {
  client::User user;
  // Friends: the card and "Profile"; requests: "Accept" and "Decline".
  ui::ShadowButton primary_btn{kButtonShadow};
  ui::ShadowButton secondary_btn{kButtonShadow};
};

class FriendsPage final : public Page {
 public:
  // `profile` builds the profile scene of a friend; empty opens nothing.
  FriendsPage(icons::SharedIcons icons, home::SceneMaker profile);

  Label label() override { return "Friends"; }
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  play::scene::NextScene next_scene(SharedState& state) override;

  ui::ShadowButton back_btn{kButtonShadow};
  ui::ShadowButton message_btn{kButtonShadow};
  std::optional<client::User> chat;
  PendingScene scene_slot;
  ui::Scroll scroll;
  std::vector<FriendEntry> friends;
  std::vector<FriendEntry> requests;
  std::vector<client::DmConversation> conversations;
  std::vector<client::DmMsg> chat_messages;
  icons::SharedIcons icons;
  std::optional<engine::Task<support::Result<FriendLists>>> list_task;
  std::optional<engine::Task<support::Result<void>>> action_task;
  // The peer a running conversation job was started for, and the job.
  std::int32_t chat_task_peer = 0;
  std::optional<engine::Task<support::Result<std::vector<client::DmMsg>>>> chat_task;
  float last_chat_refresh = -std::numeric_limits<float>::infinity();
  // The text of a send that failed, offered again by the next message request.
  std::string unsent_text;

 private:
  framework::Vec2 render_friend_list(ui::Ui& ui, float w, float t);
  framework::Vec2 render_chat(ui::Ui& ui, float w, std::int32_t me);
  home::SceneMaker profile_;
  // The text of the running send, kept until it succeeds.
  std::optional<std::string> sending_;
};

}  // namespace tarvo::page::friends

namespace tarvo::page::home {
// The friends slot, made by the friends page (app/page/friends.h).
PageMaker friends_page_destination(icons::SharedIcons icons, SceneMaker profile);
}  // namespace tarvo::page::home
