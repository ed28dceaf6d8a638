#pragma once
// The step every chart reader ends with: marking the notes that share their time with
// another note, so that they are drawn with the multiple-note highlight.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <utility>
#include <vector>

namespace quil::parse {

// A judge line as the marking sees it: its notes, each with a time in seconds and the
// multiple-hint flag.
template <class L>
concept LineWithNotes = requires(L& line) {
  { line.notes.size() } -> std::convertible_to<std::size_t>;
  { line.notes[0].time } -> std::convertible_to<double>;
  line.notes[0].multiple_hint = true;
};

// Sets the multiple-hint flag of every note whose exact time (no tolerance) is also held by
// another note, of the same line or of another; fake notes take part. Flags are only ever
// set, never cleared, and nothing else changes.
//
// Sort-based, without comparing notes pairwise: each line's times are sorted once; every
// line contributes each of its times once, and a second time when two of its notes share
// it, so in the sorted list of all contributions a time that appears twice is shared. A
// note whose time is NaN has no equal and is left alone.
template <std::ranges::random_access_range Lines>
requires LineWithNotes<std::ranges::range_value_t<Lines>>
void mark_multiple_notes(Lines& lines) {
  using Entry = std::pair<double, std::uint32_t>;  // (time, note index)
  std::vector<Entry> sorted;
  std::vector<std::size_t> starts;  // per line, its first entry in `sorted`
  std::vector<double> contributions;
  starts.reserve(std::ranges::size(lines) + 1);
  for (auto& line : lines) {
    starts.push_back(sorted.size());
    const std::size_t first = sorted.size();
    for (std::size_t i = 0; i < line.notes.size(); ++i) {
      const double t = static_cast<double>(line.notes[i].time);
      if (!std::isnan(t)) sorted.emplace_back(t, static_cast<std::uint32_t>(i));
    }
    // (time, index) pairs are distinct, so this order is the stable order by time.
    std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(first), sorted.end());
    for (std::size_t i = first; i < sorted.size();) {
      std::size_t j = i + 1;
      while (j < sorted.size() && sorted[j].first == sorted[i].first) ++j;
      contributions.push_back(sorted[i].first);
      if (j - i >= 2) contributions.push_back(sorted[i].first);
      i = j;
    }
  }
  starts.push_back(sorted.size());
  std::sort(contributions.begin(), contributions.end());

  std::vector<double> shared;
  for (std::size_t i = 0; i + 1 < contributions.size(); ++i) {
    const double t = contributions[i];
    if (t == contributions[i + 1] && (i == 0 || contributions[i - 1] != t)) shared.push_back(t);
  }
  if (shared.empty()) return;

  std::size_t k = 0;
  for (auto& line : lines) {
    std::size_t cursor = 0;
    for (std::size_t e = starts[k]; e < starts[k + 1]; ++e) {
      const auto [t, index] = sorted[e];
      while (cursor < shared.size() && shared[cursor] < t) ++cursor;
      if (cursor < shared.size() && shared[cursor] == t) line.notes[index].multiple_hint = true;
    }
    ++k;
  }
}

}  // namespace quil::parse
