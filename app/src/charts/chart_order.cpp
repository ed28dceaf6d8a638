/*
 * Gives each chart order its display label and query value, and lets several kinds of chart list
 * share one sort by passing it a way to reach each element's `BriefChartInfo`.
 */
#include "app/charts/chart_order.h"

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::scene::chart_order, app_scene_chart_order)

namespace tarvo::scene {

std::string_view label_key(ChartOrder order) {
  switch (order) {
    case ChartOrder::Time:
      return "time";
    case ChartOrder::Name:
      return "name";
    case ChartOrder::Difficulty:
      return "difficulty";
    case ChartOrder::Rating:
      return "rating";
  }
  // Reached only by a value outside the named cases.
  return "time";
}

std::string label(ChartOrder order) { return chart_order::module_l10n().format(label_key(order)).str(); }

// Time is spelled "updated" here, unlike its label key; a leading "-" means descending, so Time
// descending gives "-updated".
std::string query_value(ChartOrder order, bool descending) {
  const std::string_view name = order == ChartOrder::Time ? std::string_view("updated") : label_key(order);
  return (descending ? "-" : "") + std::string(name);
}

// Packs the first eight bytes, first byte highest, so comparing the integers orders names
// bytewise. Short names are padded with zeros: "ab" gives 0x6162000000000000. Equal values settle
// nothing about later bytes.
std::uint64_t detail::name_prefix(std::string_view name) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i)
    v = (v << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return v;
}

// The lambdas here spell out a reference return type; a deduced one would copy the info on each
// access.
void sort_by_order(ChartOrder order, std::vector<const data::LocalChart*>& list) {
  sort_by_order(order, list,
                [](const data::LocalChart* c) -> const data::BriefChartInfo& { return c->info; });
}
void sort_by_order(ChartOrder order, std::vector<const charts_view::ChartEntry*>& list) {
  sort_by_order(order, list,
                [](const charts_view::ChartEntry* e) -> const data::BriefChartInfo& { return e->info; });
}
void sort_by_order(ChartOrder order, std::vector<charts_view::ChartEntry>& list) {
  sort_by_order(order, list,
                [](const charts_view::ChartEntry& e) -> const data::BriefChartInfo& { return e.info; });
}

void sort_by_order(ChartOrder order, std::vector<charts_view::ChartCard>& list) {
  sort_by_order(order, list,
                [](const charts_view::ChartCard& c) -> const data::BriefChartInfo& { return c.entry.info; });
}

}  // namespace tarvo::scene
