#pragma once
// The sort key of the chart library: its labels, its name in the service's queries, and
// the local orders of a list of charts. Window thread (the labels); the sort is pure.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/charts_view.h"
#include "app/data/records.h"

namespace tarvo::scene {

enum class ChartOrder : std::uint8_t { Time = 0, Name = 1, Difficulty = 2, Rating = 3 };

inline constexpr ChartOrder kChartOrders[] = {ChartOrder::Time, ChartOrder::Name, ChartOrder::Difficulty,
                                              ChartOrder::Rating};

// The order's catalog key ("time", "name", "difficulty", "rating").
std::string_view label_key(ChartOrder order);
// The key's text in the current language.
std::string label(ChartOrder order);
// Its name in a service query ("updated", "name", "difficulty", "rating"), with "-" in
// front when descending.
std::string query_value(ChartOrder order, bool descending);

// Whether `a` comes before `b` in the order; time and rating have no local order.
bool chart_before(ChartOrder order, const data::BriefChartInfo& a, const data::BriefChartInfo& b);
bool has_local_order(ChartOrder order);

// A stable merge sort that needs no strict weak order: an element moves before an earlier
// one only when `before(later, earlier)` holds, so incomparable values (NaN difficulties)
// keep their places relative to their neighbours and the sort is always well-defined.
template <class T, class Before>
void stable_merge_sort(std::vector<T>& list, Before before) {
  const std::size_t n = list.size();
  if (n < 2) return;
  std::vector<T> scratch;
  scratch.reserve(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    scratch.clear();
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo;
      std::size_t j = mid;
      while (i < mid && j < hi) {
        if (before(list[j], list[i]))
          scratch.push_back(std::move(list[j++]));
        else
          scratch.push_back(std::move(list[i++]));
      }
      while (i < mid) scratch.push_back(std::move(list[i++]));
      while (j < hi) scratch.push_back(std::move(list[j++]));
    }
    list.swap(scratch);
  }
}

// Sorts `list` stably by the order, ascending; time and rating leave it as it is.
// `info_of(element)` gives the element's brief description.
template <class T, class InfoOf>
void sort_by_order(ChartOrder order, std::vector<T>& list, InfoOf info_of) {
  if (!has_local_order(order)) return;
  stable_merge_sort(list,
                    [&](const T& a, const T& b) { return chart_before(order, info_of(a), info_of(b)); });
}
void sort_by_order(ChartOrder order, std::vector<const data::LocalChart*>& list);
void sort_by_order(ChartOrder order, std::vector<const charts_view::ChartEntry*>& list);
void sort_by_order(ChartOrder order, std::vector<charts_view::ChartEntry>& list);
void sort_by_order(ChartOrder order, std::vector<charts_view::ChartCard>& list);

}  // namespace tarvo::scene
