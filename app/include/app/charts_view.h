#pragma once
// One chart as the screens show it: in the chart grid, the library's lists, favourites
// collections, event pages and the chapter scene, and as the chart the song scene is
// built for.

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "service/data/collection.h"
#include "service/data/data.h"
#include "service/data/records.h"
#include "app/icons.h"
#include "app/kit/illustration.h"
#include "service/paths.h"
#include "app/popup.h"
#include "play/scene/scene.h"
#include "ui/buttons.h"
#include "ui/scroll.h"
#include "ui/ui.h"
#include "support/error.h"

namespace tarvo::client {
struct Chart;
}
namespace tarvo::scene {
class SongSceneOpener;
}

namespace tarvo::charts_view {

// Where an entry came from.
enum class ChartSource : std::uint8_t { Online = 0, Local = 1, Chapter = 2 };

struct ChartEntry {
  data::BriefChartInfo info;
  // The chart's folder below "data/charts" ("custom/…", "download/<id>"); none for a chart
  // known only from the service.
  std::optional<std::string> local_path;
  page::Illustration illustration;
  ChartSource source = ChartSource::Online;

  // Copies the texts and shares the illustration (nothing is loaded again).
  ChartEntry clone() const { return *this; }

  // A chart known from the service: its brief description, no local folder, and its
  // illustration file loaded as a thumbnail the first time it is drawn.
  static ChartEntry from_chart(const client::Chart& chart);

  // The reference collections and selections keep: "download/<id>" when the entry has an
  // id, else its local path; neither is a programming error.
  data::ChartRef chart_ref() const;
};

// ---- The chart grid ---------------------------------------------------------------

// The multiplayer room as the grid offers it a chart (filled by the multiplayer panel;
// empty until then, and the grid then never picks for a room).
class RoomPick {
 public:
  virtual ~RoomPick() = default;
  virtual bool in_room() = 0;
  // Hands the chart to the room's chart choice and notes the time of the choice.
  virtual void select_chart(std::int32_t id, float now) = 0;
  // Shows the panel's "select-chart-local" toast.
  virtual void refuse_local() = 0;
};
// The window thread's room seam; null while none is installed.
void set_room_pick(std::shared_ptr<RoomPick> pick);
RoomPick* room_pick();

// The favourites page asks for a cover chart: a tap then stores the chart's reference in
// `picked_chart` (its id, else its local path) instead of opening it. Window thread.
inline bool pick_mode = false;
using PickedChart = std::variant<std::int32_t, std::string>;
inline std::optional<PickedChart> picked_chart;

struct ChartCard {
  ui::ShadowButton button{ui::ShadowConfig{0.005f, 0.005f, 0.7f}, true};
  ChartEntry entry;
  ui::LongPressState long_press;
  // Drawn in the top-left corner: "+" for an online chart with a stabilisation request,
  // else "*" for an unreviewed online chart.
  std::optional<char> marker;

  static ChartCard from_entry(ChartEntry entry) { return ChartCard{{}, std::move(entry), {}, std::nullopt}; }
  // An online chart's card with the corner mark of its state.
  static ChartCard from_chart(const client::Chart& chart);
};

// The corner mark of an online chart.
std::optional<char> chart_marker(bool stable_request, bool reviewed);

// The expanding card between a tap and the song scene, and back.
struct Transit {
  std::unique_ptr<play::scene::Scene> scene;  // waiting to be handed out; null once handed out
  ChartEntry entry;
  std::optional<framework::Rect> rect;  // the card in screen units, from the next draw
  std::uint32_t index = 0;
  float start = 0;
  bool back = false;
  bool done = false;
  bool deleted = false;
};

struct CardFade {
  std::uint32_t drawn = 0;
  float slide = 0.06f;
  float start = std::numeric_limits<float>::quiet_NaN();
  float duration = 0.7f;
};

struct CardFlash {
  std::uint32_t index = 0;
  float start = 0;
};

// The cards of [first, end) are drawn for a view h high scrolled by `offset`: whole rows
// from the one at the top, and one row more than fit.
std::pair<std::uint32_t, std::uint32_t> visible_range(float offset, float h, float row_height,
                                                      std::uint32_t cols);

// The level badge's text: the level, and " Lv." with the difficulty's whole part
// (saturating, NaN as 0) unless the level already says "Lv.".
std::string level_badge(std::string_view level, float difficulty);

// Where card `from` lands when moved before (after = false) or after `target`.
std::uint32_t placement_index(std::uint32_t from, std::uint32_t target, bool after);

class ChartsView {
 public:
  ChartsView(icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons);

  std::optional<std::uint32_t> menu_card;
  // The last move the grid completed, (from, to); the owner takes it and keeps the order.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> moved;
  std::optional<Transit> transit;
  ui::Scroll scroll;
  popup::Popup menu;
  std::optional<std::vector<ChartCard>> cards;
  // Why there are no cards while nothing is fetching them; drawn in place of the loading
  // arc, which would promise a list that is not coming. `set` and `clear` drop it.
  std::optional<std::string> notice;
  std::optional<std::vector<data::ChartRef>> selection;
  CardFade fade;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::optional<CardFlash> flash;
  std::uint32_t cols = 4;
  float row_height = 0.3f;
  bool refresh_hint = true;
  bool can_reorder = false;
  bool can_menu = true;
  bool open_menu = false;
  std::optional<bool> pending_placement;

  // How a tap builds the song scene; without one a tap logs a warning and opens nothing.
  std::shared_ptr<scene::SongSceneOpener> opener;
  // Where charts live and the record their mods come from (the process's when null).
  const DataRoot* root = nullptr;
  const data::DataSlot* data = nullptr;

  // New cards, fading in from t. The card menu, a pending move and the last move belong
  // to the old list and are dropped.
  void set(std::vector<ChartCard> list, float t);
  // Back to the loading arc.
  void clear();
  // True when a pull-to-refresh was released (with `refresh_hint`).
  support::Result<bool> update(float t);
  void render(ui::Ui& ui, framework::Rect r, float t);
  // True when the touch was used; fails only when the charts folder cannot be made.
  support::Result<bool> touch(const framework::Touch& touch, float t);

  // The owner's side of the transit: the song scene once the forward animation is done
  // (once), and the song scene's pop result (true when it deleted the chart).
  std::unique_ptr<play::scene::Scene> take_ready_scene();
  void returned(bool deleted, float t);

 private:
  void open_menu_for(std::uint32_t i);
  void act_on_menu(std::uint64_t option);
  void complete_move(std::uint32_t target);
  support::Result<bool> open_chart(std::uint32_t i, float t);
  void render_card(ui::Ui& ui, std::uint32_t i, framework::Rect rect, float c, float t);

  bool placement_after_ = false;
  // The cards drawn by the last render, [first, end): only they have a hit area, so only
  // they are offered touches and asked about long presses.
  std::pair<std::uint32_t, std::uint32_t> drawn_{0, 0};
};

// The transit, above everything its owner draws.
void render_transit(const ChartsView& view, ui::Ui& ui, float t);

// The folder a stored chart path names below the charts folder `charts`: refused when
// the path is empty, ".", absolute (a root or drive), escapes the folder, or names the
// charts folder itself; otherwise joined with join_inside.
support::Result<std::filesystem::path> chart_folder_inside(const std::filesystem::path& charts,
                                                           std::string_view path);

// Removes the local chart at `path` below "data/charts" (a folder's link is removed, never
// followed) and its record, saves the record and announces Change::LocalCharts on `slot`. An
// empty, ".", absolute or escaping path, and one naming the charts folder itself, is
// refused before anything is removed.
support::Result<void> delete_local_chart(std::string_view path, const DataRoot& root = data_root(),
                                         const data::DataSlot& slot = data::DATA);

}  // namespace tarvo::charts_view
