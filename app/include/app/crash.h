#pragma once
// Crash handling: a text dump for every panic and every fatal signal, written below the
// data root, and the crash screen that replaces every scene after a fault of the window
// thread, explains it and exports the recent logs into the data folder. Log target
// "tarvo::crash".
//
// The dump ("data/logs/minidumps/tarvo-<seconds since 1970>.dmp") holds the version, what
// happened, the thread's name, the backtrace and, for a signal, the executable mappings so
// that raw frame addresses can be symbolised offline. It never holds registers, memory,
// the environment or the command line, so no secret of the process lands in it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/crash.h"
#include "log/log.h"
#include "platform/fd.h"
#include "play/scene/scene.h"
#include "support/channel.h"
#include "support/error.h"
#include "ui/buttons.h"

namespace tarvo::crash {

// ---- Dumps -------------------------------------------------------------------------

// The process's crash hooks, installed first thing: the fatal-signal and terminate
// handlers, `crash_hook` in front of the panic hook found (the default report on standard
// error, which it calls after its dump) and the signal-safe dump writer. Logging later puts
// its own panic hook in front and calls this one.
void install_crash_hooks();

// Where dumps go from now on: "<root>/data/logs/minidumps", `root` absolute. Computed once
// into a fixed buffer that the hooks read without a lock; later calls change nothing.
// Before the first call no dump is written.
void set_dump_root(std::string_view root);

// The panic hook's dump step, on the panicking thread: writes the dump with a symbolised
// backtrace. Nothing when no root is set or a fatal signal is already being reported (its
// dump is written); every failure is silent.
void write_panic_dump(const support::PanicInfo& info);

// ---- The crash report text -----------------------------------------------------------

// The "crash.txt" of an export: the version line, "os=linux arch=…", "time=SystemTime {
// intervals: N }" (100-ns intervals since 1601 at `now`), "summary=…", an empty line and
// the report.
std::string crash_report_text(std::string_view summary, std::string_view report,
                              std::chrono::system_clock::time_point now);

// The texts no export may carry: the current session's access and refresh tokens and the
// bearer token, whichever are set. Empty when logged out.
std::vector<std::string> secrets_to_redact();

// ---- The export ----------------------------------------------------------------------

// An archive the program created for an export, open for writing.
struct ExportFile {
  platform::UniqueFd fd;
  std::string path;
};

// Creates "<root>/data/logs/exports/tarvo-crash-<local %Y%m%d-%H%M%S>.zip" (the folders
// 0700, the file new with O_EXCL|O_NOFOLLOW, mode 0600), with "-2", "-3", … before ".zip"
// when the name is taken. A relative root is taken from the working folder.
support::Result<ExportFile> create_export_file(std::string_view root,
                                               std::chrono::system_clock::time_point now);

// What writes the archive: export_logs, or a stand-in in tests. Closes `fd`.
using ExportBody = std::function<support::Result<void>(
    tarvo_log::LogWriter& writer, int fd, std::string_view crash_text, std::span<const std::string> redact)>;

// The one message of an export thread: the archive's path, or why there is none.
using ExportResult = support::Result<std::string>;

// What one export needs, all owned by its thread.
struct ExportJob {
  std::shared_ptr<tarvo_log::LogWriter> writer;  // none when logging never started
  std::string data_root;
  std::chrono::system_clock::time_point now;
  std::string crash_text;
  std::vector<std::string> redact;
  ExportBody body;  // empty: export_logs
};

// The export thread's body: creates the archive (create_export_file); without a writer the
// error "log manager is unavailable"; otherwise what the body returns. Once the archive
// exists, an error (or a panic unwinding the thread) deletes it, with a WARN when that
// fails. Sends the result (a receiver gone meanwhile is ignored), except when the body
// panics: the thread then ends without a word.
void crash_export_thread(support::Sender<ExportResult> tx, ExportJob job);

// ---- The crash screen ----------------------------------------------------------------

// Called when an export succeeded (the success toast). By default an "Ok" toast.
void set_exported_notifier(std::function<void()> notify);
// Called when the player leaves through Exit, besides the scene's Exit request, so the
// main routine can end; none by default.
void set_exit_hook(std::function<void()> on_exit);

class CrashScene final : public play::scene::Scene {
 public:
  struct Options {
    // The process-wide log writer, asked when an export starts.
    std::function<std::shared_ptr<tarvo_log::LogWriter>()> writer = tarvo_log::global_log_writer;
    ExportBody body;  // empty: export_logs
    // The wall clock of the archive's name and the report's time.
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
    // Below which the archive goes; the process's data root when none.
    std::optional<std::string> data_root;
  };

  explicit CrashScene(tarvo_log::CrashInfo info);
  CrashScene(tarvo_log::CrashInfo info, Options options);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  // The screen keeps running while the window is in the background.
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<void> on_result(engine::TimeManager& clock, std::any result) override;
  // Every touch is handled: Exit in every state, Export when idle.
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;

  const std::optional<std::string>& status() const { return status_; }
  bool exporting() const { return exporting_; }

  // Where the buttons lie in the screen's layout, in the screen's units at a window of
  // 4:3 or taller.
  static constexpr ui::Rect kExportRect{-0.64f, 0.34f, 0.58f, 0.14f};
  static constexpr ui::Rect kExitRect{0.06f, 0.34f, 0.58f, 0.14f};
  // The layout's scale on a window whose height is `aspect` times its width: 1 down to a
  // height of 0.76 (the panel and a margin), shrunk about the middle on a wider window so
  // that every text and button stays inside it.
  static float layout_scale(float aspect);
  // Where the buttons were last drawn, in the screen's units.
  ui::Rect export_rect() const;
  ui::Rect exit_rect() const;

 private:
  void start_export();
  void render_layout(ui::Ui& ui, float t);

  ui::ShadowButton export_button_;
  ui::ShadowButton exit_button_;
  std::optional<support::Receiver<ExportResult>> result_;
  std::optional<play::scene::NextScene> next_;
  tarvo_log::CrashInfo info_;
  std::optional<std::string> status_;
  bool exporting_ = false;
  float scale_ = 1;
  Options options_;
  std::optional<framework::RenderTarget> target_;
};

// The crash screen for the main routine's crash-screen maker.
std::unique_ptr<play::scene::Scene> make_crash_screen(tarvo_log::CrashInfo info);

}  // namespace tarvo::crash
