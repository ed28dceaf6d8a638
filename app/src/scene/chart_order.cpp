/*
 * Names the chart orders for labels and for queries, and sorts local lists by them. Sorting goes
 * through one comparison of brief chart information; the overloads differ only in how they reach
 * that information from their element type. Just the name and the difficulty can be compared
 * locally, so under the other orders the comparison treats all charts as equal.
 */
#include "app/scene/chart_order.h"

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
  // Reached only by a value outside the enumerators, which falls back to the time label.
  return "time";
}

std::string label(ChartOrder order) { return chart_order::module_l10n().format(label_key(order)).str(); }

// Time is the one order whose query name differs from its label key: descending, it gives
// "-updated", while ascending Name gives plain "name".
std::string query_value(ChartOrder order, bool descending) {
  const std::string_view name = order == ChartOrder::Time ? std::string_view("updated") : label_key(order);
  return (descending ? "-" : "") + std::string(name);
}

bool has_local_order(ChartOrder order) {
  return order == ChartOrder::Name || order == ChartOrder::Difficulty;
}

bool chart_before(ChartOrder order, const data::BriefChartInfo& a, const data::BriefChartInfo& b) {
  switch (order) {
    case ChartOrder::Name:
      // char_traits<char> compares as unsigned bytes: UTF-8 byte order, case-sensitive.
      return std::string_view(a.name) < std::string_view(b.name);
    case ChartOrder::Difficulty:
      return a.difficulty.value < b.difficulty.value;  // false both ways for NaN
    case ChartOrder::Time:
    case ChartOrder::Rating:
      return false;
  }
  return false;
}

// The lambda's explicit reference return type matters: without it, each call would return a copy
// of the chart's information.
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
