#pragma once
// Local charts: the source a local path stands for (a built-in chart of the assets or a
// folder below the charts folder), and the import of a chart archive into a new folder
// with its description completed and written as "info.yml". The importers write no data
// record; their callers add the chart.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/data/records.h"
#include "service/paths.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "platform/fd.h"
#include "support/error.h"
#include "support/uuid.h"

namespace tarvo::scene {

// An open file whose owner closes it: the importers take it and close it on every path,
// also when their coroutine is dropped before it runs.
using OwnedFile = ::platform::UniqueFd;

// The description of the built-in chart about to be played, set by the screens that start
// one and read by its source as ":info". One per process; each access copies under a lock.
class BuiltinChartInfo {
 public:
  chart::ChartInfo get() const;
  void set(chart::ChartInfo info);

 private:
  mutable std::mutex mutex_;
  chart::ChartInfo info_;
};
BuiltinChartInfo& builtin_chart_info();

// A built-in chart: the song folder "res/song/<song>/" of the assets. It answers four
// names: ":info" (the YAML of builtin_chart_info()), ":illu" (the cover), ":music" and
// ":chart" (the chart file); anything else is "not found", and nothing "exists".
class BuiltinChartFs final : public engine::fs::FileSystem {
 public:
  BuiltinChartFs(std::string song, std::string chart) : song_(std::move(song)), chart_(std::move(chart)) {}

  asio::awaitable<support::Result<engine::fs::Bytes>> load_file(std::string path) override;
  asio::awaitable<support::Result<bool>> exists(std::string path) override;
  support::Result<std::vector<std::string>> list_root() override { return std::vector<std::string>{}; }
  std::unique_ptr<engine::fs::FileSystem> clone_box() const override {
    return std::make_unique<BuiltinChartFs>(song_, chart_);
  }

  const std::string& song() const { return song_; }
  const std::string& chart() const { return chart_; }

 private:
  std::string song_;
  std::string chart_;
};

// The source of a local path: ":<song>:<chart file>" is a built-in chart (the chart file
// name may hold further colons); anything else is joined inside the charts folder and
// opened with fs_from_path. A built-in path without its second ":", or whose names are not
// one plain file name each, is "invalid built-in chart path"; a path that leaves the
// charts folder is "path traversal".
support::Result<std::unique_ptr<engine::fs::FileSystem>> chart_fs(std::string_view local_path,
                                                                  const DataRoot& root = data_root());

struct CustomChartDir {
  std::string path;  // inside the custom charts folder
  support::Uuid uuid;
};
// Makes a new, empty folder named by a random UUID inside the custom charts folder. A name
// that is taken is drawn again; the folder itself is made without parents, so a folder
// another caller made meanwhile is never shared.
support::Result<CustomChartDir> create_custom_chart_dir(const DataRoot& root = data_root());

struct ImportedChart {
  data::LocalChart chart;
  bool warn_speed_event = false;  // speed events eased otherwise than linearly
  bool warn_attach_ui = false;    // lines attached to interface elements
};

// The two warnings an import gives: a speed event of some line eased otherwise than
// linearly (an easing type above 1), and a line attached to an interface element.
struct ImportWarnings {
  bool speed_event = false;
  bool attach_ui = false;
};
// Reads an RPE chart's text; a text the reader refuses is an error.
using RpeChartScan = std::function<support::Result<ImportWarnings>(std::string_view text)>;
// The chart reader's record of the text, scanned for the two warnings; each scan stops at
// its first hit. The reader's error comes unwrapped.
support::Result<ImportWarnings> rpe_chart_warnings(std::string_view text);

struct ImportOptions {
  // The process's data root when null. It must outlive the import.
  const DataRoot* root = nullptr;
  // How RPE charts are read for the two warnings. Empty: RPE charts are not read and
  // both warnings stay off.
  RpeChartScan scan_rpe = rpe_chart_warnings;
};

// The chart step of an import, over any source: unless the description already sets both
// `useRpe170Speed` and `useAttachUiFix`, sets `useAttachUiFix` when unset and reads the
// chart file (a ".pec" name falls back to its ".json" twin) for the warnings, which only
// an RPE chart can raise. A chart file that cannot be read is "Failed to load chart"
// caused by "Cannot find chart file"; an RPE text `scan_rpe` refuses is wrapped in the
// parse catalog's "json-parse-failed".
asio::awaitable<support::Result<ImportWarnings>> chart_warnings(engine::fs::FileSystem& fs,
                                                                chart::ChartInfo& info,
                                                                const RpeChartScan& scan_rpe);

// Imports the archive into a new custom chart folder ("custom/<uuid>"). On failure the
// folder is removed; when that fails too, the import's error is still the one returned.
asio::awaitable<support::Result<ImportedChart>> import_chart_file(OwnedFile archive, ImportOptions options);
// The single chart import of a picked or handed-over archive: opens the file at `path`
// (a failure is wrapped in "cannot open file") and runs import_chart_file on it.
asio::awaitable<support::Result<ImportedChart>> import_zip_file(std::string path, ImportOptions options = {});
// Imports the archive into `folder`, an existing folder that chart_fs(`local_path`) opens.
// Unpacks it (a folder wrapping every entry is left out), loads and completes the
// description, reads the chart for the two warnings unless the description already settles
// both, and writes the description as "info.yml". Leaves the folder as it is on failure.
asio::awaitable<support::Result<ImportedChart>> import_chart_into(std::string folder, std::string local_path,
                                                                  OwnedFile archive, ImportOptions options);

// The lines the main scene shows after an import, "- " and the warning's text each, joined
// by line feeds; none without a warning.
std::optional<std::string> chart_import_warnings(bool warn_speed_event, bool warn_attach_ui);

}  // namespace tarvo::scene
