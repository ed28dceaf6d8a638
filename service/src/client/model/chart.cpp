/*
 * Makes the brief record of a full Chart and tells from the times how a held copy differs from it.
 */
#include "service/client/model/chart.h"

namespace tarvo::client {

data::BriefChartInfo Chart::to_brief_info() const {
  data::BriefChartInfo b;
  b.id = id;
  b.uploader = uploader.id;
  b.name = name;
  b.level = level;
  b.difficulty = difficulty;
  // A missing description becomes empty text, so the brief record does not tell the two apart.
  b.intro = description.value_or(std::string());
  b.charter = charter;
  b.composer = composer;
  b.illustrator = illustrator;
  b.created = created;
  b.updated = updated;
  b.chart_updated = chart_updated;
  b.has_unlock = false;
  return b;
}

ChartUpdateKind chart_update_kind(const data::BriefChartInfo& copy, const Chart& chart) {
  // A copy without a time counts as last changed when it was created.
  const auto held = [&](const std::optional<support::UtcTime>& t) { return t ? t : copy.created; };
  const std::optional<support::UtcTime> updated = held(copy.updated);
  if (updated == std::optional<support::UtcTime>(chart.updated)) return ChartUpdateKind::none;
  const std::optional<support::UtcTime> chart_updated = held(copy.chart_updated);
  // Reached only when the updated times differ. A differing chart time means the file changed;
  // otherwise only the description did.
  if (chart_updated != std::optional<support::UtcTime>(chart.chart_updated)) return ChartUpdateKind::file;
  return ChartUpdateKind::description;
}

}  // namespace tarvo::client
