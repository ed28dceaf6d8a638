// The crash screen and its log export.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/session.h"
#include "app/common_l10n.h"
#include "app/crash.h"
#include "service/paths.h"
#include "service/version.h"
#include "engine/log_export.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "platform/crash_dump.h"
#include "platform/os_error.h"
#include "support/thread.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace tarvo::crash {

namespace {

constexpr std::string_view kTarget = "tarvo::crash";

// Seconds from 1601-01-01 (where the record form of a system time counts from) to 1970.
constexpr std::int64_t kSecondsFrom1601 = 11644473600;

// Guards both callbacks below, which may be set on one thread and run on another.
std::mutex g_hooks_mutex;
std::function<void()> g_exported_notifier;
std::function<void()> g_exit_hook;

std::string tr(const char* key) { return common::module_l10n().format(key).str(); }

// The callback is copied under the lock and called outside it, so it may itself call
// set_exported_notifier without a deadlock. With no callback set, a message is shown instead.
void notify_exported() {
  std::function<void()> notify;
  {
    std::lock_guard lock(g_hooks_mutex);
    notify = g_exported_notifier;
  }
  if (notify) {
    notify();
  } else {
    ui::MessageBuilder(tr("crash-exported")).kind(ui::MessageKind::Ok);
  }
}

// Copies under the lock and calls outside it, as notify_exported does. Without a hook it does
// nothing.
void run_exit_hook() {
  std::function<void()> on_exit;
  {
    std::lock_guard lock(g_hooks_mutex);
    on_exit = g_exit_hook;
  }
  if (on_exit) on_exit();
}

support::Result<void> default_body(tarvo_log::LogWriter& writer, int fd, std::string_view text,
                                   std::span<const std::string> redact) {
  return engine::export_logs(writer, fd, text, tarvo_log::local_today(), redact);
}

// Deletes an archive that was not finished, whichever way the export ends: an error or
// a panic unwinding the thread.
class IncompleteExport {
 public:
  explicit IncompleteExport(std::string path) : path_(std::move(path)) {}
  IncompleteExport(const IncompleteExport&) = delete;
  IncompleteExport& operator=(const IncompleteExport&) = delete;
  ~IncompleteExport() { remove(); }

  // Disarms the guard, so the destructor leaves the finished archive in place.
  void keep() { path_.reset(); }
  void remove() noexcept {
    if (!path_) return;
    // The exchange empties path_ first, so the destructor does nothing after an explicit remove
    // and the file is unlinked at most once.
    const std::string path = *std::exchange(path_, std::nullopt);
    if (::unlink(path.c_str()) == 0) return;
    try {
      QUIL_WARN(kTarget, "failed to delete incomplete crash export: {}",
                platform::os_error(path, errno).one_line());
    } catch (...) {
      // Unwinding already: a log line that cannot be made is left out.
    }
  }

 private:
  std::optional<std::string> path_;
};

}  // namespace

// ---- The crash report text -----------------------------------------------------------

std::string crash_report_text(std::string_view summary, std::string_view report,
                              std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto since = duration_cast<nanoseconds>(now.time_since_epoch());
  // floor rounds down for times before 1970 as well, which keeps nanos between 0 and 999,999,999.
  const auto secs = floor<seconds>(since);
  const std::int64_t nanos = (since - secs).count();
  // Counts in steps of 100 ns. For 1.5 s after 1970, secs is 1 and nanos 500,000,000, so the
  // result is 11644473601 * 10,000,000 + 5,000,000 = 116444736015000000.
  const std::int64_t intervals = (secs.count() + kSecondsFrom1601) * 10'000'000 + nanos / 100;
  return fmt::format(
      "Tarvo {} (unknown)\nos={} arch={}\ntime=SystemTime {{ intervals: {} }}\nsummary={}\n\n{}",
      CLIENT_VERSION, "linux", BUILD_ARCH, intervals, summary, report);
}

// Collects the current session's two tokens and the separately held access token. The same value
// may appear twice.
std::vector<std::string> secrets_to_redact() {
  std::vector<std::string> out;
  // Each slot is held only to copy its pointer.
  if (const auto session = client::AUTH_SESSION.load()) {
    if (const auto pair = session->current()) {
      out.push_back(pair->access);
      out.push_back(pair->refresh);
    }
  }
  if (const auto token = client::ACCESS_TOKEN.load()) out.push_back(*token);
  // An empty string occurs in every text, so it is of no use as something to search for.
  std::erase_if(out, [](const std::string& s) { return s.empty(); });
  return out;
}

// ---- The export ----------------------------------------------------------------------

support::Result<ExportFile> create_export_file(std::string_view data_root,
                                               std::chrono::system_clock::time_point now) {
  std::error_code ec;
  // Made absolute because this path is what the screen shows after a successful export.
  const std::filesystem::path root = std::filesystem::absolute(data_root, ec);
  if (ec) return support::failf("cannot find the data folder: {}", ec.message());
  const std::string folder = (root / "data" / "logs" / "exports").lexically_normal().string();
  if (!platform::make_private_dirs(folder.c_str()))
    return std::unexpected(platform::os_error("cannot create " + folder, errno));

  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = folder + "/tarvo-crash-" + stamp;
  // O_EXCL makes open fail on a name that exists, so an earlier export is never overwritten. A
  // second export within the same second gets "-2.zip". Errors other than an existing name end the
  // loop at once, and so does the thousandth try.
  for (int n = 1;; ++n) {
    std::string path = n == 1 ? stem + ".zip" : fmt::format("{}-{}.zip", stem, n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return ExportFile{platform::UniqueFd(fd), std::move(path)};
    if (errno != EEXIST || n >= 1000)
      return std::unexpected(platform::os_error("cannot create " + path, errno));
  }
}

// Sends one result on each path that returns. If the body throws, tx is destroyed unsent, and
// CrashScene::update sees a closed channel.
void crash_export_thread(support::Sender<ExportResult> tx, ExportJob job) {
  auto file = create_export_file(job.data_root, job.now);
  if (!file) {
    (void)tx.send(std::unexpected(std::move(file).error()));
    return;
  }
  // Armed as soon as the file exists, so each later way out deletes it unless keep is called.
  IncompleteExport incomplete(file->path);
  // This stays the result when the job has no writer; the empty file is then removed like any
  // failed export.
  ExportResult result = support::fail("log manager is unavailable");
  if (job.writer) {
    // The conditional yields a temporary in both cases, and binding it to a const reference keeps
    // it alive to the end of the block.
    const ExportBody& body = job.body ? job.body : ExportBody(default_body);
    // After release, file->fd no longer closes the descriptor, so the reset below has an effect
    // only when no body ran.
    auto written = body(*job.writer, file->fd.release(), job.crash_text, job.redact);
    if (written) {
      result = file->path;
    } else {
      result = std::unexpected(std::move(written).error());
    }
  }
  file->fd.reset();
  if (result) {
    incomplete.keep();
  } else {
    // Removed here and not at the end of the function, so that the deletion has been tried before
    // the screen hears of the failure.
    incomplete.remove();
  }
  (void)tx.send(std::move(result));
}

// An empty function brings back the built-in message in notify_exported.
void set_exported_notifier(std::function<void()> notify) {
  std::lock_guard lock(g_hooks_mutex);
  g_exported_notifier = std::move(notify);
}

void set_exit_hook(std::function<void()> on_exit) {
  std::lock_guard lock(g_hooks_mutex);
  g_exit_hook = std::move(on_exit);
}

// ---- The crash screen ----------------------------------------------------------------

namespace {
constexpr ui::ShadowConfig kButtonStyle{0.005f, 0.012f, 0.7f};
// Half the height the layout needs: the panel reaches 0.72 above and below the middle.
constexpr float kLayoutHalfHeight = 0.76f;

ui::Rect scaled(ui::Rect r, float s) { return {r.x * s, r.y * s, r.w * s, r.h * s}; }
}  // namespace

float CrashScene::layout_scale(float aspect) {
  // A NaN aspect (no window yet) keeps the layout as it is.
  return aspect < kLayoutHalfHeight ? std::max(aspect, 0.0f) / kLayoutHalfHeight : 1.0f;
}

// The buttons are drawn inside a scaled transform; this gives the rect as it lies on the screen,
// by the scale of the last render.
ui::Rect CrashScene::export_rect() const { return scaled(kExportRect, scale_); }
ui::Rect CrashScene::exit_rect() const { return scaled(kExitRect, scale_); }

CrashScene::CrashScene(tarvo_log::CrashInfo info) : CrashScene(std::move(info), Options{}) {}

CrashScene::CrashScene(tarvo_log::CrashInfo info, Options options)
    : export_button_(kButtonStyle, true),
      exit_button_(kButtonStyle, true),
      info_(std::move(info)),
      options_(std::move(options)) {}

support::Result<void> CrashScene::enter(engine::TimeManager&, std::optional<framework::RenderTarget> target) {
  // Kept for render, which builds its camera for this target.
  target_ = target;
  return {};
}

support::Result<void> CrashScene::pause(engine::TimeManager&) { return {}; }
support::Result<void> CrashScene::resume(engine::TimeManager&) { return {}; }
support::Result<void> CrashScene::on_result(engine::TimeManager&, std::any) { return {}; }

// The exit button comes before the exporting check, so the user can leave during an export. Each
// touch is reported as handled, whether or not it hit a button.
support::Result<bool> CrashScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  const float t = static_cast<float>(clock.now());
  if (exit_button_.touch(touch, t)) {
    // The export thread is left to itself: leaving never waits for it.
    next_ = play::scene::NextScene{play::scene::next::Exit{}};
    run_exit_hook();
    return true;
  }
  // Allows one export at a time; the export button works again once update has taken the result or
  // the start has failed.
  if (exporting_) return true;
  if (export_button_.touch(touch, t)) start_export();
  return true;
}

// Gathers all inputs on the calling thread and moves them into the job. The export thread holds
// nothing but the job and its sender, with no pointer to this scene, so the scene may be destroyed
// while it runs.
void CrashScene::start_export() {
  exporting_ = true;
  status_ = tr("crash-exporting");
  // Clears exporting_ again, since no result will arrive in update to do it.
  const auto fail = [this](const support::Error& error) {
    exporting_ = false;
    status_ = tr("crash-export-failed") + ": " + error.one_line();
  };
  ExportJob job;
  job.writer = options_.writer ? options_.writer() : nullptr;
  job.data_root = options_.data_root ? *options_.data_root : data_root().get().value_or(".");
  job.now = options_.now();
  // Uses job.now, as the file name does, so the report and the archive carry the same time.
  job.crash_text = crash_report_text(info_.payload, info_.report, job.now);
  job.redact = secrets_to_redact();
  job.body = options_.body;
  auto [tx, rx] = support::channel<ExportResult>();
  auto thread =
      support::spawn_named_thread("crash-export", [tx = std::move(tx), job = std::move(job)]() mutable {
        crash_export_thread(std::move(tx), std::move(job));
      });
  if (!thread) return fail(thread.error());
  thread->detach();
  // Set only once the thread has started, so update never polls a channel that nobody serves.
  result_.emplace(std::move(rx));
}

// Polls without blocking, so frames go on while the export runs. A result ends the export: the
// receiver is dropped and the button is freed before the outcome is looked at.
support::Result<void> CrashScene::update(engine::TimeManager&) {
  if (!result_) return {};
  auto got = result_->try_recv();
  if (got.status == support::RecvStatus::Empty) return {};
  result_.reset();
  exporting_ = false;
  if (got.status == support::RecvStatus::Closed) {
    // The thread ended without a word: its body panicked.
    status_ = tr("crash-export-failed");
  } else if (!*got.message) {
    status_ = tr("crash-export-failed") + ": " + got.message->error().one_line();
  } else {
    // Runs before the status text is set, and on the thread that calls update, not on the export
    // thread.
    notify_exported();
    status_ = tr("crash-exported") + "\n" + **got.message;
  }
  return {};
}

support::Result<void> CrashScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  using ui::Color;
  using ui::Rect;
  framework::set_camera(play::scene::scene_camera(ui, target_));
  const float a = ui.aspect;
  const float t = static_cast<float>(clock.now());
  ui.fill_rect(Rect{-1, -a, 2, 2 * a}, Color{0.035f, 0.04f, 0.055f, 1});
  // Stored as a member because export_rect and exit_rect need the same scale between frames.
  scale_ = layout_scale(a);
  ui.with(ui::Mat3::scale(scale_, scale_), [&](ui::Ui& ui) { render_layout(ui, t); });
  return {};
}

// All positions are for scale 1; the caller's transform fits them to the screen.
void CrashScene::render_layout(ui::Ui& ui, float t) {
  using ui::Color;
  using ui::Rect;
  ui.fill_path(ui::rounded_rect_path(Rect{-0.82f, -0.72f, 1.64f, 1.44f}, 0.025f), Color{0, 0, 0, 0.7f});

  // Without a wrap width the text stays on one line with no width limit; with one it may break
  // into several lines.
  const auto text = [&ui](std::string s, float x, float y, float ax, float ay, float size,
                          std::optional<float> wrap, Color color) {
    ui.text(std::move(s))
        .pos(x, y)
        .anchor(ax, ay)
        .size(size)
        .max_width(wrap)
        .multiline(wrap.has_value())
        .color(color)
        .baseline(false)
        .draw();
  };
  text(tr("crash-title"), 0, -0.56f, 0.5f, 0.5f, 0.72f, std::nullopt, Color{1, 1, 1, 1});
  text(tr("crash-message"), 0, -0.38f, 0.5f, 0, 0.38f, 1.38f, Color{1, 1, 1, 0.85f});
  l10n::L10nArgs args;
  args.set("error", info_.payload);
  text(common::module_l10n().format("crash-summary", args).str(), -0.66f, -0.1f, 0, 0, 0.34f, 1.32f,
       Color{1, 1, 1, 0.8f});
  text(tr("crash-log-retention"), -0.66f, 0.11f, 0, 0, 0.3f, 1.32f, Color{1, 1, 1, 0.65f});

  export_button_.render_flat(
      ui, kExportRect, t,
      ui::ShadowButton::text_label(tr("crash-export"), kExportRect, false, 0.42f, kExportRect.h));
  exit_button_.render_flat(
      ui, kExitRect, t, ui::ShadowButton::text_label(tr("crash-exit"), kExitRect, false, 0.42f, kExitRect.h));
  // Absent until the first export is started, then replaced at each step of it.
  if (status_) text(*status_, 0, 0.59f, 0.5f, 0, 0.3f, 1.35f, Color{1, 1, 1, 0.75f});
}

// Hands out a pending change of scene once. The explicit reset is needed because an optional still
// holds a value after its content has been moved out.
play::scene::NextScene CrashScene::next_scene(engine::TimeManager&) {
  if (!next_) return play::scene::next::None{};
  auto out = std::move(*next_);
  next_.reset();
  return out;
}

std::unique_ptr<play::scene::Scene> make_crash_screen(tarvo_log::CrashInfo info) {
  return std::make_unique<CrashScene>(std::move(info));
}

}  // namespace tarvo::crash
