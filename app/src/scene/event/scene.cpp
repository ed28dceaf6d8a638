// The event scene's jobs, its touches and its per-frame update.

#include <utility>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/read.h"
#include "service/client/user_cache.h"
#include "app/kit/helpers.h"
#include "app/scene/event.h"
#include "app/uml/chart_grid.h"
#include "app/uml/elements.h"
#include "service/version.h"
#include "engine/ext/links.h"
#include "support/json/read.h"
#include "support/utf8.h"
#include "ui/dialog.h"
#include "ui/sound.h"

namespace tarvo::scene {

namespace {

using support::Result;

void show_error_in(support::Error error, std::string_view key) {
  error.context(event_text(key));
  page::show_error(error);
}

asio::awaitable<Result<std::string>> get_body(http::RequestBuilder builder) {
  auto answer = co_await client::send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return std::move(answer->body);
}

// Gives the scene a valid page from the start, so that drawing and touches need no test for a page
// that has not arrived.
uml::Uml empty_page() {
  auto page = uml::Uml::create({}, {});
  if (!page) support::panic("an empty event page does not build");
  return std::move(*page);
}

}  // namespace

std::string event_text(std::string_view key) { return event::module_l10n().format(key).str(); }

// Sorts an answer into joined, refused or failed. A 409 with the body {"error": "full"} becomes
// Refused with the text "full"; a 409 without a string under "error", or a 500, becomes an error
// from fetch_failure.
Result<JoinOutcome> join_outcome(const http::Response& response) {
  if (response.success()) return join::Joined{};
  // This test stands before the JSON reader and fetch_failure, so neither is given a body that is
  // not valid UTF-8.
  if (!support::is_valid_utf8(response.body))
    return std::unexpected(
        support::Error("the answer's body is no UTF-8 text").context("failed to receive text"));
  if (response.status == 403 || response.status == 409) {
    if (auto json = support::json::read_value(response.body); json && json->is_object()) {
      if (const auto* e = json->find("error"); e && e->is_string()) return join::Refused{e->as_string()};
    }
  }
  return std::unexpected(client::fetch_failure(response));
}

// The start belongs to the event and the end does not: an event from 10:00 to 12:00 runs at
// exactly 10:00 but no longer at exactly 12:00.
bool event_running(const client::Event& event, support::UtcTime now) {
  return static_cast<const support::UtcTime&>(event.time_start) <= now &&
         now < static_cast<const support::UtcTime&>(event.time_end);
}

asio::awaitable<Result<std::string>> load_uml(std::int32_t id) {
  auto builder =
      client::request(http::Method::Get, fmt::format("/event/{}/uml", id)).query("version", CLIENT_VERSION);
  auto body = co_await get_body(std::move(builder));
  co_return body;
}

asio::awaitable<Result<client::Status>> load_status(std::int32_t id) {
  auto builder = client::request(http::Method::Get, fmt::format("/event/{}/status", id));
  auto body = co_await get_body(std::move(builder));
  if (!body) co_return std::unexpected(std::move(body).error());
  co_return client::read<client::Status>(*body);
}

asio::awaitable<Result<std::vector<client::LdbItem>>> load_ldb(std::int32_t id) {
  auto builder = client::request(http::Method::Get, fmt::format("/event/{}/list15", id));
  auto body = co_await get_body(std::move(builder));
  if (!body) co_return std::unexpected(std::move(body).error());
  co_return client::read_list<client::LdbItem>(*body);
}

// The whole response goes to join_outcome instead of just its body, because the status code is
// needed to tell a refusal from a failure.
asio::awaitable<Result<JoinOutcome>> join_event(std::int32_t id) {
  auto builder = client::request(http::Method::Post, fmt::format("/event/{}/join", id)).json_text("null");
  auto answer = co_await client::execute_with_refresh(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return join_outcome(*answer);
}

// The page is loaded once for the life of the scene, while the status is loaded again by every
// enter. The task takes its id from the member `event`, since `shown` has already been moved from.
EventScene::EventScene(client::Event shown, page::Illustration picture, icons::SharedIcons icon_set,
                       std::array<engine::SharedTexture, 8> ranks, EventSceneEnv env)
    : event(std::move(shown)),
      uml(empty_page()),
      illustration(std::move(picture)),
      icons(std::move(icon_set)),
      rank_icons(std::move(ranks)),
      env_(std::move(env)) {
  uml_task.emplace(load_uml(event.id));
}

std::unique_ptr<play::scene::Scene> make_event_scene(client::Event event, page::Illustration illustration,
                                                     icons::SharedIcons icons,
                                                     std::array<engine::SharedTexture, 8> rank_icons,
                                                     EventSceneEnv env) {
  return std::make_unique<EventScene>(std::move(event), std::move(illustration), std::move(icons),
                                      std::move(rank_icons), std::move(env));
}

// Forgetting the old status turns the main button back into a spinner and makes main_action ignore
// taps until the new answer is in.
Result<void> EventScene::enter(engine::TimeManager& clock, std::optional<framework::RenderTarget> target) {
  target_ = target;
  enter_time = static_cast<float>(clock.now());
  status.reset();
  status_task.emplace(load_status(event.id));
  return {};
}

Result<void> EventScene::on_result(engine::TimeManager& clock, std::any result) {
  // A song scene closes with one flag: whether its chart was deleted.
  std::optional<std::uint8_t> flag;
  // any_cast matches only the exact type, so bool and std::uint8_t are each tried. A result of
  // another type leaves the flag empty and is ignored.
  if (const auto* b = std::any_cast<bool>(&result)) flag = *b ? 1 : 0;
  if (const auto* u = std::any_cast<std::uint8_t>(&result)) flag = *u;
  if (flag) uml.on_result(static_cast<float>(clock.now()), *flag);
  return {};
}

// Dropping the rows first makes the panel show its spinner; emplacing the task replaces a load
// that is still held.
void EventScene::reload_list() {
  ldb.reset();
  ldb_task.emplace(load_ldb(event.id));
}

// Shared by the main button and the page's own join action. A player who has not joined sends the
// join request; one who has joined opens the leaderboard, provided the event is running.
void EventScene::main_action(float rt) {
  if (!status) return;
  if (status->joined) {
    if (!event_running(event, support::UtcTime::now())) return;
    // The list is fetched on the first opening and kept for later ones. After a failed load both
    // members are empty, so the next opening tries again.
    if (!ldb_task && !ldb) reload_list();
    ldb_time = rt;
    return;
  }
  join_task.emplace(join_event(event.id));
}

// Returns true when the touch was used. The order sets who gets it first: a pending join swallows
// everything, then comes the open panel, then the fading buttons, then a running drag, then the
// page's elements and last the scroll.
Result<bool> EventScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  const float t = static_cast<float>(clock.now());
  const float rt = static_cast<float>(clock.real_time());
  if (join_task) return true;
  // As long as the panel is open or moving, touches end here and do not reach the page below it.
  if (!std::isnan(ldb_time)) {
    // The panel closes only after its 0.4 second opening has finished, by a touch that starts left
    // of its edge. Opened at 10 and touched at 12, ldb_time becomes -12 and render plays the
    // closing from there.
    if (ldb_time > 0 && rt > ldb_time + 0.4f && touch.phase == framework::TouchPhase::Started &&
        touch.position.x < 0.06f) {
      ldb_time = -rt;
      return true;
    }
    // The scroll is asked before the rows, so a touch it claims does not also open a profile.
    if (ldb_scroll.touch(touch, t)) return true;
    // The rows take taps only while the panel is open, where they are drawn.
    if (ldb_time > 0 && ldb) {
      for (std::size_t i = 0; i < ldb->size() && i < ldb_buttons.size(); ++i) {
        if (!ldb_buttons[i].touch(touch)) continue;
        ui::play_button_sound();
        if (!env_.profile) return true;
        auto scene = env_.profile((*ldb)[i].player);
        if (!scene) return std::unexpected(std::move(scene).error());
        scene_slot.set_next_scene(t, std::move(*scene));
        return true;
      }
    }
    return false;
  }
  // The buttons fade out as the content moves up, so from an offset of 0.3 on they no longer take
  // touches.
  if (content_scroll.offset() < 0.3f) {
    if (back_btn.touch(touch)) {
      ui::play_button_sound();
      pop_scene = play::scene::next::Pop{};
      return true;
    }
    if (main_btn.touch(touch, t)) {
      main_action(rt);
      return true;
    }
  }
  // During a drag the scroll is asked before the page, so an element passing under the finger does
  // not take the touch. Once the scroll declines, the drag is over and this same touch goes on to
  // the page.
  if (dragging && content_scroll.touch(touch, t)) {
    scrolled = true;
    return true;
  }
  dragging = false;
  std::optional<std::string> action;
  auto taken = uml.touch(touch, t, rt, action);
  if (!taken) return std::unexpected(std::move(taken).error());
  // A touch the page has taken counts as used even when it brings no action, or one that matches
  // none of the three kinds.
  if (*taken) {
    if (action) {
      auto what = uml::page_action(*action);
      if (std::holds_alternative<uml::action::Exit>(what)) {
        pop_scene = play::scene::next::Pop{};
      } else if (std::holds_alternative<uml::action::Join>(what)) {
        main_action(rt);
      } else if (const auto* open = std::get_if<uml::action::Open>(&what)) {
        auto opened = engine::open_url(open->url, *env_.opener);
        if (!opened) return std::unexpected(std::move(opened).error());
      }
    }
    return true;
  }
  // The scroll gets a new touch only after the page has declined it. `scrolled` also removes the
  // hint that render draws.
  if (content_scroll.touch(touch, t)) {
    scrolled = true;
    dragging = true;
    return true;
  }
  return false;
}

// Polls the four tasks. The outer optional says whether a task has finished, the inner Result
// whether it succeeded. Each task is reset as soon as its result is taken, so a result is handled
// once.
Result<void> EventScene::update(engine::TimeManager& clock) {
  const float t = static_cast<float>(clock.now());
  content_scroll.update(t);
  if (ldb_scroll.pulled_start()) reload_list();
  ldb_scroll.update(t);

  if (uml_task) {
    if (auto result = uml_task->take()) {
      uml_task.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), "load-failed");
      } else {
        uml::PageSources sources;
        // The chart grid is given to the page only when the environment supplies songs.
        if (env_.songs) sources.grid = uml::chart_grid(env_.songs);
        uml::PageElements factory(icons, rank_icons, std::move(sources));
        auto parsed = uml::Uml::parse(**result, factory);
        // A page that does not parse is shown as its error over an empty page, not as a
        // spinner that turns for ever.
        if (!parsed)
          show_error_in(std::move(parsed).error(), "load-failed");
        else
          uml = std::move(*parsed);
      }
    }
  }
  if (status_task) {
    if (auto result = status_task->take()) {
      status_task.reset();
      if (*result)
        status = std::move(**result);
      else
        show_error_in(std::move(*result).error(), "load-status-failed");
    }
  }
  if (join_task) {
    if (auto result = join_task->take()) {
      join_task.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), "join-failed");
      } else if (const auto* refused = std::get_if<join::Refused>(&**result)) {
        ui::Dialog::simple(refused->text).show();
      } else {
        // The join answer itself carries no status, so it is fetched again; until then the main
        // button shows its spinner.
        status.reset();
        status_task.emplace(load_status(event.id));
      }
    }
  }
  if (ldb_task) {
    if (auto result = ldb_task->take()) {
      ldb_task.reset();
      if (*result) {
        // The players are requested while the rows are still in the result; the next line moves
        // them into the scene.
        for (const client::LdbItem& row : **result) client::user_cache().request(row.player);
        ldb = std::move(**result);
        ldb_buttons.clear();
      } else {
        show_error_in(std::move(*result).error(), "load-ldb-failed");
      }
    }
  }
  return {};
}

// A scene waiting in the slot goes first, then a pop, then whatever the page wants. The pop is
// cleared when handed out, so it takes effect once, and it stays stored while the slot has
// something to give.
play::scene::NextScene EventScene::next_scene(engine::TimeManager& clock) {
  auto handed = scene_slot.take(static_cast<float>(clock.now()));
  if (!std::holds_alternative<play::scene::next::None>(handed)) return handed;
  if (pop_scene) {
    auto pop = std::move(*pop_scene);
    pop_scene.reset();
    return pop;
  }
  return uml.next_scene();
}

}  // namespace tarvo::scene
