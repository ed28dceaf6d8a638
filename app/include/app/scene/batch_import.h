#pragma once
// The batch import of an export archive: what its job reports per chart, the context of a
// chart that fails, and the narrow interface through which the main scene starts the job
// (filled by the batch importer; the main scene only needs the messages and the result).

#include <memory>
#include <string>
#include <variant>

#include "app/data/records.h"
#include "engine/task.h"
#include "support/channel.h"
#include "support/error.h"

namespace tarvo::scene {

namespace batch_item {
// A chart the job unpacked into its folder (the main scene registers it, or removes the
// folder when the batch fails).
struct Imported {
  data::LocalChart chart;
  bool warn_speed_event = false;
  bool warn_attach_ui = false;
};
// A chart left out because it is already downloaded.
struct Skipped {
  std::string name;
};
}  // namespace batch_item
using BatchItem = std::variant<batch_item::Imported, batch_item::Skipped>;

// A failed per-chart result of the batch job, wrapped in "batch-import-failed-chart" with
// the chart's name.
support::Error with_batch_chart_context(support::Error error, const std::string& chart);
template <class T>
support::Result<T> with_batch_chart_context(support::Result<T> result, const std::string& chart) {
  if (!result) return std::unexpected(with_batch_chart_context(std::move(result).error(), chart));
  return result;
}

// A running batch job: its messages, and its result. The job drops its senders when it
// ends.
struct BatchJob {
  support::Receiver<BatchItem> progress;
  quil::Task<support::Result<void>> task;
};

// Starts the batch job over the archive at `path` (whose "export.json" read as `info`).
class BatchImportStart {
 public:
  virtual ~BatchImportStart() = default;
  virtual BatchJob start(std::string path, data::ExportInfo info) = 0;
};

}  // namespace tarvo::scene
