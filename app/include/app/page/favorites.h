#pragma once
// The favourites page: the player's local favourites collections as folder cards, the
// collection the library shows next, the editing flows of the three menus, and the
// collections' copies on the service (upload, sync both ways, visibility, delete, likes).
// Window thread only, except the job bodies, which run on the runtime and own their inputs.

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "app/charts_view.h"
#include "service/client/model/chart.h"
#include "service/client/model/collection.h"
#include "service/data/collection.h"
#include "service/data/data.h"
#include "app/icons.h"
#include "app/page/home.h"
#include "app/kit/illustration.h"
#include "app/page/library/filter.h"
#include "app/kit/page.h"
#include "app/popup.h"
#include "engine/task.h"
#include "platform/desktop_open.h"
#include "support/datetime.h"
#include "support/error.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::page::favorites {

// The ids of the text requests this page makes.
inline constexpr const char* kCreateInput = "fav_create";
inline constexpr const char* kImportInput = "fav_import";
inline constexpr const char* kRenameInput = "fav_rename";
inline constexpr const char* kDescriptionInput = "fav_description";
inline constexpr const char* kBatchImportInput = "fav_batch_import";

// How long the info panel takes to open or close, in real seconds.
inline constexpr float kInfoPanelTime = 0.32f;
// How long a like state, once known, is trusted without asking the service again.
inline constexpr std::int64_t kLikeCacheSeconds = 180;

// A chart the library hands back as a collection's new cover: its service id, or the
// local path of a chart the service does not know.
using PickedChart = charts_view::PickedChart;

// ---- Rules and readers --------------------------------------------------------------

// The player may change the collection: it is not on the service, or its owner is the
// logged-in player (`me`).
bool is_mine(const data::LocalCollection& collection, std::optional<std::int32_t> me);
// The same against the process's logged-in player.
bool is_mine(const data::LocalCollection& collection);

// The service ids of the collection's online charts, in order. A local chart is passed
// over with `skip_local`; otherwise any local chart stops it: the dialog naming the local
// charts (by their names in the data record) is shown and the answer is none.
std::optional<std::vector<std::int32_t>> collect_online_chart_ids(const data::LocalCollection& collection,
                                                                  bool skip_local);
// The text of the local charts' names as that dialog gives them ("A, B"); a path with no
// local chart adds nothing.
std::string local_chart_names(const std::vector<std::string>& paths);

// A typed list of chart ids: pieces between commas and spaces, each trimmed, empty ones
// passed over, every other a signed decimal i32. The first piece that does not read is the
// error.
support::Result<std::vector<std::int32_t>> parse_chart_ids(std::string_view text);

// The pattern that finds a collection link of the web site `web_base_url` in a text: the
// site's address without its scheme (its host, and its path when it has one), every
// character that means something to a pattern escaped, then "/collection/" and the digits
// of the id.
std::string import_link_pattern(std::string_view web_base_url);
// The collection id an import text names: the trimmed text as a decimal i32, else the
// first collection link of the web site in it. None when neither reads.
std::optional<std::int32_t> read_import_text(std::string_view text, std::string_view web_base_url);

// The menu labels: each key's text in this page's catalog, in key order.
std::vector<std::string> localize_options(const std::vector<std::string>& keys);

// The option keys of the three menus for a collection.
std::vector<std::string> edit_menu_options();
std::vector<std::string> more_menu_options(const data::LocalCollection& collection, bool mine);
std::vector<std::string> cloud_menu_options(const data::LocalCollection& collection, bool mine);

// ---- Like cache -----------------------------------------------------------------------

// The player's likes of service collections as last learned, each trusted for 180 s. One
// per window thread, shared by every favourites page of the run.
class LikeCache {
 public:
  using Clock = std::function<support::UtcTime()>;
  // The flag when a fresh entry exists; a stale one is removed.
  std::optional<bool> get(std::int32_t id);
  void put(std::int32_t id, bool liked);
  void clear() { entries_.clear(); }
  // The time source (the system's UTC clock when empty).
  Clock clock;

 private:
  support::UtcTime now() const { return clock ? clock() : support::UtcTime::now(); }
  struct Entry {
    bool liked = false;
    support::UtcTime stored;
  };
  std::unordered_map<std::int32_t, Entry> entries_;
};
LikeCache& like_cache();
// True, with the flag written to `liked`, when a fresh entry exists.
bool like_cache_get(std::int32_t id, bool& liked);
void like_cache_put(std::int32_t id, bool liked);

// ---- Service jobs -------------------------------------------------------------------

// The service's answer to a cover change: its new copy (a collection of the service), or
// the chart's illustration URL (a local collection).
using CoverResult = std::variant<client::Collection, std::string>;

// GET /collection/{id} is the library's fetch_collection (app/page/library/chart_refs.h).
// GET /chart/multi-get?ids=… (the shared multi-get).
asio::awaitable<support::Result<std::vector<client::Chart>>> chart_multi_get_job(
    std::vector<std::int32_t> ids);
// PATCH /collection/{id} {"cover":…} with an id; else the chart's record and its
// illustration URL.
asio::awaitable<support::Result<CoverResult>> cover_job(std::optional<std::int32_t> collection,
                                                        std::int32_t chart);
// POST /collection.
asio::awaitable<support::Result<client::Collection>> collection_create_job(data::CollectionCreateBody body);
// PATCH /collection/{id} {"public":…}.
asio::awaitable<support::Result<client::Collection>> visibility_job(std::int32_t id, bool is_public);
// PUT /collection/{id} with the whole collection. Any 412 is outdated: the service's copy
// changed after the time sent, however the service words its refusal.
asio::awaitable<support::Result<library::CollectionUpdateResult>> collection_update_job(
    std::int32_t id, data::CollectionUpdateBody body);
// DELETE /collection/{id}; the body is not read.
asio::awaitable<support::Result<void>> collection_delete_job(std::int32_t id);
// GET /collection/{id}/like: the answer's "like".
asio::awaitable<support::Result<bool>> like_status_job(std::int32_t id);
// POST /collection/{id}/like {"like": !liked}; the body is not read.
asio::awaitable<support::Result<void>> like_job(std::shared_ptr<const data::LocalCollection> collection,
                                                bool liked);

// The whole-collection body of a collection: its online chart ids and, unless forced, the
// service time it was last copied at. None after the dialog naming its local charts was
// shown.
std::optional<data::CollectionUpdateBody> update_body(const data::LocalCollection& collection, bool force);

// Writes the collection at `index` of `Data.collection_uuids` whole to its service copy
// (which it must have). None when nothing started: it holds local charts (the dialog says
// so), or it could not be read (an error dialog says why). Shaped as the library's
// library::ReplaceCloudCollection.
std::optional<library::CollectionUpdateTask> replace_cloud_collection(std::size_t index, bool force);

// ---- The page ---------------------------------------------------------------------------

struct FolderCard {
  std::optional<std::size_t> index;  // none for the show-all card
  std::string title;
  Illustration illustration;
  ui::RectButton button;
  // Why the collection could not be read; its card then shows its UUID and no cover.
  std::optional<support::Error> load_error;
};

class FavoritesPage final : public Page {
 public:
  using Flag = std::shared_ptr<std::atomic<bool>>;
  template <class T>
  using Job = std::optional<engine::Task<support::Result<T>>>;

  // `profile` builds the profile scene of the info panel's owner; empty opens nothing.
  FavoritesPage(icons::SharedIcons icons, home::SceneMaker profile, std::optional<std::size_t> selected,
                std::optional<PickedChart> picked);

  Label label() override;
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  support::Result<void> render_top(ui::Ui& ui, SharedState& state) override;
  NextPage next_page() override;
  play::scene::NextScene next_scene(SharedState& state) override;
  // The collection the library below shows next (library::ShowCollection), when one was
  // chosen or the shown one was deleted; empty otherwise.
  std::any take_result() override;

  // Rebuilds the cards from the collection list; the number of cards.
  std::size_t load_folders();
  // Asks for the selected collection's like state unless it is known.
  void refresh_like_status();
  // Writes the selected collection whole to the service, without force.
  void sync_to_cloud();
  // Whether a job other than the like status runs (the page is then busy).
  bool busy() const;

  ui::ShadowButton create_btn;
  ui::ShadowButton import_btn;
  std::optional<std::size_t> selected;
  ui::RectButton info_btn;
  ui::ShadowButton open_web_btn;
  ui::RectButton owner_btn;
  ui::RectButton cloud_btn;
  ui::RectButton edit_btn;
  ui::RectButton more_btn;
  ui::RectButton like_btn;
  std::optional<NextPage> next;
  std::optional<library::ShowCollection> library_collection;
  PendingScene scene_slot;
  std::vector<FolderCard> folders;
  ui::Scroll folder_scroll;
  ui::Scroll info_scroll;
  popup::Popup cloud_popup, edit_popup, more_popup;
  std::vector<std::string> cloud_options, edit_options, more_options;
  std::optional<client::Collection> pending_remote;
  std::optional<PickedChart> picked_cover;
  icons::SharedIcons icons;
  Illustration default_illustration;
  Flag cloud_delete_confirmed = std::make_shared<std::atomic<bool>>(false);
  Flag sync_from_confirmed = std::make_shared<std::atomic<bool>>(false);
  Flag sync_anyway_confirmed = std::make_shared<std::atomic<bool>>(false);
  Flag delete_confirmed = std::make_shared<std::atomic<bool>>(false);
  Job<client::Collection> upload_task;
  Job<void> cloud_delete_task;
  Job<client::Collection> visibility_task;
  Job<client::Collection> sync_from_task;
  Job<library::CollectionUpdateResult> sync_to_task;
  Job<client::Collection> import_task;
  Job<std::vector<client::Chart>> batch_import_task;
  Job<CoverResult> cover_task;
  Job<bool> like_status_task;
  Job<void> like_task;
  // +infinity closed; t > 0 opened at real time t; -t began closing at t.
  float info_time = std::numeric_limits<float>::infinity();
  bool cloud_menu_requested = false;
  bool edit_menu_requested = false;
  bool more_menu_requested = false;
  bool liked = false;
  // Where the web page of a collection is opened.
  platform::DesktopOpener* opener = &platform::xdg_opener();
  // Made with the cards: a change of the collections since then rebuilds them on entry.
  data::ChangeReader collections_seen = data::change_reader(data::Change::Collections);

 private:
  support::Result<bool> touch_closed(const framework::Touch& touch, SharedState& state);
  support::Result<bool> touch_open(const framework::Touch& touch, SharedState& state);
  void open_menu(popup::Popup& popup, std::vector<std::string>& options, bool& requested,
                 std::vector<std::string> keys);
  support::Result<void> handle_input(std::string id, std::string text);
  support::Result<void> handle_selected(std::size_t index);
  support::Result<void> handle_menu_choice(std::size_t index, const std::string& key);
  support::Result<void> apply_cover(const PickedChart& picked);
  support::Result<void> poll_tasks();
  support::Result<void> save_selected(data::LocalCollection copy);
  void auto_sync(const data::LocalCollection& collection);
  void render_folder_list(ui::Ui& ui, SharedState& state);
  framework::Vec2 render_collections(ui::Ui& ui, float t);
  void render_info_layer(ui::Ui& ui, float rt);
  framework::Vec2 render_info(ui::Ui& ui, const data::LocalCollection& collection, float rt);
  home::SceneMaker profile_;
};

}  // namespace tarvo::page::favorites
