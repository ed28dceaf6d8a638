#pragma once
// The search page: one query for players and charts of the service, both result lists in
// one scrolling panel. A player card opens the player's profile scene; a chart card makes
// the chart available below "data/charts/download" (the found-chart import) and then opens
// its song scene. Window thread only, except the two job bodies, which run on the runtime
// and own their inputs.
//
// The page's own texts are fixed English literals, not catalog keys.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/chart.h"
#include "service/client/model/user.h"
#include "app/icons.h"
#include "app/page/home.h"
#include "app/kit/illustration.h"
#include "app/kit/page.h"
#include "service/paths.h"
#include "engine/task.h"
#include "platform/fd.h"
#include "ui/buttons.h"
#include "ui/scroll.h"
#include "support/error.h"

namespace tarvo::scene {
class SongSceneOpener;
}

namespace tarvo::page::search {

// The request id of the query's text input.
inline constexpr const char* kQueryRequest = "search_query";

using Found = std::pair<std::vector<client::User>, std::vector<client::Chart>>;
using SearchResult = support::Result<Found>;
// The chart, and its folder below "data/charts".
using FoundChartResult = support::Result<std::pair<client::Chart, std::string>>;

// GET /user, then GET /chart, each with "search" = `query` and the first page; only the
// two result lists are kept. The first failure ends the job, naming the list it was for.
asio::awaitable<SearchResult> search_users_and_charts(std::string query);

// The error of a failed search as the player reads it: an outer message saying that the
// search failed and why in plain words (the service out of reach, or its answer unusable),
// with the request's own detail kept as the causes.
support::Error search_failure(support::Error error);

// "info.yml" in `folder`, opened for reading (joined with join_inside).
support::Result<::platform::UniqueFd> open_info_yml(const std::filesystem::path& folder);

// Makes the service's chart available as "download/<id>" below "data/charts":
// - a local chart already carrying the id (the data record's list, read under its lock)
//   answers at once with its own path, and nothing is fetched;
// - otherwise the archive is fetched (the disk cache first) and unpacked into a fresh
//   hidden folder ".import-<id>-<random>" beside the target, its "info.yml" read and
//   given the service's id, uploader and three times, and written back; only then is the
//   folder renamed into place, an older folder of the id set aside first and removed
//   after. Any failure removes the staging folder alone: an older folder stays as it was.
// The data record is not changed.
asio::awaitable<FoundChartResult> import_found_chart(client::Chart chart, const DataRoot& root = data_root());

struct UserResult {
  client::User user;
  ui::ShadowButton button;
};

struct ChartResult {
  ui::ShadowButton button;
  client::Chart chart;
  Illustration illustration;
};

// Where the page's cards lead; either may be empty, and its card then opens nothing.
struct SearchDestinations {
  home::SceneMaker profile;
  std::shared_ptr<scene::SongSceneOpener> songs;
  // The data root of the found-chart import (the process's when null).
  const DataRoot* root = nullptr;
};

class SearchPage final : public Page {
 public:
  SearchPage(icons::SharedIcons icons, SearchDestinations destinations);

  Label label() override { return "Search"; }
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  play::scene::NextScene next_scene(SharedState& state) override;

  ui::ShadowButton search_btn;
  // The pending scene and its fade (the scene time of the page).
  PendingScene pending;
  std::string query;
  ui::Scroll scroll;
  std::vector<UserResult> users;
  std::vector<ChartResult> charts;
  icons::SharedIcons icons;
  std::optional<engine::Task<SearchResult>> search_task;
  // The last search failed: the list says so rather than reading as an empty result.
  bool search_failed = false;
  std::optional<engine::Task<FoundChartResult>> import_task;

 private:
  // The result list in the scroll's content coordinates; its content size.
  framework::Vec2 render_results(ui::Ui& ui, float w, float t);
  SearchDestinations destinations_;
};

}  // namespace tarvo::page::search
