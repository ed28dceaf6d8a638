#pragma once
// How a screen opens another without including it: the makers of pages and scenes the
// home page's destinations are filled with, the song scene's opener, and the entry points
// of the chapter and event scenes, with what the events page shares with the event scene.
// Pages reach scenes through this header only; the scenes define what it declares, and
// the start-up wires the makers. Window thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/charts_view.h"
#include "service/client/model/collection.h"
#include "app/icons.h"
#include "app/kit/illustration.h"
#include "app/kit/page.h"
#include "engine/config.h"
#include "engine/ext/shared_texture.h"
#include "platform/desktop_open.h"
#include "play/scene/scene.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/buttons.h"

namespace tarvo::scene {

// Builds the song scene of a chart a deep link opens (installed by the song scene).
class SongSceneOpener {
 public:
  virtual ~SongSceneOpener() = default;
  virtual std::unique_ptr<play::scene::Scene> open(charts_view::ChartEntry entry,
                                                   std::optional<std::string> path,
                                                   engine::config::Mods mods) = 0;
};

// Builds the chapter scene, for its push (defined with the chapter scene).
support::FrameTask<support::Result<std::unique_ptr<play::scene::Scene>>> load_chapter(
    std::string id, icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
    engine::SharedTexture background, std::shared_ptr<SongSceneOpener> songs = nullptr);

// The text of `key` in the event scene's catalog, in the current language; the events
// page shares the catalog.
std::string event_text(std::string_view key);

// The events page's cards and the event scene's main button cast the same shadow.
inline constexpr ui::ShadowConfig kEventButtonShadow{0.005f, 0.005f, 0.7f};

// Builds the profile scene of a leaderboard row's player.
using ProfileOpener = std::function<support::Result<std::unique_ptr<play::scene::Scene>>(std::int32_t)>;

// What the event scene reaches beyond its event; tests replace the opener.
struct EventSceneEnv {
  ProfileOpener profile;                   // empty: rows open nothing
  std::shared_ptr<SongSceneOpener> songs;  // the markup's chart grids; empty: grids only load
  platform::DesktopOpener* opener = &platform::xdg_opener();
};

// The event scene of `event` (defined with the event scene).
std::unique_ptr<play::scene::Scene> make_event_scene(client::Event event, page::Illustration illustration,
                                                     icons::SharedIcons icons,
                                                     std::array<engine::SharedTexture, 8> rank_icons,
                                                     EventSceneEnv env);

}  // namespace tarvo::scene

namespace tarvo::page::home {

using PageMaker = std::function<support::Result<std::unique_ptr<Page>>(SharedState&)>;
using SceneMaker =
    std::function<support::Result<std::unique_ptr<play::scene::Scene>>(std::int32_t user, SharedState&)>;

}  // namespace tarvo::page::home
