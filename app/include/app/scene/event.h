#pragma once
// The event scene: one event of the service full screen. The first screen is its picture
// and name; below it, by scrolling, the event's own page in the markup. The main button
// joins the event and, once joined and while the event runs, opens the leaderboard panel
// from the right; the back arrow and the markup's "exit" close the scene. Window thread
// only, except the job bodies, which run on the runtime and own their inputs.
//
// The scene's catalog (app/locales/scene/event) also serves the events page.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/collection.h"
#include "service/http/http.h"
#include "app/icons.h"
#include "app/kit/illustration.h"
#include "app/kit/openers.h"
#include "app/kit/page.h"
#include "app/popup.h"
#include "app/uml/uml.h"
#include "engine/ext/shared_texture.h"
#include "engine/task.h"
#include "l10n/local.h"
#include "platform/desktop_open.h"
#include "play/scene/scene.h"
#include "support/datetime.h"
#include "support/error.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

QUIL_L10N_MODULE(tarvo::scene::event, app_scene_event)

namespace tarvo::scene {

// What the service answered to a join: joined, or refused with its own text.
namespace join {
struct Joined {
  bool operator==(const Joined&) const = default;
};
struct Refused {
  std::string text;
  bool operator==(const Refused&) const = default;
};
}  // namespace join
using JoinOutcome = std::variant<join::Joined, join::Refused>;

// The join answer read: 2xx joined; 403 or 409 with a JSON "error" text a refusal; any
// other status the fetch failure of the answer. A body that is no UTF-8 is "failed to
// receive text".
support::Result<JoinOutcome> join_outcome(const http::Response& response);

// timeStart ≤ now < timeEnd: the button reads "Ended" from timeEnd on.
bool event_running(const client::Event& event, support::UtcTime now);

// GET /event/{id}/uml with "version" = the client version: the page's text.
asio::awaitable<support::Result<std::string>> load_uml(std::int32_t id);
// GET /event/{id}/status.
asio::awaitable<support::Result<client::Status>> load_status(std::int32_t id);
// GET /event/{id}/list15.
asio::awaitable<support::Result<std::vector<client::LdbItem>>> load_ldb(std::int32_t id);
// POST /event/{id}/join with the body null; the status is read here, not by the client.
asio::awaitable<support::Result<JoinOutcome>> join_event(std::int32_t id);

class EventScene final : public play::scene::Scene {
 public:
  EventScene(client::Event event, page::Illustration illustration, icons::SharedIcons icons,
             std::array<engine::SharedTexture, 8> rank_icons, EventSceneEnv env = {});

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> on_result(engine::TimeManager& clock, std::any result) override;
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;

  // The main button and the markup's "join".
  void main_action(float rt);
  // Forgets the rows and asks for them again.
  void reload_list();

  ui::RectButton back_btn;
  ui::ShadowButton main_btn{kEventButtonShadow};
  std::optional<play::scene::NextScene> pop_scene;
  page::PendingScene scene_slot;
  client::Event event;
  ui::Scroll content_scroll;
  uml::Uml uml;
  ui::Scroll ldb_scroll;
  std::optional<std::vector<client::LdbItem>> ldb;
  // The rows' buttons, one per row of `ldb`, placed over the rows each time they are drawn;
  // rows that arrive anew start with buttons at rest.
  std::vector<ui::RectButton> ldb_buttons;
  popup::Fader ldb_rows = popup::Fader::make(0.2f, 0.7f);
  page::Illustration illustration;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::optional<engine::Task<support::Result<client::Status>>> status_task;
  std::optional<engine::Task<support::Result<std::string>>> uml_task;
  std::optional<engine::Task<support::Result<JoinOutcome>>> join_task;
  std::optional<engine::Task<support::Result<std::vector<client::LdbItem>>>> ldb_task;
  std::optional<client::Status> status;
  float enter_time = 0;
  float ldb_time = std::numeric_limits<float>::quiet_NaN();
  bool scrolled = false;
  bool dragging = false;

 private:
  framework::Vec2 render_content(ui::Ui& ui, float t, float rt);
  void render_panel(ui::Ui& ui, float rt);
  framework::Vec2 render_leaderboard(ui::Ui& ui, float rt, float w);
  void render_main_button(ui::Ui& ui, float t, float w);

  EventSceneEnv env_;
  std::optional<framework::RenderTarget> target_;
};

}  // namespace tarvo::scene
