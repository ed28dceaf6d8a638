#pragma once
// The song scene: the detail screen of one chart. It previews the music, downloads and
// updates the chart, starts plays, shows the best local record and the leaderboard, and
// offers the chart menu (exercise, offset, unlock, rating, export, delete and the staff
// actions). Every job runs on the runtime and is taken in `update`; dialogs answer through
// shared flags. Window thread only. Log target "tarvo::scene::song".
//
// The tags and rating dialogs, the local chart deletion and the export file picker belong
// to the chart grid and reach the scene through `SongSceneTools`; until it is installed
// those menu entries log once and do nothing.

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/charts_view.h"
#include "service/client/collection_sync.h"
#include "service/client/model/chart.h"
#include "service/client/model/play_record.h"
#include "service/data/records.h"
#include "app/icons.h"
#include "app/kit/illustration.h"
#include "app/kit/page.h"
#include "app/popup.h"
#include "app/scene/main.h"
#include "app/scene/song/download.h"
#include "app/scene/song/export.h"
#include "app/scene/song/mentions.h"
#include "app/scene/song/play.h"
#include "audio/clip.h"
#include "audio/music.h"
#include "engine/config.h"
#include "engine/ext/shared_texture.h"
#include "platform/desktop_open.h"
#include "play/scene/scene.h"
#include "support/channel.h"
#include "support/error.h"
#include "support/task.h"
#include "ui/buttons.h"
#include "ui/chart_info_edit.h"
#include "ui/scroll.h"

namespace tarvo::scene {

// ---- What the chart grid lends the scene ----------------------------------------------

// The tags dialog in edit mode.
class SongTagsDialog {
 public:
  virtual ~SongTagsDialog() = default;
  // Trims every tag; "regular", "troll", "plain" and "visual" set the division (the last
  // wins, "regular" without one), the others become the tag list in order.
  virtual void set_tags(const std::vector<std::string>& tags) = 0;
  // Starts opening at real time rt.
  virtual void show(float rt) = 0;
  virtual bool shown() const = 0;
  virtual void update(float rt) = 0;
  virtual void render(ui::Ui& ui, float rt) = 0;
  virtual bool touch(const framework::Touch& touch, float rt) = 0;
  // The confirmed answer, taken out: the wanted tags, the division last.
  virtual std::optional<std::vector<std::string>> take_confirmed() = 0;
};

// The rating dialog; its score counts half stars, 0 for none.
class SongRateDialog {
 public:
  virtual ~SongRateDialog() = default;
  virtual void set_score(std::int16_t score) = 0;
  virtual void show(float rt) = 0;
  // Starts closing at rt.
  virtual void close(float rt) = 0;
  virtual bool shown() const = 0;
  virtual void update(float rt) = 0;
  virtual void render(ui::Ui& ui, float rt) = 0;
  virtual bool touch(const framework::Touch& touch, float rt) = 0;
  // The confirmed score, taken out.
  virtual std::optional<std::int16_t> take_confirmed() = 0;
};

class SongSceneTools {
 public:
  using ExportToken = std::uint64_t;
  virtual ~SongSceneTools() = default;
  // Removes the chart's folder below "data/charts" and its entry, and saves the data file.
  virtual support::Result<void> delete_local_chart(const std::string& local_path) = 0;
  // Opens the save dialog for `file_name`; the chosen target arrives under the token.
  virtual ExportToken pick_export_file(std::string file_name) = 0;
  // The target of `token` once it is there (or the error of making it; a dialog closed
  // without a choice is an error of kind Cancelled), taken out.
  virtual std::optional<support::Result<ExportTarget>> take_export_file(ExportToken token) = 0;
  // The toast of a finished export.
  virtual void notify_exported() = 0;
  virtual std::unique_ptr<SongTagsDialog> make_tags_dialog() = 0;
  virtual std::unique_ptr<SongRateDialog> make_rate_dialog(engine::SharedTexture star) = 0;
};

// The tools new scenes are given; none until the chart grid installs its own.
void set_song_scene_tools(std::shared_ptr<SongSceneTools> tools);
std::shared_ptr<SongSceneTools> song_scene_tools();

// What a tap on a player (a board row, the uploader, a collaborator) opens: that player's
// profile scene. None until the profile scene installs one; a tap then only sounds.
using ProfileOpener = std::function<support::Result<std::unique_ptr<play::scene::Scene>>(std::int32_t user)>;
void set_song_scene_profile_opener(ProfileOpener opener);
ProfileOpener song_scene_profile_opener();

// ---- Pure rules -----------------------------------------------------------------------

// The chart's name made safe as a file name, cut to 251 bytes at a character boundary,
// followed by ".zip" (so the whole stays within the 255-byte name limit).
std::string export_file_name(std::string_view chart_name);

// The badge of the rank icons (F, C, B, A, S, V, FC, AP) for the best local record.
play::scene::Rank record_badge(const std::optional<data::SimpleRecord>& record);

// The id a "download/<digits>" local path names, when it does.
std::optional<std::int32_t> id_from_local_path(const std::optional<std::string>& local_path);

// Whether `local_path` is a chart folder the scene may delete, export, edit or play from
// the charts folder: not empty, not built-in, joined inside the charts folder, and held by
// `charts` of the data record.
bool acts_on_local_chart(const std::optional<std::string>& local_path);

// The first collection of the data record's order that is marked as the default one.
std::optional<support::Uuid> is_default_collection();

// Every tag with "#" in front, joined with single blanks.
std::string join_tags(const std::vector<std::string>& tags);

// Drops from the Ui's touches of this frame those that start outside the scroll view as
// last drawn, so that form rows scrolled out of sight cannot be hit.
void keep_uncaptured_touches(ui::Ui& ui, const ui::Scroll& scroll);

// The rows of the mods panel: their texts, their bit, and the bit that switching it on
// clears (0 for none).
struct ModRow {
  std::string_view title;
  std::string_view description;
  std::int32_t bit;
  std::int32_t clears;
};
inline constexpr std::array<ModRow, 9> kModRows{{
    {"mods-autoplay", "mods-autoplay-sub", engine::config::Mods::AUTOPLAY, 0},
    {"mods-flip-x", "mods-flip-x-sub", engine::config::Mods::FLIP_X, 0},
    {"mods-fade-in", "mods-fade-in-sub", engine::config::Mods::FADE_IN, engine::config::Mods::FADE_OUT},
    {"mods-fade-out", "mods-fade-out-sub", engine::config::Mods::FADE_OUT, engine::config::Mods::FADE_IN},
    {"mods-nightcore", "mods-nightcore-sub", engine::config::Mods::NIGHTCORE, 0},
    {"mods-rainbow", "mods-rainbow-sub", engine::config::Mods::RAINBOW, 0},
    {"mods-instant-death-ap", "mods-instant-death-ap-sub", engine::config::Mods::INSTANT_DEATH_AP,
     engine::config::Mods::INSTANT_DEATH_FC},
    {"mods-instant-death-fc", "mods-instant-death-fc-sub", engine::config::Mods::INSTANT_DEATH_FC,
     engine::config::Mods::INSTANT_DEATH_AP},
    {"mods-no-shader", "mods-no-shader-sub", engine::config::Mods::NO_SHADER, 0},
}};
// The mods after the switch of `row` is flipped: on clears its partner, off clears only itself.
engine::config::Mods toggle_mod(engine::config::Mods mods, std::size_t row);

// A leaderboard row's two texts: the score padded to seven digits and the accuracy in
// percent, or on the purity board the purity score and the spread in whole milliseconds
// (0 when absent or not a number).
std::pair<std::string, std::string> ldb_row_texts(const client::Record& record, bool std_board);

// The online rating out of five with two decimals ("4.25 / 5.00"), or "NaN" without one.
std::string rating_text(const std::optional<F32>& rating);

// The side panels, and their widths.
enum class SongPanel : std::uint8_t { Edit = 0, Leaderboard = 1, Info = 2, Mods = 3 };
float panel_width(SongPanel panel);

// Where the scene draws and takes its presses on a screen `aspect` high: the play button;
// the k-th icon of the bar in the top-right corner, counted leftwards from the menu; and,
// once the mods panel is open, the switch of mod `row` under a title `title_h` high.
framework::Rect play_button_rect(float aspect);
framework::Rect icon_bar_slot(std::size_t k, float aspect);
framework::Rect mod_switch_rect(std::size_t row, float title_h, float aspect);
// The best record's rank badge, and the bottom-left corner of its score's seven digits.
framework::Rect record_badge_rect(float aspect);
framework::Vec2 record_score_corner(float aspect);

// ---- The scene ------------------------------------------------------------------------

class SongScene final : public play::scene::Scene {
 public:
  enum class FavState : std::uint8_t { Unknown, No, Yes };
  struct LeaderboardRow {
    client::RankedRecord record;
    ui::RectButton button;
  };
  struct ModSwitch {
    ui::ShadowButton button;
    bool clicked = false;
  };
  struct MyRank {
    bool present = false;
    std::uint32_t rank = 0;
  };
  using Flag = std::shared_ptr<std::atomic<bool>>;

  SongScene(charts_view::ChartEntry entry, std::optional<std::string> local_path, icons::SharedIcons icons,
            std::array<engine::SharedTexture, 8> rank_icons, engine::config::Mods mods,
            std::shared_ptr<SongSceneTools> tools = song_scene_tools());
  ~SongScene() override;

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<void> on_result(engine::TimeManager& clock, std::any result) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;

  // The star's long press: true once when it fires (the picker opens).
  bool long_press(const framework::Touch& touch, float t);

  // ---- The side panels' contents (each content routine returns its size) ----
  void render_panel_contents(ui::Ui& ui, float rt);
  void render_edit_side(ui::Ui& ui, float rt);
  framework::Vec2 render_edit_panel(ui::Ui& ui, float rt);
  void render_leaderboard_panel(ui::Ui& ui, float rt);
  framework::Vec2 render_leaderboard_rows(ui::Ui& ui, float rt, float pull);
  framework::Vec2 render_info_panel(ui::Ui& ui, float rt);
  framework::Vec2 render_mods_panel(ui::Ui& ui, float rt);
  void render_mod_row(ui::Ui& ui, std::size_t index, float rt);
  void render_mod_switch(ui::Ui& ui, ui::ShadowButton& button, ui::Rect rect, bool on, float rt);
  // Whether the chart is the logged-in player's own (or never uploaded).
  bool own_chart() const;

  // ---- Operations the update, the touches and the drawing share ----
  void rebuild_menu();
  void load_ldb();
  support::Result<void> start_download();
  void save_edit();
  void toggle_collection(const support::Uuid& uuid);
  std::vector<std::string> fav_menu_options();
  support::Result<void> apply_loaded_chart(LoadedChart chart);
  support::Result<void> store_info();
  // Starts the play routine in `mode` (the unlock video when forced or not yet seen).
  support::Result<void> launch(PlayMode mode, bool force_unlock);
  // Runs the menu entry `key` as if chosen in the popup; false when the rest of the
  // frame's update is skipped.
  support::Result<bool> run_menu_action(std::string_view key, float rt);

  // ---- The chart ----
  data::BriefChartInfo info;
  std::optional<std::string> local_path;
  charts_view::ChartSource entry_kind = charts_view::ChartSource::Online;
  std::optional<client::Chart> chart;
  std::optional<data::SimpleRecord> record;
  engine::config::Mods mods;
  std::optional<std::int16_t> my_rating;
  page::Illustration illustration;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;

  // ---- Local edits ----
  std::optional<ui::ChartInfoEdit> editing;
  bool edit_has_unlock = false;
  bool edit_dirty = false;
  std::optional<std::string> overwrite_path;

  // ---- Leaderboard ----
  std::optional<std::vector<LeaderboardRow>> ldb_records;
  MyRank ldb_my_rank;
  bool ldb_std = false;
  popup::Fader ldb_fader = popup::Fader::make(0.12f, 0.7f);

  // ---- Buttons and widgets ----
  ui::RectButton back_button;
  ui::ShadowButton play_button;
  ui::RectButton menu_button, edit_button, mods_button, ldb_button, info_button, fav_button, uploader_button;
  ui::ShadowButton ldb_kind_button, open_web_button;
  popup::Popup menu;
  popup::Popup fav_menu;
  std::vector<std::string_view> menu_options;
  std::vector<support::Uuid> fav_menu_ids;
  bool show_menu = false;
  bool show_fav_menu = false;
  ui::LongPressState fav_press;
  FavState in_default_fav = FavState::Unknown;
  ui::Scroll edit_scroll, ldb_scroll, info_scroll, mods_scroll;
  std::vector<ModSwitch> mod_switches;
  std::map<std::int32_t, Collaborator> collaborators;
  std::unique_ptr<SongTagsDialog> tags_dialog;
  std::unique_ptr<SongRateDialog> rate_dialog;
  SongPanel panel = SongPanel::Edit;
  float panel_time = std::numeric_limits<float>::infinity();

  // ---- Transitions ----
  std::optional<play::scene::NextScene> next;
  // A scene handed out 0.35 s after its time (a profile scene); the time also drives the
  // fade back in.
  page::PendingScene delayed_scene;
  float fade_in_end = 0;
  std::shared_ptr<TransitImage> transit_image = std::make_shared<TransitImage>();
  float transit_start = std::numeric_limits<float>::quiet_NaN();
  bool first_enter = true;

  // ---- Work in progress ----
  std::optional<ChartDownload> downloading;
  std::optional<audio::Music> preview;
  std::optional<PlayFuture> play_future;
  std::optional<support::Receiver<ExportOutcome>> export_thread;
  std::optional<SongSceneTools::ExportToken> export_request;

  std::optional<support::Task<support::Result<audio::AudioClip>>> preview_task;
  std::optional<support::Task<support::Result<std::optional<std::shared_ptr<const client::Chart>>>>>
      chart_task;
  std::optional<support::Task<support::Result<data::SimpleRecord>>> best_task;
  std::optional<support::Task<support::Result<std::int16_t>>> rating_task;
  std::optional<support::Task<support::Result<std::vector<client::RankedRecord>>>> ldb_task;
  std::optional<support::Task<support::Result<LoadedChart>>> save_task;
  std::optional<support::Task<support::Result<LoadedChart>>> overwrite_task;
  std::optional<support::Task<support::Result<bool>>> verify_task;
  std::optional<support::Task<support::Result<data::BriefChartInfo>>> upload_task;
  std::optional<support::Task<support::Result<std::string>>> review_task;
  std::optional<support::Task<support::Result<void>>> req_stabilize_task;
  std::optional<support::Task<support::Result<void>>> edit_tags_task;
  std::optional<support::Task<support::Result<void>>> rate_task;
  std::optional<support::Task<support::Result<std::string>>> collab_task;
  std::optional<client::CollectionSyncTask> fav_sync_task;

  // ---- Confirm flags ----
  Flag delete_confirmed = make_flag();
  Flag review_del_confirmed = make_flag();
  Flag review_approve_confirmed = make_flag();
  Flag update_confirmed = make_flag();
  Flag stabilize_confirmed = make_flag();
  Flag stabilize_approve_confirmed = make_flag();
  Flag stabilize_approve_ranked_confirmed = make_flag();
  Flag discard_edits_confirmed = make_flag();

  std::shared_ptr<SongSceneTools> tools;
  // What opens the chart's web page and the form's links; tests give a recorder.
  platform::DesktopOpener* desktop_opener = &platform::xdg_opener();
  // What the plays started here run on (the sound output, the input poller); the
  // program's devices when absent. Tests give fakes.
  std::optional<play::scene::GameEnv> play_env;
  // The four-in-ten draw of the rating prompt after a play; tests seed it.
  std::mt19937 random{std::random_device{}()};

  // Process-wide flags of the song module, set by dialog listeners.
  static inline std::atomic<bool> collab_autocomplete_requested{false};
  static inline std::atomic<bool> save_edit_requested{false};
  static inline std::atomic<bool> upload_requested{false};
  static inline std::atomic<bool> upload_confirmed{false};
  static inline std::atomic<bool> overwrite_confirmed{false};
  // The "upload-not-saved" question was confirmed; cleared whenever the edit panel opens.
  static inline std::atomic<bool> upload_unsaved_confirmed{false};

 private:
  static Flag make_flag() { return std::make_shared<std::atomic<bool>>(false); }
  support::Result<void> update_jobs_before_menu(float t, float rt);
  support::Result<bool> update_menu_choice(float rt);
  support::Result<void> update_jobs_after_menu(float t, float rt);
  support::Result<void> take_chart_record();
  support::Result<void> take_best_record();
  support::Result<void> poll_play(bool second);
  support::Result<void> take_fav_sync();
  void take_ldb(float rt);
  void warn_missing_tools(std::string_view what);
  void start_preview(std::optional<std::string> path, std::optional<std::int32_t> id);
  void start_chart_task();
  void start_best_task();
  support::Result<void> save_offset(float offset);
  void render_icon_bar(ui::Ui& ui, float t);
  void render_side_panel(ui::Ui& ui, float rt);
  void render_overlays(ui::Ui& ui, float t, float rt);
  support::Result<bool> touch_main(const framework::Touch& touch, float t, float rt);
  support::Result<bool> touch_panel(const framework::Touch& touch, float t, float rt);
  support::Result<void> open_edit_panel(float rt);
  support::Result<void> open_profile(std::int32_t user, float t);
  void open_fav_picker();
  // Closes the edit panel, or asks first when it holds unsaved edits.
  void close_edit_panel(float rt);
  void render_edit_buttons(ui::Ui& ui, float rt);

  float t_ = 0;
  float rt_ = 0;
  std::optional<framework::RenderTarget> target_;
  std::set<std::string, std::less<>> warned_;
};

// The opener the main scene's chart links and pages use: a SongScene over the icons and
// rank icons, with the tools installed at the time it opens.
std::shared_ptr<SongSceneOpener> make_song_scene_opener(icons::SharedIcons icons,
                                                        std::array<engine::SharedTexture, 8> rank_icons);

}  // namespace tarvo::scene
