#pragma once
// The chart library: five tabs of chart grids (the charts on this device and four lists of
// the service's catalogue), the bar above them with search, order, filters, import and
// favourites, multi-select with its actions (export, favourites, delete, select all and
// invert), moves of cards, and the export archive with its worker thread. The page runs
// on the window thread; its jobs run on the runtime and own their inputs; the export
// worker runs on a thread of its own and touches only the files and its channel.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "app/charts_view.h"
#include "service/client/collection_sync.h"
#include "service/client/model/collection.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "app/icons.h"
#include "app/page/library/chart_refs.h"
#include "app/page/library/export_target.h"
#include "app/page/home.h"
#include "app/page/library/filter.h"
#include "app/kit/page.h"
#include "service/paths.h"
#include "app/popup.h"
#include "app/rate.h"
#include "app/charts/chart_order.h"
#include "app/kit/terms.h"
#include "app/tabs.h"
#include "app/tags.h"
#include "engine/ext/shared_texture.h"
#include "engine/task.h"
#include "engine/zip.h"
#include "support/channel.h"
#include "support/datetime.h"
#include "support/error.h"
#include "ui/buttons.h"

namespace tarvo::scene {
class SongSceneOpener;
}

namespace tarvo::page::library {

// ---- Tabs ----------------------------------------------------------------------------

enum class LibraryTabKind : std::uint8_t { Local = 0, Ranked = 1, Special = 2, Unstable = 3, Popular = 4 };

struct LibraryTab {
  charts_view::ChartsView view;
  LibraryTabKind kind = LibraryTabKind::Local;
};

// The value of the query key "type": the kind's value minus one for the three divisions,
// -1 otherwise.
std::int32_t query_type(LibraryTabKind kind);

// ---- The online lists ------------------------------------------------------------------

inline constexpr std::uint64_t kChartsPerPage = 28;

// What one online page is asked with, copied out of the page when the load starts.
struct ChartQuery {
  std::string search;
  std::string order;   // "-updated", "name", …
  std::string tags;    // "a,b,-c"
  std::string rating;  // "0.3,1"
  std::optional<std::int32_t> uploader;
  std::string division = "regular";
  std::int32_t type = 0;
  std::uint64_t page = 0;
  bool popular = false;
  bool stable_request = false;
  std::uint8_t review = 0;  // 0 off, 1 unreviewed only, 2 reviewed only
};

// The wanted tags, then each unwanted one with "-" in front, joined by ",".
std::string tags_text(const std::vector<std::string>& wanted, const std::vector<std::string>& unwanted);
// Each bound (half stars) divided by 10 in the shortest form of a 32-bit float: "0.3,1".
std::string rating_text(std::int16_t lower, std::int16_t upper);
// Pages of 28 for `count` charts: 0 for none.
std::uint64_t page_count_for(std::uint64_t count);

using OnlinePage = std::pair<std::vector<client::Chart>, std::uint64_t>;
using OnlinePageResult = support::Result<OnlinePage>;
// GET /chart (or /chart/popular) with the query's keys; the records in the service's
// order, and the page count.
asio::awaitable<OnlinePageResult> fetch_chart_page(ChartQuery query);

// ---- The export archive ----------------------------------------------------------------

// The file the worker writes: its descriptor, the step that puts it in place once
// everything is written, and the deleter that removes it after a failure. Exactly one of
// the two is called.
struct ExportFile {
  int fd = -1;
  std::function<support::Result<void>()> commit;
  std::function<support::Result<void>()> remove;
};
// An export target as the worker's file; the target lives as long as the callables.
ExportFile export_file_of(ExportTarget target);

// The DOS time of an instant read in UTC; 1980-01-01 00:00:00 outside 1980–2107.
engine::ext::DosTime export_dos_time(support::UtcTime t);
// "tarvo-export-" + the local date and time "%Y%m%d-%H%M%S" + ".zip".
std::string export_file_name(support::UtcTime now);

using ExportReport = support::Result<void>;

struct ExportJob {
  support::Sender<ExportReport> done;
  std::vector<std::string> paths;  // chart folders below "data/charts", in archive order
  ExportFile file;
  std::shared_ptr<std::atomic<std::uint32_t>> progress;
  std::function<support::UtcTime()> clock = support::UtcTime::now;
  const DataRoot* root = &data_root();
};

// The worker's body: one stored entry "<path>.zip" per chart (its folder packed in memory
// only when the writer reaches it), then "export.json" deflated at level 6; every entry
// 0o100755 and dated by the UTC start time. Success commits the file; any failure drops
// the writer, calls the deleter and sends the error. Exactly one message is sent.
void export_charts(ExportJob job);

// ---- The page ----------------------------------------------------------------------------

// The favourites page for the library's collection (or none) and, after a cover pick, the
// picked chart.
using FavoritesPageMaker = std::function<support::Result<std::unique_ptr<Page>>(
    icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
    std::optional<std::size_t> collection, std::optional<charts_view::PickedChart> picked)>;

// What the page reaches outside itself; tests replace each.
struct LibraryEnv {
  const DataRoot* root = &data_root();
  scene::Terms* terms = &scene::process_terms();
  // The favourites page's whole-collection write; empty: the overwrite sync and collection
  // moves send nothing.
  ReplaceCloudCollection replace_cloud_collection;
  // Empty: the favourites button shows "not-opened".
  FavoritesPageMaker favorites;
  std::shared_ptr<scene::SongSceneOpener> songs;
  std::function<support::UtcTime()> clock = support::UtcTime::now;
  // Runs the export worker on a new detached thread; an error when none starts.
  std::function<support::Result<void>(std::function<void()>)> start_thread;
};

class LibraryPage final : public Page {
 public:
  // Raises the local charts changed flag, so that the first update loads the local list.
  // Nothing fails; the Result is the home page's contract for its destinations.
  static support::Result<std::unique_ptr<LibraryPage>> create(icons::SharedIcons icons,
                                                              std::array<engine::SharedTexture, 8> rank_icons,
                                                              LibraryEnv env = {});
  LibraryPage(icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons, LibraryEnv env);

  Label label() override;
  support::Result<void> on_result(std::any result, SharedState& state) override;
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  support::Result<void> render_top(ui::Ui& ui, SharedState& state) override;
  NextPage next_page() override;
  play::scene::NextScene next_scene(SharedState& state) override;

  // The local tab's cards from the shared chart items (or the selected collection),
  // filtered by the search and in the current order; nothing on an online tab.
  void chart_list(SharedState& state);
  // Starts loading page `page` of the selected online tab, unless offline, logged out or
  // held back by the terms gate.
  void load_online(SharedState& state);
  std::uint64_t page_count() const;
  void set_order_menu();
  // The collections the selection may go to, as menu labels (a check mark for those that
  // hold every selected chart); none without a selection.
  std::optional<std::vector<std::string>> fav_folder_options();
  // The collection at `index` has no service id, or is the logged-in player's.
  bool collection_is_mine(std::size_t index) const;

  LibraryTab& selected_tab() { return tabs.tabs[tabs.selected].content; }
  charts_view::ChartsView& grid() { return selected_tab().view; }
  bool busy() const;

  ui::ShadowButton prev_page_btn, next_page_btn, import_btn, search_btn;
  ui::RectButton search_clear_btn;
  ui::ShadowButton order_btn, filter_btn;
  tags::TagsDialog tags{true};
  rate::RateDialog rate;
  ui::ShadowButton favorites_btn;
  std::optional<std::size_t> collection;
  ui::ShadowButton multi_menu_btn, multi_status_btn, multi_exit_btn;
  std::optional<NextPage> next;
  std::optional<support::Receiver<ExportReport>> export_job;
  tabs::Tabs<LibraryTab> tabs;
  std::string search;
  popup::Popup order_key_menu;
  std::vector<scene::ChartOrder> order_keys;
  popup::Popup order_menu;
  popup::Popup multi_menu;
  std::vector<std::string> multi_menu_keys;
  popup::Popup fav_menu;
  std::vector<std::pair<support::Uuid, bool>> fav_menu_targets;
  popup::Popup select_menu;
  std::optional<std::vector<std::string>> export_paths;
  // The save dialog's request the pending list waits for.
  std::optional<ExportToken> export_token;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::shared_ptr<std::atomic<bool>> sync_confirmed = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> delete_confirmed = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint32_t>> export_progress =
      std::make_shared<std::atomic<std::uint32_t>>(0);
  std::uint64_t page = 0;
  // Pages of the current online list; 0 until the first page arrived.
  std::uint64_t page_total = 0;

  std::optional<engine::Task<OnlinePageResult>> query_task;
  // The sync slot serves the service's copy of a collection and the whole-collection write.
  using SyncJob = std::variant<engine::Task<support::Result<client::Collection>>, CollectionUpdateTask>;
  std::optional<SyncJob> sync_task;
  std::optional<client::CollectionSyncTask> cloud_update_task;
  std::optional<engine::Task<support::Result<EditedCollectionCharts>>> fav_edit_task;
  std::optional<engine::Task<support::Result<RefreshedCharts>>> collection_refresh_task;
  std::optional<engine::Task<support::Result<NewCollectionCharts>>> create_fav_task;
  std::uint32_t export_total = 0;
  bool load_waiting = false;
  // The terms gate's count of failed checks before the waiting load was first refused.
  std::uint64_t waiting_failures = 0;
  bool open_order_key_menu = false;
  bool open_order_menu = false;
  bool order_desc = true;
  bool tags_was_open = false;
  bool rate_was_open = false;
  bool filter_uses_tags = true;
  bool open_multi_menu = false;
  bool open_fav_menu = false;
  bool open_select_menu = false;
  scene::ChartOrder order = scene::ChartOrder::Time;
  // For each card of the local tab in a collection view, the index of its reference in the
  // collection's own list.
  std::vector<std::size_t> shown_refs;
  data::ChangeReader collections_seen = data::change_reader(data::Change::Collections);
  // Starts behind: the first update builds the list of local charts.
  data::ChangeReader local_charts_seen =
      data::change_reader(data::Change::LocalCharts, data::ChangeReader::Start::Behind);
  std::uint64_t terms_seen = 0;

 private:
  // The selected collection, checked: an index past the end becomes none and the list is
  // rebuilt.
  void check_collection(SharedState& state);
  void reload_list(SharedState& state);
  void render_top_bar(ui::Ui& ui, SharedState& state, framework::Rect r);
  void render_pager(ui::Ui& ui, SharedState& state, framework::Rect r);
  support::Result<bool> touch_controls(const framework::Touch& touch, SharedState& state);

  support::Result<void> take_query_result(SharedState& state);
  void text_input(SharedState& state);
  support::Result<void> take_create_fav(SharedState& state);
  support::Result<void> delete_selection(SharedState& state);
  void order_choices(SharedState& state);
  support::Result<void> multi_action(SharedState& state);
  void select_action();
  void fav_menu_choice();
  // False when the update ends here.
  support::Result<bool> move_card(SharedState& state);
  void editing_switch();
  support::Result<void> take_collection_jobs(SharedState& state);
  support::Result<void> request_export(SharedState& state);
  void run_export(SharedState& state);
  support::Result<void> take_fav_jobs(SharedState& state);
  void start_collection_refresh();
  // The folder of a selected key: the path of the current list's card with that key, else
  // resolve_chart_folder.
  support::Result<std::optional<std::string>> folder_of(const data::ChartRef& key);

  LibraryEnv env_;
};

}  // namespace tarvo::page::library

namespace tarvo::page::home {
// The library slot of the home page.
PageMaker library_page_destination(icons::SharedIcons icons, library::LibraryEnv env = {});
}  // namespace tarvo::page::home
