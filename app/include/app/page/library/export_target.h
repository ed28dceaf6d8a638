#pragma once
// Where an export goes: the desktop's save dialog, run on the blocking pool so frames go on
// while it is open, and the file the exporter writes into. The chosen file is never
// opened: the exporter writes a new temporary file beside it, and only `commit` puts that
// over the chosen path, so a failed or abandoned export leaves an existing file as it was.
//
//   auto token = pick_export_file("charts.zip");
//   ...each frame...
//   if (auto outcome = take_export_file(token)) { ...a target, an error or a cancel... }
//
// Every request has its own token and sees only its own answer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/fd.h"
#include "support/error.h"

namespace tarvo::page::library {

// The file an export writes: open for writing, a new temporary file in the chosen file's
// folder. Dropping it without a commit removes the temporary file and nothing else.
class ExportTarget {
 public:
  // Creates the temporary file beside `chosen` (0644 before the umask, never over an
  // existing name).
  static support::Result<ExportTarget> create(std::filesystem::path chosen);

  ExportTarget(ExportTarget&& other) noexcept;
  ExportTarget& operator=(ExportTarget&& other) noexcept;
  ExportTarget(const ExportTarget&) = delete;
  ExportTarget& operator=(const ExportTarget&) = delete;
  ~ExportTarget();

  int fd() const { return file_.get(); }
  const std::filesystem::path& chosen_path() const { return chosen_; }
  const std::filesystem::path& temporary_path() const { return temporary_; }
  bool committed() const { return committed_; }

  // Flushes the file to disk and renames it over the chosen path; after it the target
  // owns nothing. A failure leaves the chosen file untouched (the temporary file goes
  // with the target).
  support::Result<void> commit();
  // The deleter: closes and removes the temporary file now. The chosen file is never
  // touched.
  support::Result<void> discard();

 private:
  ExportTarget(std::filesystem::path chosen, std::filesystem::path temporary, platform::UniqueFd file)
      : chosen_(std::move(chosen)), temporary_(std::move(temporary)), file_(std::move(file)) {}
  void remove_temporary() noexcept;

  std::filesystem::path chosen_;
  std::filesystem::path temporary_;
  platform::UniqueFd file_;
  bool committed_ = false;
};

// The dialog was closed without a choice.
struct ExportCancelled {};

// What a request ends with: the target, the error of the dialog or of the file, or a
// cancel.
using ExportOutcome = std::variant<ExportTarget, support::Error, ExportCancelled>;

// A request's token; 0 is never one.
using ExportToken = std::uint64_t;

// Starts the save dialog titled "multi-export-title" (the library catalog) with
// `file_name` proposed, on the blocking pool of the current runtime, and returns at once.
// Window thread (the title is looked up here).
ExportToken pick_export_file(std::string file_name);
// The request's outcome once the dialog has closed, exactly once; none while it is open
// and for a token that is not waiting (never given, already taken, abandoned).
std::optional<ExportOutcome> take_export_file(ExportToken token);
// Whether the request's outcome is there, without taking it.
bool export_file_pending(ExportToken token);
// The caller stopped waiting: an outcome already there is dropped now, one still to come
// is dropped when it comes (its temporary file removed either way).
void abandon_export_file(ExportToken token);

// The "exported" toast (the library catalog), kind ok, 2 s.
void notify_exported();

// The dialog programs for a request, in the order they are tried, offering `file_name` in
// the folder `start` (the user's own, see platform::dialog_start_folder) when there is one.
std::vector<std::vector<std::string>> save_dialog_commands(const std::string& title,
                                                           const std::string& file_name,
                                                           const std::optional<std::filesystem::path>& start);

}  // namespace tarvo::page::library
