#pragma once
// The messages page: the service's messages to the player, newest first and loaded a page
// at a time as the list is pulled past its end, the selected message's text, and the
// actions its buttons carry (a web page, a player's profile, a chart's song scene).
// Opening a message moves the read mark forward to its time. Window thread only, except
// the job bodies.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/chart.h"
#include "service/client/model/message.h"
#include "app/icons.h"
#include "app/page/home.h"
#include "app/kit/page.h"
#include "engine/task.h"
#include "platform/desktop_open.h"
#include "support/datetime.h"
#include "support/error.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::scene {
class SongSceneOpener;
}

namespace tarvo::page::message {

// Every button of the page: a low shadow and small corners.
inline constexpr ui::ShadowConfig kButtonShadow{0.005f, 0.005f, 0.7f};

// GET /message/list, with `before` (when given) as UTC RFC 3339 text in the query.
asio::awaitable<support::Result<std::vector<client::Message>>> load_messages(
    std::optional<support::UtcTime> before);
// The chart of a "chart:" action.
asio::awaitable<support::Result<client::Chart>> fetch_action_chart(std::int32_t id);

// A message's time as the subtitle shows it: local time, "%Y-%m-%d %H:%M".
std::string local_time_text(const support::UtcTime& time);

struct MessageItem {
  client::Message message;
  ui::ShadowButton button{kButtonShadow};
};

class MessagePage final : public Page {
 public:
  // `profile` builds a user's profile scene and `songs` a chart's song scene; either may be
  // empty, and its actions then open nothing.
  MessagePage(icons::SharedIcons icons, home::SceneMaker profile,
              std::shared_ptr<scene::SongSceneOpener> songs);

  Label label() override;
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  play::scene::NextScene next_scene(SharedState& state) override;

  // Runs one action text of a message's button.
  support::Result<void> handle_action(std::string_view action, SharedState& state);

  std::optional<std::size_t> selected;
  PendingScene scene_slot;
  ui::Scroll list_scroll;
  ui::Scroll content_scroll;
  std::vector<ui::ShadowButton> action_buttons;
  std::optional<std::vector<MessageItem>> messages;
  icons::SharedIcons icons;
  std::optional<engine::Task<support::Result<std::vector<client::Message>>>> load_task;
  std::optional<engine::Task<support::Result<client::Chart>>> chart_task;
  // Where "url:" actions are opened.
  platform::DesktopOpener* opener = &platform::xdg_opener();

 private:
  void start_load();
  support::Result<bool> select(std::size_t index);
  void take_chart(client::Chart chart, SharedState& state);
  framework::Vec2 render_list(ui::Ui& ui, float t);
  home::SceneMaker profile_;
  std::shared_ptr<scene::SongSceneOpener> songs_;
};

}  // namespace tarvo::page::message

namespace tarvo::page::home {
// The messages slot, made by the messages page (app/page/message.h).
PageMaker message_page_destination(icons::SharedIcons icons, SceneMaker profile,
                                   std::shared_ptr<scene::SongSceneOpener> songs);
}  // namespace tarvo::page::home
