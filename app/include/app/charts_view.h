#pragma once
// One chart as the screens show it: in the chart grid, the library's lists, favourites
// collections, event pages and the chapter scene, and as the chart the song scene is
// built for.

#include <cstdint>
#include <optional>
#include <string>

#include "app/data/records.h"
#include "app/page/illustration.h"

namespace tarvo::client {
struct Chart;
}

namespace tarvo::charts_view {

// Where an entry came from.
enum class ChartSource : std::uint8_t { Online = 0, Local = 1, Chapter = 2 };

struct ChartEntry {
  data::BriefChartInfo info;
  // The chart's folder below "data/charts" ("custom/…", "download/<id>"); none for a chart
  // known only from the service.
  std::optional<std::string> local_path;
  page::Illustration illustration;
  ChartSource source = ChartSource::Online;

  // Copies the texts and shares the illustration (nothing is loaded again).
  ChartEntry clone() const { return *this; }

  // A chart known from the service: its brief description, no local folder, and its
  // illustration file loaded as a thumbnail the first time it is drawn.
  static ChartEntry from_chart(const client::Chart& chart);
};

}  // namespace tarvo::charts_view
