/*
 * Condenses a full chart info, taken by value, into the brief record that library entries keep.
 */
#include "service/data/records.h"

namespace tarvo::data {

BriefChartInfo BriefChartInfo::from_chart_info(chart::ChartInfo info) {
  BriefChartInfo out;
  // The startup scan replaces this with the number in the folder's name, or with none for custom
  // charts.
  out.id = info.id;
  out.uploader = info.uploader;
  out.name = std::move(info.name);
  out.level = std::move(info.level);
  out.difficulty = info.difficulty;
  out.intro = std::move(info.intro);
  out.charter = std::move(info.charter);
  out.composer = std::move(info.composer);
  out.illustrator = std::move(info.illustrator);
  out.created = info.created;
  out.updated = info.updated;
  out.chart_updated = info.chart_updated;
  // Only the presence of an unlock video is kept; its value goes away with `info`.
  out.has_unlock = info.unlock_video.has_value();
  return out;
}

}  // namespace tarvo::data
