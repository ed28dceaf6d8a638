/*
 * Zips a chart folder into an open file on a separate thread. start_chart_export hands the target
 * and the sending end of a channel to that thread, run_chart_export sends one outcome through it,
 * and poll_chart_export picks it up without waiting. A failed export closes and removes its
 * target.
 */
#include "app/scene/song/export.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "service/paths.h"
#include "engine/fs.h"
#include "engine/zip.h"
#include "folders.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/thread.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::song";

ExportOutcome export_and_close(const std::string& local_path, ExportTarget& target) {
  TRY(export_chart(local_path, target.file.get()));
  // A close can still report a write the file system deferred.
  return support::with_context(target.file.close(), "cannot close export file");
}

}  // namespace

support::Result<void> export_chart(const std::string& local_path, int file) {
  const std::filesystem::path folder = TRY(detail::chart_folder(local_path));
  return engine::ext::zip_dir_to_file(folder, file);
}

void run_chart_export(std::string local_path, ExportTarget target, support::Sender<ExportOutcome> done) {
  // Exceptions are turned into outcomes because one that escaped the thread's function would end
  // the whole process.
  ExportOutcome outcome = [&]() -> ExportOutcome {
    try {
      return export_and_close(local_path, target);
    } catch (const std::exception& e) {
      return support::failf("export failed: {}", e.what());
    } catch (...) {
      return support::fail("export failed");
    }
  }();
  // Commit runs only after the file has been written and closed without error, and its own failure
  // leads into the cleanup below.
  if (outcome && target.commit) {
    try {
      outcome = target.commit();
    } catch (const std::exception& e) {
      outcome = support::failf("export failed: {}", e.what());
    }
  }
  if (!outcome) {
    try {
      // The file may still be open if zipping failed, so it is closed before the removal. Trouble
      // here is only logged, and the first error stays the outcome.
      if (target.file) (void)target.file.close();
      if (target.remove) {
        if (auto removed = target.remove(); !removed)
          QUIL_WARN(kTarget, "failed to delete export file: {}", removed.error().one_line());
      }
    } catch (const std::exception& e) {
      QUIL_WARN(kTarget, "failed to delete export file: {}", e.what());
    }
  }
  // The scene may be gone; nobody waits for the outcome then.
  (void)done.send(std::move(outcome));
}

support::Receiver<ExportOutcome> start_chart_export(std::string local_path, ExportTarget target) {
  auto [tx, rx] = support::channel<ExportOutcome>();
  // Held by the thread; handed back here when the thread cannot start.
  auto job = std::make_shared<std::optional<std::pair<ExportTarget, support::Sender<ExportOutcome>>>>();
  job->emplace(std::move(target), std::move(tx));
  auto thread = support::spawn_named_thread("chart-export", [job, local_path]() mutable {
    auto [target, done] = std::move(**job);
    // Moving the pair out leaves the optional engaged; the reset marks it as taken.
    job->reset();
    run_chart_export(std::move(local_path), std::move(target), std::move(done));
  });
  if (thread) {
    thread->detach();
  } else if (*job) {
    auto& [target, done] = **job;
    if (target.file) (void)target.file.close();
    if (target.remove) (void)target.remove();
    (void)done.send(std::unexpected(std::move(thread).error()));
    job->reset();
  }
  return std::move(rx);
}

// Gives nothing while the export is still running. Stop polling after the first outcome, since a
// channel whose sender is gone reads as a failure.
std::optional<ExportOutcome> poll_chart_export(support::Receiver<ExportOutcome>& receiver) {
  auto got = receiver.try_recv();
  switch (got.status) {
    case support::RecvStatus::Message:
      return std::move(*got.message);
    case support::RecvStatus::Closed:
      return ExportOutcome(support::fail("Export thread panicked"));
    case support::RecvStatus::Empty:
      break;
  }
  return std::nullopt;
}

}  // namespace tarvo::scene
