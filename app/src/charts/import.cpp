#include "app/charts/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/scene/l10n.h"
#include "log/log.h"
#include "chart/parse/detect.h"
#include "chart/parse/l10n.h"
#include "chart/parse/rpe/records.h"
#include "engine/unzip.h"
#include "platform/os_error.h"
#include "support/runtime.h"
#include "support/utf8.h"

namespace tarvo::scene {

namespace {

using support::Error;
using support::ErrorKind;
using support::Result;

constexpr std::string_view kTarget = "tarvo::scene";

// A built-in name is one plain file name: it is put into an asset path, and a separator
// or a "." / ".." would reach another song's files or other assets.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// An error whose message is `message` and whose cause is `error`.
Error wrapped(Error error, std::string message) { return std::move(error).context(std::move(message)); }

std::string text_of(std::string_view key) { return module_l10n().format(key).str(); }

}  // namespace

// ---- files ----

// ---- built-in charts ----

chart::ChartInfo BuiltinChartInfo::get() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void BuiltinChartInfo::set(chart::ChartInfo info) {
  std::lock_guard lock(mutex_);
  info_ = std::move(info);
}

BuiltinChartInfo& builtin_chart_info() {
  static BuiltinChartInfo info;
  return info;
}

asio::awaitable<Result<engine::fs::Bytes>> BuiltinChartFs::load_file(std::string path) {
  if (path == ":info") {
    auto text = chart::write_chart_info(builtin_chart_info().get());
    if (!text) co_return std::unexpected(std::move(text).error());
    co_return engine::fs::Bytes(text->begin(), text->end());
  }
  std::string asset;
  if (path == ":illu") {
    asset = "cover";
  } else if (path == ":music") {
    asset = "music";
  } else if (path == ":chart") {
    asset = chart_;
  } else {
    co_return support::fail("not found", ErrorKind::NotFound);
  }
  // Names that are not plain never reach the assets (chart_fs refuses them; a source made
  // here by hand could hold one).
  if (!plain_name(song_) || !plain_name(asset)) co_return support::fail("not found", ErrorKind::NotFound);
  engine::fs::AssetFileSystem assets(fmt::format("res/song/{}/", song_));
  auto bytes = co_await assets.load_file(std::move(asset));
  co_return bytes;
}

asio::awaitable<Result<bool>> BuiltinChartFs::exists(std::string) { co_return false; }

// ---- local paths ----

Result<std::unique_ptr<engine::fs::FileSystem>> chart_fs(std::string_view local_path, const DataRoot& root) {
  if (local_path.starts_with(':')) {
    const std::size_t second = local_path.find(':', 1);
    if (second == std::string_view::npos)
      return support::fail("invalid built-in chart path", ErrorKind::InvalidInput);
    std::string_view song = local_path.substr(1, second - 1);
    std::string_view chart = local_path.substr(second + 1);
    if (!plain_name(song) || !plain_name(chart))
      return support::fail("invalid built-in chart path", ErrorKind::InvalidInput);
    return std::make_unique<BuiltinChartFs>(std::string(song), std::string(chart));
  }
  const std::string charts = TRY(root.charts_dir());
  // The path comes from the data file or a collection, which may hold anything.
  const std::filesystem::path folder = TRY(engine::fs::join_inside(charts, local_path));
  return engine::fs::fs_from_path(folder.string());
}

Result<CustomChartDir> create_custom_chart_dir(const DataRoot& root) {
  const std::string custom = TRY(root.custom_charts_dir());
  for (;;) {
    const support::Uuid uuid = support::Uuid::new_v4();
    std::string path = custom + "/" + uuid.to_text();
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) continue;
    if (::mkdir(path.c_str(), 0755) != 0) return std::unexpected(::platform::os_error("", errno));
    return CustomChartDir{std::move(path), uuid};
  }
}

// ---- import ----

namespace {

// The chart file the description names, or its ".json" twin for a ".pec" name. Why the
// load failed is not kept: the player is told the chart file is missing.
asio::awaitable<Result<engine::fs::Bytes>> load_chart_file(engine::fs::FileSystem& fs,
                                                           const std::string& name) {
  // Arguments are named before the co_await: g++ 12 destroys a copy made inside it twice.
  std::string first = name;
  auto bytes = co_await fs.load_file(std::move(first));
  if (!bytes && name.ends_with(".pec")) {
    std::string twin = name.substr(0, name.size() - 4) + ".json";
    bytes = co_await fs.load_file(std::move(twin));
  }
  if (!bytes) co_return std::unexpected(Error("Cannot find chart file").context("Failed to load chart"));
  co_return std::move(*bytes);
}

}  // namespace

support::Result<ImportWarnings> rpe_chart_warnings(std::string_view text) {
  auto chart = TRY(chart::parse::read_rpe_chart(text));
  ImportWarnings found;
  for (const auto& line : chart.judge_line_list) {
    if (line.attach_ui) found.attach_ui = true;
    for (const auto& layer : line.event_layers) {
      if (found.speed_event || !layer || !layer->speed_events) continue;
      for (const auto& e : *layer->speed_events)
        if (e.easing_type > 1) {
          found.speed_event = true;
          break;
        }
    }
    if (found.attach_ui && found.speed_event) break;
  }
  return found;
}

asio::awaitable<Result<ImportWarnings>> chart_warnings(engine::fs::FileSystem& fs, chart::ChartInfo& info,
                                                       const RpeChartScan& scan_rpe) {
  const ImportWarnings none;
  if (info.use_rpe_170_speed && info.use_attach_ui_fix) co_return none;
  if (!info.use_attach_ui_fix) info.use_attach_ui_fix = true;
  auto bytes = co_await load_chart_file(fs, info.chart);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (chart::parse::detect_format(info, raw) != chart::ChartFormat::Rpe || !scan_rpe) co_return none;
  // Only a description that names the format itself lets a text that is not UTF-8 get here.
  const std::string text = support::utf8_lossy(raw);
  auto found = scan_rpe(text);
  if (!found)
    co_return std::unexpected(wrapped(std::move(found).error(), chart::parse::tl("json-parse-failed")));
  co_return *found;
}

asio::awaitable<Result<ImportedChart>> import_chart_into(std::string folder, std::string local_path,
                                                         OwnedFile archive, ImportOptions options) {
  const DataRoot& root = options.root ? *options.root : data_root();
  auto dir = engine::fs::Dir::open(folder);
  if (!dir) co_return std::unexpected(std::move(dir).error());

  auto unpack = [fd = archive.get(), &dir]() { return engine::ext::unzip_into(fd, *dir, true); };
  auto unpacked = co_await support::run_blocking(std::move(unpack));
  archive.reset();
  if (!unpacked) co_return std::unexpected(std::move(unpacked).error());

  auto fs = chart_fs(local_path, root);
  if (!fs) co_return std::unexpected(std::move(fs).error());

  auto loaded = co_await chart::load_info(**fs);
  if (!loaded) co_return std::unexpected(wrapped(std::move(loaded).error(), text_of("info-fail")));
  chart::ChartInfo info = std::move(*loaded);

  std::string yml = "info.yml";
  auto has_yml = co_await (*fs)->exists(std::move(yml));
  if (!has_yml) co_return std::unexpected(std::move(has_yml).error());
  // Without an "info.yml" of its own (an "info.txt" or "info.csv" too), the chart's META
  // block fills the texts.
  auto completed = co_await chart::infer_info(**fs, info, !*has_yml);
  if (!completed) co_return std::unexpected(wrapped(std::move(completed).error(), text_of("invalid-chart")));

  auto warnings = co_await chart_warnings(**fs, info, options.scan_rpe);
  if (!warnings) co_return std::unexpected(std::move(warnings).error());

  // Replaces an "info.yml" of the archive with the completed description, whole or not
  // at all.
  auto saved = chart::save_chart_info(folder, info);
  if (!saved) co_return std::unexpected(std::move(saved).error());

  ImportedChart out;
  out.warn_speed_event = warnings->speed_event;
  out.warn_attach_ui = warnings->attach_ui;
  out.chart.info = data::BriefChartInfo::from_chart_info(std::move(info));
  out.chart.local_path = std::move(local_path);
  co_return out;
}

asio::awaitable<Result<ImportedChart>> import_chart_file(OwnedFile archive, ImportOptions options) {
  const DataRoot& root = options.root ? *options.root : data_root();
  auto made = create_custom_chart_dir(root);
  if (!made) co_return std::unexpected(std::move(made).error());
  const std::string folder = made->path;
  std::string into = made->path;
  std::string local_path = "custom/" + made->uuid.to_text();
  auto imported = co_await import_chart_into(std::move(into), std::move(local_path), std::move(archive),
                                             std::move(options));
  if (imported) co_return imported;

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  // The import's own failure is what the player needs to hear about; the folder left
  // behind is only the log's business.
  if (ec)
    QUIL_WARN(kTarget, {tarvo_log::field("err", ec.message())},
              "failed to remove the folder of a failed import {}", folder);
  co_return imported;
}

asio::awaitable<Result<ImportedChart>> import_zip_file(std::string path, ImportOptions options) {
  OwnedFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    support::Error error = ::platform::os_error("", errno);
    error.context("cannot open file");
    co_return std::unexpected(std::move(error));
  }
  co_return co_await import_chart_file(std::move(file), std::move(options));
}

std::optional<std::string> chart_import_warnings(bool warn_speed_event, bool warn_attach_ui) {
  std::vector<std::string> lines;
  if (warn_speed_event) lines.push_back("- " + text_of("warning-new-speed-event"));
  if (warn_attach_ui) lines.push_back("- " + text_of("warning-attach-ui"));
  if (lines.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace tarvo::scene
