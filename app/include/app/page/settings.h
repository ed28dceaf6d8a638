#pragma once
// The settings page: five tabs (General, Audio, Chart, Debug, Info) of rows, each a title,
// an optional subtitle and one widget at the right edge. A change is applied to the
// settings record (or the data record) the moment its widget reports it, and data.json is
// written half a second after the last change and when the page is left. Window thread
// only; the cache walk and removal, the registration and the log export run elsewhere and
// report back through task slots or the job channel.

#include <atomic>
#include <chrono>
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
#include "service/paths.h"
#include "app/popup.h"
#include "app/tabs.h"
#include "engine/config.h"
#include "engine/task.h"
#include "log/log.h"
#include "platform/desktop_open.h"
#include "platform/shell_integration.h"
#include "support/channel.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/buttons.h"
#include "ui/display.h"
#include "ui/scroll.h"
#include "ui/slider.h"

namespace tarvo::page::settings {

// ---- Row layout ------------------------------------------------------------------------

inline constexpr float kRowPitch = 0.15f;
inline constexpr float kTitleX = 0.06f;
inline constexpr float kTitleSize = 0.6f;
inline constexpr float kSubtitleSize = 0.35f;
inline constexpr float kSubtitleWidth = 1.4f;
inline constexpr float kWidgetInset = 0.3f;  // the widget's left edge, from the right edge
inline constexpr float kWidgetY = 0.025f;
inline constexpr float kWidgetW = 0.26f;
inline constexpr float kWidgetH = 0.1f;
// The General tab's extra gap after the Clear Cache row.
inline constexpr float kCacheGap = 0.04f;

// The row widget's rectangle in row coordinates for content `w` wide.
inline framework::Rect widget_rect(float w) { return {w - kWidgetInset, kWidgetY, kWidgetW, kWidgetH}; }

// Draws a row's title and optional subtitle; the right edge of the wider of the two.
float render_row_title(ui::Ui& ui, std::string_view title, std::optional<std::string_view> subtitle);

// ---- Values shown and checked ----------------------------------------------------------

// The text-input request ids.
inline constexpr std::string_view kMpAddrInput = "mp_addr";
inline constexpr std::string_view kRiloGatewayInput = "rilo_gateway";
inline constexpr std::string_view kDiscordIdInput = "discord_id";

// A multiplayer server as the authority part of a URI: non-empty, URI characters only,
// no "/", "?" or "#", at most one ":" after the last "@" outside a bracketed IPv6
// address, not ending with "@".
bool is_valid_mp_address(std::string_view text);
// The trimmed id when it is empty or 17 to 20 ASCII digits.
std::optional<std::string> accept_discord_id(std::string_view text);
// An https URL with a host, as the remote files require of a gateway, with every trailing
// "/" removed; the error of the reading or of the refusal otherwise.
support::Result<std::string> accept_gateway(std::string_view text);

// "512 B", "1.5 KiB", "12.0 GiB".
std::string format_cache_size(std::uint64_t bytes);
// The Audio tab's stream line: requested rate, requested buffer, latency in ms (one
// decimal; 0 without a UI audio manager).
std::string stream_line(const engine::config::Config& config, std::optional<float> latency_seconds);

// The sum of the sizes of every file below `folder`; links are counted as entries, never
// followed. Blocking.
support::Result<std::uint64_t> folder_size(const std::filesystem::path& folder);
// Removes the cache folder with everything in it, and "./http-cache" when the disk cache
// fell back to it. Blocking.
support::Result<void> clear_cache(const DataRoot& root);

// ---- Log export ------------------------------------------------------------------------

// "tarvo-logs-<local %Y%m%d-%H%M%S>.zip".
std::string log_export_file_name(std::chrono::system_clock::time_point now);
// The four lines of the archive's crash.txt.
std::string log_export_report(std::chrono::system_clock::time_point now);
// The worker's body: the archive into the target's file, committed on success; "log
// manager is unavailable" without a writer. The target removes its temporary file on
// every failure.
support::Result<void> write_log_export(library::ExportTarget target,
                                       std::shared_ptr<tarvo_log::LogWriter> writer, std::string report,
                                       std::vector<std::string> redact);

// How long the page waits for the save dialog's answer.
inline constexpr float kExportDeadline = 300;

// ---- Staff list ------------------------------------------------------------------------

// The translators of each language, their names joined with ", ".
struct LocalizationListRaw {
  std::string en_us, fr_fr, de_de, id_id, ja_jp, ko_kr, pl_pl, pt_br, ru_ru, th_th, zh_tw, tr_tr, vi_vn;
};

struct StaffList {
  std::string development, operations, documentation, art, music, audio, community;
  // Every language's heading and names, blank lines between them.
  std::string localization;
};

// The thirteen languages under their English headings, a blank line between them.
std::string localization_text(const LocalizationListRaw& languages);
// Reads a staff document: the seven roles and the thirteen languages, each a list of
// names joined with ", "; other keys skipped; a missing or repeated key fails.
support::Result<StaffList> read_staff_list(std::string_view yaml);
// The document built into the program.
std::string_view embedded_staff_document();
// STAFF_LIST: the embedded document, read once on first use; a defective one is fatal.
const StaffList& staff_list();
// Whether staff_list() has read the document yet.
bool staff_list_loaded();
// "about-content" filled with the version and the staff strings.
std::string about_content(const StaffList& staff);

// ---- The page --------------------------------------------------------------------------

// Builds the offset calibration page.
using OffsetPageMaker = std::function<support::FrameTask<support::Result<std::unique_ptr<Page>>>()>;

// The save-file dialog of the export (the library's by default).
struct ExportSlot {
  std::function<library::ExportToken(std::string)> pick;
  std::function<std::optional<library::ExportOutcome>(library::ExportToken)> take;
  std::function<bool(library::ExportToken)> pending;
  std::function<void(library::ExportToken)> abandon;
};

// What the page reaches of the machine; every empty member is the program's own.
struct SettingsEnv {
  const DataRoot* root = nullptr;                       // data_root()
  ::platform::DesktopOpener* opener = nullptr;          // the desktop's opener
  std::shared_ptr<::platform::ShellIntegration> shell;  // the desktop's (xdg-mime)
  std::function<std::optional<std::filesystem::path>()> executable;
  std::function<const std::vector<ui::DisplayInfo>&()> displays;
  std::function<const std::vector<std::string>&()> devices;
  std::function<support::Result<void>()> save;  // data::save_data
  std::function<std::shared_ptr<tarvo_log::LogWriter>()> log_writer;
  std::function<std::chrono::system_clock::time_point()> now;
  // Runs the job on a new detached thread; spawn_thread's error when there is none.
  std::function<support::Result<void>(std::move_only_function<void()>)> start_thread;
  std::function<std::vector<std::string>()> secrets;  // crash::secrets_to_redact
  ExportSlot exports;
  std::function<void(bool)> set_fullscreen;
  std::function<void(float, float)> set_window_size;
  std::function<void(bool)> set_discord_enabled;
  std::function<void(std::string)> set_discord_client_id;
  std::function<void(bool, bool)> set_input_polling;
  // Empty: a tap on the calibration row fails with "load-cali-failed".
  OffsetPageMaker offset_page;
};

// The page announces data::Change::MusicVolume from the BGM slider and on exit; the main
// scene's reader re-applies volumeBgm.

inline constexpr std::size_t kGeneralButtons = 20;

struct GeneralTab {
  popup::PopupButton lang_button;
  // item-fullscreen … item-discord-id, in row order (item-focus-assist included, though its
  // row is not shown).
  std::array<ui::ShadowButton, kGeneralButtons> buttons;
  engine::SharedTexture language_icon;
  std::optional<std::uint64_t> cache_size;
  std::optional<engine::Task<support::Result<std::uint64_t>>> cache_task;
  std::optional<engine::Task<support::Result<void>>> clear_task;
};

struct AudioTab {
  ui::ShadowButton adjust_button;
  ui::Slider music_slider{0, 2, 0.05f};
  ui::Slider sfx_slider{0, 2, 0.05f};
  ui::Slider bgm_slider{0, 2, 0.05f};
  ui::ShadowButton cali_button;
  ui::ShadowButton sample_rate_button, audio_mode_button, buffer_size_button, device_button;
  std::optional<support::FrameTask<support::Result<std::unique_ptr<Page>>>> cali_job;
  std::unique_ptr<Page> next_page;
};

inline constexpr std::size_t kChartButtons = 11;

struct ChartTab {
  std::array<ui::ShadowButton, kChartButtons> buttons;
  ui::Slider speed_slider{0.5f, 2.0f, 0.05f};
  ui::Slider note_size_slider{0.8f, 1.2f, 0.005f};
};

inline constexpr std::size_t kDebugButtons = 5;

struct DebugTab {
  std::array<ui::ShadowButton, kDebugButtons> buttons;
};

enum class Tab : std::uint8_t { General, Audio, Chart, Debug, About };

// The answer of the registration job: the action's outcome (none for the first query)
// and the query's fresh answer.
struct ShellAnswer {
  std::optional<support::Result<void>> action;
  bool registered = false;
};

class SettingsPage final : public Page {
 public:
  SettingsPage(engine::SharedTexture about_icon, engine::SharedTexture language_icon, SettingsEnv env = {});
  ~SettingsPage() override;

  Label label() override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  support::Result<void> resume() override;
  NextPage next_page() override;
  support::Result<void> exit() override;
  bool on_back_pressed(SharedState& state) override;

  // The content closure of the tab strip: the selected tab at the scroll's offset.
  framework::Vec2 render_tab_content(ui::Ui& ui, Tab tab, float w, float t);
  framework::Vec2 render_general(ui::Ui& ui, float w, float t);
  framework::Vec2 render_audio(ui::Ui& ui, float w, float t);
  framework::Vec2 render_chart(ui::Ui& ui, float w, float t);
  framework::Vec2 render_debug(ui::Ui& ui, float w, float t);
  framework::Vec2 render_about(ui::Ui& ui, float w);
  // Forgets the size and starts a new walk of the cache folder; the folder's error.
  support::Result<void> refresh_cache_size();

  Tab selected_tab() const { return tabs.selected_content(); }

  GeneralTab general;
  AudioTab audio;
  ChartTab chart;
  DebugTab debug;
  engine::SharedTexture about_icon;
  tabs::Tabs<Tab> tabs;
  ui::Scroll scroll;
  std::optional<support::Receiver<support::Result<void>>> log_export_rx;
  library::ExportToken export_token = 0;
  float export_deadline = 0;
  // None until the first query has answered; row 5 of Debug takes no tap until then.
  std::optional<bool> shell_registered;
  std::optional<engine::Task<support::Result<ShellAnswer>>> shell_task;
  bool export_dialog_pending = false;
  bool resumed_while_pending = false;
  // The widget labels of the tab drawn last, in row order (slider values and the stream
  // line included): what the player reads on the right of each row.
  std::vector<std::string> drawn_labels;
  float last_change = std::numeric_limits<float>::infinity();

 private:
  support::Result<bool> touch_general(const framework::Touch& touch, float t);
  support::Result<bool> touch_audio(const framework::Touch& touch, float t);
  support::Result<bool> touch_chart(const framework::Touch& touch, float t);
  support::Result<bool> touch_debug(const framework::Touch& touch, float t);
  void take_text_answer(float t, bool& handled);
  void update_export(float t);
  void start_log_export(library::ExportTarget target);
  void start_shell_job(std::optional<bool> enable);
  void show_failure(support::Error error, const char* key);
  const DataRoot& root() const;

  SettingsEnv env_;
};

}  // namespace tarvo::page::settings

namespace tarvo::page::home {
// The settings slot, made by the settings page (app/page/settings.h); `offset_page`
// builds the calibration page.
PageMaker settings_page_destination(icons::SharedIcons icons, settings::OffsetPageMaker offset_page);
}  // namespace tarvo::page::home
