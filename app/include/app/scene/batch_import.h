#pragma once
// The batch import of an export archive: what its job reports per chart, the context of a
// chart that fails, and the narrow interface through which the main scene starts the job
// (filled by the batch importer; the main scene only needs the messages and the result).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <asio/awaitable.hpp>

#include "service/data/records.h"
#include "service/paths.h"
#include "app/charts/import.h"
#include "engine/fs.h"
#include "engine/task.h"
#include "platform/temp_file.h"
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
  engine::Task<support::Result<void>> task;
};

// Starts the batch job over the archive at `path` (whose "export.json" read as `info`).
class BatchImportStart {
 public:
  virtual ~BatchImportStart() = default;
  virtual BatchJob start(std::string path, data::ExportInfo info) = 0;
};

// What the batch job reaches of the machine; tests and the fuzz target replace the imports.
struct BatchImportOptions {
  // The process's data root when null; it must outlive the job.
  const DataRoot* root = nullptr;
  // Where inner archives are copied before their import (the system's when null).
  ::platform::TempFiles* temp_files = nullptr;
  // The most one inner archive may inflate to ("file too large: {name}" past it).
  std::uint64_t member_bytes = engine::fs::kMaxFileBytes;
  // How the charts themselves are imported; `import.root` is set from `root`.
  ImportOptions import = {};
  // import_chart_into and import_chart_file when empty.
  std::function<asio::awaitable<support::Result<ImportedChart>>(std::string folder, std::string local_path,
                                                                OwnedFile archive, ImportOptions options)>
      import_into;
  std::function<asio::awaitable<support::Result<ImportedChart>>(OwnedFile archive, ImportOptions options)>
      import_file;
};

// Imports every chart archive of the export archive at `path`, in archive order, one at a
// time, and sends one message per chart: "download/<id>.zip" into the folder
// "download/<id>" (Skipped, with the name its "info.yml" gives, when that folder is
// there), "custom/<name>.zip" into a new custom folder. Other entries are left alone; an
// entry of another folder, or a download whose id is no number, writes one line to the
// standard error output. Inner archives are streamed into anonymous temporary files (at
// most 512 MiB each), so the archive is never read whole. The first failure ends the job;
// a failed chart import is wrapped in "batch-import-failed-chart", and the download
// folder it was given is removed. Messages the main scene no longer takes are dropped.
// The sender is gone before the result is handed back.
asio::awaitable<support::Result<void>> batch_import_charts(std::string path,
                                                           support::Sender<BatchItem> sender,
                                                           BatchImportOptions options = {});

// The batch job on the runtime, with its channel.
class ChartBatchImport final : public BatchImportStart {
 public:
  explicit ChartBatchImport(BatchImportOptions options = {}) : options_(std::move(options)) {}
  BatchJob start(std::string path, data::ExportInfo info) override;

 private:
  BatchImportOptions options_;
};

}  // namespace tarvo::scene
