#pragma once
// What the data file keeps about the charts on this device: the short description of a
// chart, the chart itself with its best local result, and the manifest of chart export
// archives. Written compactly with every key; read by the strict record rules (unknown
// keys skipped, a repeated or missing required key an error).

#include <cstdint>
#include <optional>
#include <string>

#include "service/real.h"
#include "engine/config.h"
#include "chart/info.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::data {

struct BriefChartInfo {
  std::optional<std::int32_t> id;        // on the online service; none when never uploaded
  std::optional<std::int32_t> uploader;  // user id of the uploader
  std::string name;
  std::string level;
  F32 difficulty;
  std::string intro;
  std::string charter;
  std::string composer;
  std::string illustrator;
  std::optional<support::UtcTime> created;
  std::optional<support::UtcTime> updated;
  std::optional<support::UtcTime> chart_updated;  // the chart file's last update
  bool has_unlock = false;                        // an unlock video plays before the first play

  bool operator==(const BriefChartInfo&) const = default;

  // Keeps what lists show; everything that only playing needs is dropped.
  static BriefChartInfo from_chart_info(chart::ChartInfo info);

  static constexpr auto fields() {
    using S = BriefChartInfo;
    using support::optional;
    using support::required;
    // Older files call the introduction "description".
    return support::record(
        "BriefChartInfo", optional("id", &S::id), optional("uploader", &S::uploader),
        required("name", &S::name), required("level", &S::level), required("difficulty", &S::difficulty),
        required("intro", &S::intro).alias("description"), required("charter", &S::charter),
        required("composer", &S::composer), required("illustrator", &S::illustrator),
        optional("created", &S::created), optional("updated", &S::updated),
        optional("chartUpdated", &S::chart_updated), support::defaulted("hasUnlock", &S::has_unlock));
  }
};

// The best of each value on one chart; they need not come from the same play.
struct SimpleRecord {
  std::int32_t score = 0;
  F32 accuracy;
  bool full_combo = false;

  bool operator==(const SimpleRecord&) const = default;

  static constexpr auto fields() {
    using S = SimpleRecord;
    return support::record("SimpleRecord", support::required("score", &S::score),
                           support::required("accuracy", &S::accuracy),
                           support::required("fullCombo", &S::full_combo));
  }
};

// One chart folder below the charts folder. Its description's keys stand at the object's
// own top level, so only the object form is read.
struct LocalChart {
  BriefChartInfo info;
  std::string local_path;  // below "data/charts": "download/{id}" or "custom/{folder}"
  std::optional<SimpleRecord> record;
  engine::config::Mods mods;  // last chosen for this chart
  bool played_unlock = false;

  bool operator==(const LocalChart&) const = default;

  static constexpr auto fields() {
    using S = LocalChart;
    return support::record("LocalChart", support::rest("info", &S::info),
                           support::required("local_path", &S::local_path),
                           support::optional("record", &S::record), support::defaulted("mods", &S::mods),
                           support::defaulted("played_unlock", &S::played_unlock));
  }
};

// "export.json" of a chart export archive.
struct ExportInfo {
  support::UtcTime exported_at;
  std::string version;  // of the program that made the archive

  bool operator==(const ExportInfo&) const = default;

  static constexpr auto fields() {
    using S = ExportInfo;
    return support::record("ExportInfo", support::required("exported_at", &S::exported_at),
                           support::required("version", &S::version));
  }
};

}  // namespace tarvo::data
