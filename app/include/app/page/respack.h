#pragma once
// The resource-pack page: the list of packs (the built-in one, the installed ones in the
// order of `Data.respacks`, and "+" to import one), a live preview of the selected pack,
// its description, deletion and export. The chosen row is `Data.respack_id`, saved the
// moment it changes. The pack folders and the slot through which a freshly imported pack
// reaches an open page are the screen kit's (app/kit/respack_folder.h).
//
// Window thread only, except the export worker, which owns everything it touches.

#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/icons.h"
#include "app/page/home.h"
#include "app/page/library/export_target.h"
#include "app/kit/page.h"
#include "app/kit/respack_folder.h"
#include "service/paths.h"
#include "audio/manager.h"
#include "chart/core/particle.h"
#include "chart/core/respack.h"
#include "engine/config.h"
#include "support/channel.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::page::respack {

// The list rows: a low shadow and small corners. The detail panel's buttons cast none.
inline constexpr ui::ShadowConfig kRowShadow{0.005f, 0.005f, 0.7f};
inline constexpr ui::ShadowConfig kPanelButtonShadow{0.0f, 0.005f, 0.7f};

// `name` with each of " * / : < > ? \ | replaced by "_"; every other character stays.
std::string sanitize_file_name(std::string_view name);

using PackJob = support::FrameTask<support::Result<chart::core::ResourcePack>>;

// One row of the list.
struct ResPackItem {
  ui::ShadowButton button{kRowShadow};
  std::string name;
  // The pack's folder; none for the built-in pack.
  std::optional<std::filesystem::path> path;
  // Kept for the page's lifetime once loaded.
  std::optional<chart::core::ResourcePack> pack;
  std::optional<PackJob> load_job;

  // Starts (or restarts) the row's load: a loaded pack is handed back through a job that
  // yields it on its first poll; otherwise the pack is read from its folder (the built-in
  // one from the assets). The previous job is dropped unfinished.
  void load();
};

// For each name of `names`, in order: a row when the folder exists and its "info.yml"
// reads; the kept names are returned. Nothing on disk is changed, and a name that is not
// plain is dropped like a missing folder.
std::vector<std::string> load_installed_packs(const std::filesystem::path& respack_dir,
                                              const std::vector<std::string>& names,
                                              std::vector<ResPackItem>& items);

// The falling-note loop of the preview at time t: 1.5 s cycles, the kind of note of each
// (0 click, 1 drag, 2 flick), and p, which runs from 0 to 1 while the note falls and past 1
// in the cycle's last 0.6 s.
struct PreviewFrame {
  std::uint32_t cycle = 0;
  std::uint32_t kind = 0;
  float p = 0;
};
PreviewFrame preview_frame(float t);
// The hit of the frame at t: the kind to play when this frame is the first of its cycle
// past the landing, then `last_hit_cycle` remembers the cycle.
std::optional<std::uint32_t> take_preview_hit(float t, std::uint32_t& last_hit_cycle);

// One drawn slice of a hold: the texels it shows and where (global units).
struct HoldSlice {
  framework::Rect source;  // texels
  framework::Rect dest;    // Ui units, before the transform
  bool body = false;       // of the separate body image, not the hold image
};
// The three slices of a hold of `style` in `rect`, whose height after the Ui's transform
// is `mapped_height`: the top slice, the bottom slice, then the body, repeating the body
// image (`repeat`) or stretching the hold image's middle.
std::vector<HoldSlice> hold_slices(framework::Rect rect, float mapped_height,
                                   const chart::core::NoteSkin& style, bool repeat, bool compact);

// What the page reaches of the machine; tests replace each.
struct ResPackEnv {
  // The page's own audio output (`engine::create_audio_manager` by default).
  std::function<support::Result<audio::AudioManager>(const engine::config::Config&)> audio;
  const DataRoot* root = &data_root();
};

// What an export worker reports.
using ExportResult = support::Result<void>;

// Writes the pack folder as a zip archive into the target, then commits it; on failure the
// target's file is removed. The result goes to `done` (dropped when the page has gone).
void respack_export_worker(support::Sender<ExportResult> done, std::filesystem::path folder,
                           library::ExportTarget target);

class ResPackPage final : public Page {
 public:
  static support::Result<std::unique_ptr<ResPackPage>> create(icons::SharedIcons icons, ResPackEnv env = {});
  ~ResPackPage() override;
  ResPackPage(const ResPackPage&) = delete;
  ResPackPage& operator=(const ResPackPage&) = delete;

  Label label() override;
  // An ImportedRespack is appended to the list; the selection stays.
  support::Result<void> on_result(std::any result, SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;

  // Draws the hold of `style` in `rect`: three slices with draw_texture_ex, white at the
  // Ui's alpha.
  static void render_hold(ui::Ui& ui, framework::Rect rect, const chart::core::NoteSkin& style, bool repeat,
                          bool compact);

  ui::ShadowButton import_button{kRowShadow};
  ui::ShadowButton info_button{kPanelButtonShadow};
  ui::ShadowButton delete_button{kPanelButtonShadow};
  ui::ShadowButton export_button{kPanelButtonShadow};
  audio::AudioManager preview_audio;
  std::optional<support::Receiver<ExportResult>> export_result;
  std::vector<ResPackItem> items;
  ui::Scroll scroll;
  // The folder whose export was asked for, and the save dialog's request.
  std::optional<std::filesystem::path> export_source;
  std::optional<library::ExportToken> export_request;
  std::optional<chart::core::ParticleEmitter> preview_emitter;
  icons::SharedIcons icons;
  std::shared_ptr<std::atomic<bool>> delete_confirmed = std::make_shared<std::atomic<bool>>(false);
  std::size_t selected = 0;
  // Click, drag and flick of the last pack that finished loading.
  std::optional<std::array<audio::Sfx, 3>> preview_sfx;
  std::uint32_t last_hit_cycle = std::numeric_limits<std::uint32_t>::max();
  std::filesystem::path respack_folder;

 private:
  ResPackPage(audio::AudioManager audio, icons::SharedIcons icons)
      : preview_audio(std::move(audio)), icons(std::move(icons)) {}
  support::Result<void> select(std::size_t index);
  support::Result<void> take_finished_load();
  support::Result<void> delete_selected();
  void update_export();
  void request_export();
  void render_detail(ui::Ui& ui, framework::Rect panel, float t);
  const DataRoot* root_ = &data_root();
};

}  // namespace tarvo::page::respack

namespace tarvo::page::home {
// The resource-pack slot, made by the resource-pack page (app/page/respack.h).
PageMaker respack_page_destination(icons::SharedIcons icons);
}  // namespace tarvo::page::home
