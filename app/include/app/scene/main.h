#pragma once
// The main scene: the root scene under every screen outside play. It hosts the page stack
// (pushes and pops slide over 0.7 s, the title band and back arrow on top), draws the
// striped background, carries the floating multiplayer button, takes imported archives
// and deep links and runs their jobs, and hands the scenes its pages (or a deep link) want
// up to the scene stack. Window thread only; the import and download jobs run on the
// runtime and meet the scene through their tasks, a channel and shared flags.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/charts_view.h"
#include "service/data/data.h"
#include "app/deeplink.h"
#include "app/icons.h"
#include "app/kit/openers.h"
#include "app/kit/page.h"
#include "app/kit/respack_folder.h"
#include "service/paths.h"
#include "app/scene/batch_import.h"
#include "app/charts/import.h"
#include "engine/config.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "engine/task.h"
#include "play/scene/scene.h"
#include "ui/buttons.h"
#include "framework/material.h"
#include "support/channel.h"
#include "support/error.h"
#include "support/frame_task.h"

namespace tarvo::scene {

// The multiplayer panel as the main scene drives it (built by the multiplayer issue).
class MpPanelSlot {
 public:
  virtual ~MpPanelSlot() = default;
  virtual support::Result<void> update(page::SharedState& shared) = 0;
  // True when the panel consumed the touch.
  virtual bool touch(const framework::Touch& touch, float rt) = 0;
  virtual void render(ui::Ui& ui, page::SharedState& shared) = 0;
  // Opens the panel from time rt.
  virtual void show(float rt) = 0;
  // The main scene was entered again (a scene over it popped).
  virtual void set_returned() = 0;
  // A scene the panel wants to open, taken out.
  virtual std::optional<play::scene::NextScene> take_next_scene() = 0;
};

// Makes the panel around the avatar texture; none until the multiplayer issue installs one.
using MpPanelFactory = std::function<std::unique_ptr<MpPanelSlot>(engine::SharedTexture avatar)>;
void set_mp_panel_factory(MpPanelFactory factory);
// Replaces the thread's panel with a new one from the factory; without a factory the slot
// is emptied.
void set_mp_panel(engine::SharedTexture avatar);
bool has_mp_panel();
void clear_mp_panel();
// Each does nothing (false, none) without a panel.
support::Result<void> mp_panel_update(page::SharedState& shared);
bool mp_panel_touch(const framework::Touch& touch, float rt);
void mp_panel_render(ui::Ui& ui, page::SharedState& shared);
void show_mp_panel(float rt);
void mark_mp_panel_entered();
std::optional<play::scene::NextScene> take_mp_panel_scene();

// `recover_if_needed` of the thread's UI audio.
support::Result<void> recover_ui_audio();

// The main scene's step for the settings' music volume: while there is background music
// (`set_volume` not empty), takes a music-volume change from `seen` and, when there was
// one, gives the music `volume`. Without music the change is left for when there is some.
void apply_music_volume_change(data::ChangeReader& seen, const std::function<void(float)>& set_volume,
                               float volume);

// "data/mp-pos": the multiplayer button's centre, "x,y".
support::Result<std::string> mp_pos_path(const DataRoot& root = data_root());
// The file's text as a position: split at the first ",", each half whole a finite 32-bit
// float in the standard syntax. Anything else is none.
std::optional<std::array<float, 2>> parse_mp_pos(std::string_view text);
// "x,y", each in its shortest form.
std::string format_mp_pos(std::array<float, 2> pos);

// True while no dialog is shown.
bool no_dialog_shown();

// The background of every page: the texture with thin diagonal stripes drifting over it,
// built once per thread. Its uniform "time" is (real time × 0.025) mod 2π.
support::Result<framework::Material> background_material();
void forget_background_material_for_tests();

// One page title in the top bar at t, sliding with the page transition; see the source.
void render_title(const popup::Fader& transition, ui::Ui& ui, float t, std::string_view label, bool top);
// The height of the uncovered arrow's cut: 0 with three pages or more or with no transition.
float back_arrow_cut(const popup::Fader& transition, std::size_t pages, float t);

// What an "_import" archive holds.
namespace archive_kind {
struct Single {};
struct Batch {
  data::ExportInfo info;
  std::size_t count = 0;  // entries with the extension "zip"
};
}  // namespace archive_kind
using ArchiveKind = std::variant<archive_kind::Single, archive_kind::Batch>;

// A chart archive, or a batch export (an entry named exactly "export.json" at the root).
support::Result<ArchiveKind> inspect_import_archive(const std::string& path);
support::Result<ArchiveKind> inspect_import_archive_bytes(std::span<const std::uint8_t> bytes);

// Imports the pack archive at `path` into a new UUID folder of `packs` (whose path text is
// `packs_path`), appends it to the data record's packs and saves. `created` is given the
// folder's name once it exists, so that a caller can remove it after a failure.
// `register_pack` adds and saves (the data record by default).
struct RespackImportOptions {
  std::function<support::Result<void>(const std::string& name)> register_pack;
};
support::Result<page::respack::ImportedRespack> import_respack(const std::string& path,
                                                               const engine::fs::Dir& packs,
                                                               const std::string& packs_path,
                                                               std::optional<std::string>& created,
                                                               const RespackImportOptions& options = {});

class MainScene final : public play::scene::Scene {
 public:
  struct MpDrag {
    std::uint64_t id = 0;
    framework::Vec2 start;
    std::array<float, 2> button_start{};
  };
  struct BatchPending {
    std::string path;
    data::ExportInfo info;
  };
  // The pack import runs on the blocking pool; its result and the folder it made come
  // back together.
  struct RespackOutcome {
    support::Result<page::respack::ImportedRespack> result;
    std::optional<std::string> created;
    engine::fs::Dir packs;
  };
  using RespackTask = support::Task<support::Result<RespackOutcome>>;

  // The whole start-up: the shared state, the panel, the two texture slots, the icons, the
  // multiplayer icon and the button position. `main_font` becomes the fallback font.
  static support::FrameTask<support::Result<std::unique_ptr<MainScene>>> load_resources(
      page::SharedFont main_font);

  MainScene(page::SharedState shared, engine::SharedTexture background, engine::SharedTexture back_icon,
            icons::SharedIcons icons, engine::SharedTexture mp_icon, std::array<float, 2> mp_pos);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<void> on_result(engine::TimeManager& clock, std::any result) override;
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;

  void push_page(std::unique_ptr<page::Page> page) { pages.push_back(std::move(page)); }
  // Starts the fade that pops the top page, and hands the page below the top page's result
  // at once (the one below is updated while the fade runs); its failure is on_result's.
  support::Result<void> start_pop();
  // One entry per chart of the data record, in its order.
  void reload_local_charts();

  void set_song_scene_opener(std::shared_ptr<SongSceneOpener> opener) { song_opener = std::move(opener); }
  void set_batch_import(std::shared_ptr<BatchImportStart> start) { batch_start = std::move(start); }

  std::vector<std::unique_ptr<page::Page>> pages;
  page::SharedState shared;
  ui::RectButton back_button;
  engine::SharedTexture background;
  engine::SharedTexture back_icon;
  icons::SharedIcons icons;
  engine::SharedTexture mp_icon;
  ui::RectButton mp_button;
  std::array<float, 2> mp_button_pos{};
  std::optional<MpDrag> mp_drag;
  bool mp_drag_moved = false;
  // Real time at which the button position is to be written.
  std::optional<double> mp_pos_save_at;
  std::optional<play::scene::NextScene> pending_scene;

  std::optional<engine::Task<support::Result<ImportedChart>>> import_task;
  std::optional<BatchPending> batch_pending;
  std::size_t batch_total = 0;
  std::shared_ptr<std::atomic<bool>> batch_confirmed = std::make_shared<std::atomic<bool>>(false);
  std::optional<engine::Task<support::Result<void>>> batch_task;
  std::optional<support::Receiver<BatchItem>> batch_progress;
  std::vector<BatchItem> batch_items;
  std::optional<RespackTask> respack_task;

  std::optional<deeplink::ImportLink> deeplink_import;
  std::shared_ptr<std::atomic<bool>> deeplink_confirmed = std::make_shared<std::atomic<bool>>(false);
  std::optional<deeplink::DeeplinkDownload> deeplink_download;
  std::optional<deeplink::DeeplinkOpening> deeplink_opening;

  std::shared_ptr<SongSceneOpener> song_opener;
  std::shared_ptr<BatchImportStart> batch_start;
  // Where the charts, packs and "mp-pos" live (the process's root by default).
  const DataRoot* root = &data_root();
  // Sets the background music's volume; empty while the scene plays no music.
  std::function<void(float)> background_music_volume;
  data::ChangeReader music_volume_seen = data::change_reader(data::Change::MusicVolume);

 private:
  void set_time(const engine::TimeManager& clock);
  bool transition_running() const { return shared.fader.running(); }
  support::Result<void> update_pages();
  support::Result<void> update_transition();
  support::Result<void> update_single_import();
  support::Result<void> update_picked_file();
  support::Result<void> update_respack_import();
  support::Result<void> update_deeplinks();
  support::Result<void> update_batch();
  support::Result<void> save_mp_pos(double now);
  support::Result<bool> touch_mp_button(const framework::Touch& touch);
  void render_pages(ui::Ui& ui, bool below, support::Result<void>& status);
  void render_back_arrow(ui::Ui& ui);
  void render_mp_button(ui::Ui& ui);
  void render_overlays(ui::Ui& ui);

  double real_time_ = 0;
  // The multiplayer switch of the settings, read at enter and at each update.
  bool mp_enabled_ = false;
  // Where the scene draws: the window, unless the stack entered it with a target.
  std::optional<framework::RenderTarget> target_;
};

}  // namespace tarvo::scene
