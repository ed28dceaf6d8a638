#pragma once
// The events page: the service's events, one card per screen in a vertical pager that
// settles on whole screens, with an arrow above and below. A tapped card zooms up to the
// whole screen in 0.5 s and then hands up its event scene; when that scene closes, the
// card shrinks back. Window thread only, except the job bodies, which run on the runtime.

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/collection.h"
#include "app/icons.h"
#include "app/page/home.h"
#include "app/kit/illustration.h"
#include "app/kit/openers.h"
#include "app/kit/page.h"
#include "engine/ext/shared_texture.h"
#include "engine/task.h"
#include "support/error.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::page::event {

// GET /event, the first page; its events in the order received.
asio::awaitable<support::Result<std::vector<client::Event>>> load_events();

// The pager's card for a scroll offset: offset / step rounded half away from zero, never
// below 0.
std::size_t pager_page(float offset, float step);

struct EventCard {
  ui::ShadowButton btn{scene::kEventButtonShadow, false};
  client::Event event;
  Illustration illustration;

  explicit EventCard(client::Event e);
};

class EventPage final : public Page {
 public:
  // Starts the list job at once.
  EventPage(icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
            scene::EventSceneEnv scene_env = {});

  Label label() override;
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  support::Result<void> render_top(ui::Ui& ui, SharedState& state) override;
  play::scene::NextScene next_scene(SharedState& state) override;
  bool on_back_pressed(SharedState& state) override;

  ui::RectButton next_btn;
  ui::RectButton prev_btn;
  std::optional<play::scene::NextScene> pending_scene;
  ui::Scroll scroll;
  std::optional<std::vector<EventCard>> events;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::optional<engine::Task<support::Result<std::vector<client::Event>>>> load_task;
  std::size_t page = 0;
  framework::Rect card_rect{0, 0, 0, 0};
  // NaN: no zoom; > 0: the real time the opening zoom began; < 0: minus the real time the
  // closing one began.
  float transit = std::numeric_limits<float>::quiet_NaN();
  bool first_enter = true;
  // The card the running zoom is about: the one that was tapped, not whichever the pager
  // rests on.
  std::optional<std::size_t> zoom_card;
  // The card whose event scene this page handed up, until that scene has closed.
  std::optional<std::size_t> opened_card;

 private:
  framework::Vec2 render_list(ui::Ui& ui, float t);
  // Draws the zoom over everything; may hand up the event scene.
  void render_zoom(ui::Ui& ui, float t, float rt);

  scene::EventSceneEnv scene_env_;
  // The zoom's rectangle of the tapped card, recorded as the cards are drawn.
  framework::Rect zoom_rect_{0, 0, 0, 0};
};

}  // namespace tarvo::page::event

namespace tarvo::page::home {
// The events slot: the page's event scenes open leaderboard players through `profile` and
// the page's chart grids through `songs`.
PageMaker events_page_destination(icons::SharedIcons icons, SceneMaker profile,
                                  std::shared_ptr<scene::SongSceneOpener> songs);
}  // namespace tarvo::page::home
