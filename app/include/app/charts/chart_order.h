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
#include "service/data/records.h"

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

// A stable merge sort that needs no strict weak order: an element moves before an earlier
// one only when `before(later, earlier)` holds, so incomparable values (NaN difficulties)
// keep their places relative to their neighbours and the sort is always well-defined.
template <class T, class Before>
void stable_merge_sort(std::vector<T>& list, Before before) {
  const std::size_t n = list.size();
  if (n < 2) return;
  // Runs of 32 by insertion, then merges of ever longer runs through one scratch buffer.
  constexpr std::size_t kRun = 32;
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(lo + kRun, n);
    for (std::size_t k = lo + 1; k < hi; ++k) {
      if (!before(list[k], list[k - 1])) continue;
      T moving = std::move(list[k]);
      std::size_t j = k;
      do {
        list[j] = std::move(list[j - 1]);
        --j;
      } while (j > lo && before(moving, list[j - 1]));
      list[j] = std::move(moving);
    }
  }
  std::vector<T> scratch(n);
  std::vector<T>* from = &list;
  std::vector<T>* to = &scratch;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      auto& a = *from;
      auto& b = *to;
      while (i < mid && j < hi) b[k++] = before(a[j], a[i]) ? std::move(a[j++]) : std::move(a[i++]);
      while (i < mid) b[k++] = std::move(a[i++]);
      while (j < hi) b[k++] = std::move(a[j++]);
    }
    std::swap(from, to);
  }
  if (from != &list) list.swap(*from);
}

namespace detail {
// The sort key of one chart: its first eight name bytes as a big-endian number (zero
// padded), so that most comparisons need not reach the name itself, and its place.
struct NameKey {
  std::uint64_t prefix;
  std::string_view name;
  std::uint32_t index;
};
std::uint64_t name_prefix(std::string_view name);
inline bool name_key_before(const NameKey& a, const NameKey& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  return a.name < b.name;
}
struct DifficultyKey {
  float difficulty;
  std::uint32_t index;
};

template <class T, class Key>
void apply_order(std::vector<T>& list, const std::vector<Key>& keys) {
  std::vector<T> out;
  out.reserve(list.size());
  for (const Key& k : keys) out.push_back(std::move(list[k.index]));
  list.swap(out);
}
}  // namespace detail

// Sorts `list` stably by the order, ascending; time and rating leave it as it is.
// `info_of(element)` gives the element's brief description.
template <class T, class InfoOf>
void sort_by_order(ChartOrder order, std::vector<T>& list, InfoOf info_of) {
  if (list.size() < 2) return;
  switch (order) {
    case ChartOrder::Name: {
      // std::string_view compares as unsigned bytes: UTF-8 byte order, case-sensitive.
      std::vector<detail::NameKey> keys;
      keys.reserve(list.size());
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string_view name = info_of(list[i]).name;
        keys.push_back({detail::name_prefix(name), name, static_cast<std::uint32_t>(i)});
      }
      stable_merge_sort(keys, detail::name_key_before);
      detail::apply_order(list, keys);
      return;
    }
    case ChartOrder::Difficulty: {
      std::vector<detail::DifficultyKey> keys;
      keys.reserve(list.size());
      for (std::size_t i = 0; i < list.size(); ++i)
        keys.push_back({info_of(list[i]).difficulty.value, static_cast<std::uint32_t>(i)});
      // False both ways for NaN, which the merge sort tolerates.
      stable_merge_sort(keys, [](const detail::DifficultyKey& a, const detail::DifficultyKey& b) {
        return a.difficulty < b.difficulty;
      });
      detail::apply_order(list, keys);
      return;
    }
    case ChartOrder::Time:
    case ChartOrder::Rating:
      return;
  }
}
void sort_by_order(ChartOrder order, std::vector<const data::LocalChart*>& list);
void sort_by_order(ChartOrder order, std::vector<const charts_view::ChartEntry*>& list);
void sort_by_order(ChartOrder order, std::vector<charts_view::ChartEntry>& list);
void sort_by_order(ChartOrder order, std::vector<charts_view::ChartCard>& list);

}  // namespace tarvo::scene
