#pragma once
// Exporting a local chart's folder as a zip archive into a file the player chose. The
// packing runs on a thread of its own and reports once through a one-slot channel that the
// scene polls each frame.

#include <functional>
#include <optional>
#include <string>

#include "platform/fd.h"
#include "support/channel.h"
#include "support/error.h"

namespace tarvo::scene {

// The chosen destination, as the export target slot hands it over: an open file (a
// temporary file beside the chosen path), the step that puts it in place, and the step
// that deletes it.
struct ExportTarget {
  ::platform::UniqueFd file;
  std::move_only_function<support::Result<void>()> commit;
  std::move_only_function<support::Result<void>()> remove;
};

using ExportOutcome = support::Result<void>;

// Packs the folder of `local_path` (below "data/charts") into `file` through an 8 KiB
// buffer, flushed and checked at the end. The descriptor stays open.
support::Result<void> export_chart(const std::string& local_path, int file);

// The export thread's body: export_chart, then the target committed on success or removed
// on failure, and the outcome sent. Nothing escapes it.
void run_chart_export(std::string local_path, ExportTarget target, support::Sender<ExportOutcome> done);

// Starts run_chart_export on a detached thread; the receiver is the scene's.
support::Receiver<ExportOutcome> start_chart_export(std::string local_path, ExportTarget target);

// One frame's look at the receiver: none while nothing arrived; the outcome once; a
// channel closed without a message is the error "Export thread panicked".
std::optional<ExportOutcome> poll_chart_export(support::Receiver<ExportOutcome>& receiver);

}  // namespace tarvo::scene
