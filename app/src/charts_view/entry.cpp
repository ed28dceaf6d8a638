/*
 * Builds online chart entries from client charts, and derives an entry's collection reference from
 * its id and local path together.
 */
#include "app/charts_view.h"

#include "service/client/collection_sync.h"
#include "service/client/model/chart.h"

namespace tarvo::charts_view {

ChartEntry ChartEntry::from_chart(const client::Chart& chart) {
  return ChartEntry{chart.to_brief_info(), std::nullopt, page::Illustration::from_url(chart.illustration),
                    ChartSource::Online};
}

data::ChartRef ChartEntry::chart_ref() const { return client::collection_chart_path(info.id, local_path); }

}  // namespace tarvo::charts_view
