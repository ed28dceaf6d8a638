#include "ui/file_slot.h"

#include <array>
#include <cstdint>
#include <mutex>

#include <fmt/format.h>

#include "log/log.h"
#include "platform/spawn.h"
#include "platform/user_folders.h"
#include "ui/input.h"
#include "requests.h"
#include "support/runtime.h"
#include "support/utf8.h"

namespace ui {

namespace {

struct FileSlot {
  std::optional<std::string> id;
  std::optional<std::string> path;
  // Counts requests, so the dialog of a superseded one cannot answer the newer.
  std::uint64_t request = 0;
  std::optional<support::Error> failure;
};

std::mutex slot_lock;
FileSlot slot;

std::mutex runner_lock;
ProgramRunner test_runner;

ProgramRunner current_runner() {
  std::lock_guard guard(runner_lock);
  if (test_runner) return test_runner;
  return run_program;
}

// The dialog programs in the order they are tried, with the arguments that make each pick
// one existing file, starting in `start` when there is one (without, they would start in
// our working folder, the program's own).
std::vector<std::vector<std::string>> open_dialog_commands(
    const std::optional<std::filesystem::path>& start) {
  std::vector<std::string> zenity{"zenity", "--file-selection"}, kdialog{"kdialog", "--getopenfilename"};
  if (start) {
    // zenity opens the folder of a name that ends in "/".
    zenity.push_back("--filename=" + (*start / "").string());
    kdialog.push_back(start->string());
  }
  return {std::move(zenity), std::move(kdialog)};
}

// Blocking-pool side of a file request: runs the first dialog program found and hands
// its answer (or its failure) back to the slot.
void run_file_dialog(const ProgramRunner& runner, std::string id, std::uint64_t request) {
  auto answer = run_first_dialog(runner, open_dialog_commands(::platform::dialog_start_folder()));
  std::lock_guard guard(slot_lock);
  if (slot.request != request) return;  // a newer request owns the slot now
  if (!answer) {
    answer.error().context("failed to pick a file");
    slot.failure = std::move(answer.error());
    return;
  }
  if (*answer) {
    slot.id = std::move(id);
    slot.path = std::move(**answer);
  }
}

}  // namespace

void return_file(std::string id, std::string path) {
  std::lock_guard guard(slot_lock);
  slot.id = std::move(id);
  slot.path = std::move(path);
}

std::optional<FileAnswer> take_file() {
  std::lock_guard guard(slot_lock);
  if (!slot.path) return std::nullopt;
  if (!slot.id) {
    slot.path.reset();
    return std::nullopt;
  }
  return FileAnswer{*slot.id, *std::exchange(slot.path, std::nullopt)};
}

void request_file(std::string id) {
  std::uint64_t request;
  {
    std::lock_guard guard(slot_lock);
    slot.id = id;
    slot.path.reset();
    request = ++slot.request;
  }
  auto job = [runner = current_runner(), id = std::move(id), request]() mutable {
    run_file_dialog(runner, std::move(id), request);
  };
  support::current_runtime("request_file").spawn_blocking(std::move(job));
}

support::Result<DialogRun> run_program(const std::vector<std::string>& argv) {
  support::check(!argv.empty(), "run_program needs a program name");
  // Only the answer is read: no input, and the dialog's own diagnostics go nowhere.
  auto run = TRY(::platform::run(argv, {.output_limit = kMaxDialogOutput, .search_path = true}));
  return DialogRun{std::move(run.output), run.status};
}

ProgramRunner program_runner() { return current_runner(); }

support::Result<std::optional<std::string>> run_first_dialog(
    const ProgramRunner& runner, const std::vector<std::vector<std::string>>& dialogs) {
  for (const auto& argv : dialogs) {
    auto run = runner(argv);
    if (!run && run.error().kind() == support::ErrorKind::NotFound) continue;
    if (!run) {
      support::Error error = std::move(run.error());
      error.context(fmt::format("failed to run {}", argv[0]));
      return std::unexpected(std::move(error));
    }
    return support::with_context(read_file_dialog_output(run->output, run->status),
                                 fmt::format("{} gave no usable answer", argv[0]));
  }
  std::string names;
  for (std::size_t i = 0; i < dialogs.size(); ++i) {
    if (i > 0) names += i + 1 == dialogs.size() ? " or " : ", ";
    names += dialogs[i].front();
  }
  return support::fail(fmt::format("no file dialog program found: install {}", names),
                       support::ErrorKind::NotFound);
}

void set_program_runner_for_tests(ProgramRunner runner) {
  std::lock_guard guard(runner_lock);
  test_runner = std::move(runner);
}

support::Result<std::optional<std::string>> read_file_dialog_output(std::string_view output, int status) {
  if (status == 1) return std::optional<std::string>();
  if (status != 0) return support::fail(fmt::format("the dialog ended with status {}", status));
  if (output.ends_with('\n')) output.remove_suffix(1);
  if (output.empty()) return std::optional<std::string>();
  if (output.find('\0') != std::string_view::npos) return support::fail("the path holds a NUL byte");
  return std::optional<std::string>(support::utf8_lossy(output));
}

namespace detail {

std::optional<support::Error> take_file_request_failure() {
  std::lock_guard guard(slot_lock);
  return std::exchange(slot.failure, std::nullopt);
}

void reset_file_slot() {
  std::lock_guard guard(slot_lock);
  slot.id.reset();
  slot.path.reset();
  slot.failure.reset();
  ++slot.request;
}

}  // namespace detail

}  // namespace ui
