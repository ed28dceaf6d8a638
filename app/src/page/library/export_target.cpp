/*
 * Lets the user pick where an export goes and prepares a temporary file for writing it.
 * pick_export_file registers a token and opens the dialog on a blocking worker; the outcome then
 * waits in a mutex-guarded slot until take_export_file collects it or abandon_export_file drops
 * it. A chosen path becomes an ExportTarget, which owns a temporary file in the same folder:
 * commit renames it into place, while discard or destruction removes it.
 */
#include "app/page/library/export_target.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "l10n/local.h"
#include "log/log.h"
#include "platform/os_error.h"
#include "platform/user_folders.h"
#include "ui/input.h"
#include "ui/message.h"
#include "support/runtime.h"

QUIL_L10N_MODULE(tarvo::page::library, app_page_library)

namespace tarvo::page::library {

namespace {

constexpr const char* kTarget = "tarvo::page::library";

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

// Requests still waiting for their dialog, and outcomes nobody has taken yet.
struct Slot {
  std::mutex mutex;
  ExportToken next = 0;
  // A token is in waiting or in answers, not in both: the worker moves it across under one lock.
  std::set<ExportToken> waiting;
  std::map<ExportToken, ExportOutcome> answers;
};

Slot& slot() {
  static Slot s;
  return s;
}

// An error is passed on, an empty answer means cancelled, and a path is opened as a target at
// once, so a folder that cannot be written to shows up here as an error.
ExportOutcome outcome_of(support::Result<std::optional<std::string>> answer) {
  if (!answer) return std::move(answer).error();
  if (!*answer) return ExportCancelled{};
  auto target = ExportTarget::create(std::filesystem::path(std::move(**answer)));
  if (!target) return std::move(target).error();
  return std::move(*target);
}

}  // namespace

support::Result<ExportTarget> ExportTarget::create(std::filesystem::path chosen) {
  if (chosen.filename().empty()) return support::fail(fmt::format("not a file: {}", chosen.string()));
  const std::filesystem::path folder = chosen.has_parent_path() ? chosen.parent_path() : ".";
  // Same folder as the target, because rename cannot cross file systems. "out/pack.zip" gives
  // "out/.pack.zip.export-XXXXXX", and mkostemp overwrites the six X in name itself.
  std::string name = (folder / ("." + chosen.filename().string() + ".export-XXXXXX")).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(
        platform::os_error(fmt::format("cannot create a file beside {}", chosen.string()), errno));
  // mkostemp makes the file 0600; an export is an ordinary file of the player's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0644 & ~mask);
  return ExportTarget(std::move(chosen), std::filesystem::path(name), platform::UniqueFd(fd));
}

// The source is marked committed so that its destructor leaves the file to the new owner.
ExportTarget::ExportTarget(ExportTarget&& other) noexcept
    : chosen_(std::move(other.chosen_)),
      temporary_(std::move(other.temporary_)),
      file_(std::move(other.file_)),
      committed_(std::exchange(other.committed_, true)) {}

ExportTarget& ExportTarget::operator=(ExportTarget&& other) noexcept {
  if (this != &other) {
    // This object's own unfinished file would otherwise stay on disk once its path is overwritten.
    remove_temporary();
    chosen_ = std::move(other.chosen_);
    temporary_ = std::move(other.temporary_);
    file_ = std::move(other.file_);
    committed_ = std::exchange(other.committed_, true);
  }
  return *this;
}

ExportTarget::~ExportTarget() { remove_temporary(); }

void ExportTarget::remove_temporary() noexcept {
  if (committed_) return;
  committed_ = true;
  file_.reset();
  if (!temporary_.empty() && ::unlink(temporary_.c_str()) != 0 && errno != ENOENT)
    QUIL_WARN(kTarget, "cannot remove the unfinished export {}: {}", temporary_.string(),
              platform::os_error("", errno).message());
}

// The order matters: fsync puts the data on disk before rename makes it visible, so a crash does
// not leave an empty file under the chosen name. If a step fails, committed_ stays false and the
// destructor removes the temporary file.
support::Result<void> ExportTarget::commit() {
  if (committed_) return support::fail("the export target was already used");
  if (::fsync(file_.get()) != 0) return std::unexpected(platform::os_error("cannot flush the export", errno));
  TRY(file_.close());
  if (::rename(temporary_.c_str(), chosen_.c_str()) != 0)
    return std::unexpected(platform::os_error(fmt::format("cannot write {}", chosen_.string()), errno));
  committed_ = true;
  return {};
}

// Like remove_temporary, but tells the caller when the file could not be removed. committed_ is
// set first, so the destructor does not try again.
support::Result<void> ExportTarget::discard() {
  if (committed_) return {};
  committed_ = true;
  file_.reset();
  if (::unlink(temporary_.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(platform::os_error(fmt::format("cannot remove {}", temporary_.string()), errno));
  return {};
}

std::vector<std::vector<std::string>> save_dialog_commands(
    const std::string& title, const std::string& file_name,
    const std::optional<std::filesystem::path>& start) {
  const std::string offered = start ? (*start / file_name).string() : file_name;
  return {
      {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=" + title,
       "--filename=" + offered},
      {"kdialog", "--title", title, "--getsavefilename", offered},
  };
}

ExportToken pick_export_file(std::string file_name) {
  ExportToken token;
  {
    // The token must be in waiting before the job starts, since a job that does not find it there
    // treats the request as abandoned.
    auto& s = slot();
    std::lock_guard guard(s.mutex);
    token = ++s.next;
    s.waiting.insert(token);
  }
  auto job = [runner = ui::program_runner(), title = tr("multi-export-title"),
              file_name = std::move(file_name), token]() {
    // Found here, off the window thread: it reads the user's folder settings.
    const auto dialogs = save_dialog_commands(title, file_name, ::platform::dialog_start_folder());
    ExportOutcome outcome = outcome_of(ui::run_first_dialog(runner, dialogs));
    auto& s = slot();
    std::unique_lock guard(s.mutex);
    if (s.waiting.erase(token) == 0) {
      guard.unlock();
      return;  // abandoned: the outcome (and its temporary file) goes here
    }
    s.answers.emplace(token, std::move(outcome));
  };
  support::current_runtime("pick_export_file").spawn_blocking(std::move(job));
  return token;
}

// Hands an outcome over once. An empty result covers a dialog still open and a token that is
// unknown, abandoned or already taken.
std::optional<ExportOutcome> take_export_file(ExportToken token) {
  auto& s = slot();
  std::lock_guard guard(s.mutex);
  auto it = s.answers.find(token);
  if (it == s.answers.end()) return std::nullopt;
  std::optional<ExportOutcome> out(std::move(it->second));
  s.answers.erase(it);
  return out;
}

// True once the outcome is stored and until it is taken; false while the dialog is still open.
bool export_file_pending(ExportToken token) {
  auto& s = slot();
  std::lock_guard guard(s.mutex);
  return s.answers.contains(token);
}

void abandon_export_file(ExportToken token) {
  // Declared outside the lock's block, so the outcome, whose destructor may delete a temporary
  // file, is destroyed after the mutex is released.
  std::optional<ExportOutcome> dropped;
  {
    auto& s = slot();
    std::lock_guard guard(s.mutex);
    s.waiting.erase(token);
    if (auto it = s.answers.find(token); it != s.answers.end()) {
      dropped.emplace(std::move(it->second));
      s.answers.erase(it);
    }
  }
}

void notify_exported() { ui::post_message(tr("exported"), 2, ui::MessageKind::Ok); }

}  // namespace tarvo::page::library
