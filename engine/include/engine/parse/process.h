#pragma once
// The step every chart reader ends with: marking the notes that share their time with
// another note, so that they are drawn with the multiple-note highlight.

#include <algorithm>
#include <bit>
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

namespace detail {

// A key whose unsigned order is the order of the (non-NaN) double, with -0 and +0 alike.
inline std::uint64_t time_key(double t) {
  if (t == 0.0) t = 0.0;
  const auto bits = std::bit_cast<std::uint64_t>(t);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

struct KeyedNote {
  std::uint64_t key;
  std::uint32_t index;
};

// Stable sort by key: least significant byte first, skipping the bytes all keys share.
// Short lists go through a comparison sort on (key, index), which is the same order.
inline void sort_keyed(std::vector<KeyedNote>& v, std::size_t first, std::vector<KeyedNote>& scratch) {
  const std::size_t n = v.size() - first;
  KeyedNote* data = v.data() + first;
  if (n < 256) {
    std::sort(data, data + n, [](const KeyedNote& a, const KeyedNote& b) {
      return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    return;
  }
  scratch.resize(n);
  KeyedNote* from = data;
  KeyedNote* to = scratch.data();
  for (unsigned shift = 0; shift < 64; shift += 8) {
    std::size_t count[257] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[((from[i].key >> shift) & 0xFF) + 1];
    if (count[((from[0].key >> shift) & 0xFF) + 1] == n) continue;  // one byte value: nothing moves
    for (std::size_t b = 1; b < 257; ++b) count[b] += count[b - 1];
    for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != data) std::copy(from, from + n, data);
}

}  // namespace detail

// Sets the multiple-hint flag of every note whose exact time (no tolerance) is also held by
// another note, of the same line or of another; fake notes take part. Flags are only ever
// set, never cleared, and nothing else changes.
//
// Sort-based, without comparing notes pairwise: each line's times are sorted once (a
// stable radix sort of their bit patterns); every line contributes each of its times once,
// and a second time when two of its notes share it, so in the merged list of all
// contributions a time that appears twice is shared. A note whose time is NaN has no equal
// and is left alone; -0 and +0 are one time.
template <std::ranges::random_access_range Lines>
requires LineWithNotes<std::ranges::range_value_t<Lines>>
void mark_multiple_notes(Lines& lines) {
  using detail::KeyedNote;
  std::vector<KeyedNote> sorted;
  std::vector<KeyedNote> scratch;
  std::vector<std::size_t> starts;  // per line, its first entry in `sorted`
  std::vector<std::uint64_t> contributions;
  std::vector<std::size_t> runs;  // start of each line's (sorted) contributions
  starts.reserve(std::ranges::size(lines) + 1);
  runs.reserve(std::ranges::size(lines) + 1);
  std::size_t total = 0;
  for (auto& line : lines) total += line.notes.size();
  sorted.reserve(total);
  contributions.reserve(total);
  for (auto& line : lines) {
    starts.push_back(sorted.size());
    runs.push_back(contributions.size());
    const std::size_t first = sorted.size();
    for (std::size_t i = 0; i < line.notes.size(); ++i) {
      const double t = static_cast<double>(line.notes[i].time);
      if (!std::isnan(t)) sorted.push_back({detail::time_key(t), static_cast<std::uint32_t>(i)});
    }
    detail::sort_keyed(sorted, first, scratch);
    for (std::size_t i = first; i < sorted.size();) {
      std::size_t j = i + 1;
      while (j < sorted.size() && sorted[j].key == sorted[i].key) ++j;
      contributions.push_back(sorted[i].key);
      if (j - i >= 2) contributions.push_back(sorted[i].key);
      i = j;
    }
  }
  starts.push_back(sorted.size());
  runs.push_back(contributions.size());

  // Each line's contributions are already in order: merge them pairwise.
  std::vector<std::uint64_t> merged(contributions.size());
  while (runs.size() > 2) {
    std::vector<std::size_t> next;
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
      const std::size_t a = runs[r], b = runs[r + 1], c = r + 2 < runs.size() ? runs[r + 2] : runs[r + 1];
      std::merge(contributions.begin() + std::ptrdiff_t(a), contributions.begin() + std::ptrdiff_t(b),
                 contributions.begin() + std::ptrdiff_t(b), contributions.begin() + std::ptrdiff_t(c),
                 merged.begin() + std::ptrdiff_t(a));
      next.push_back(a);
    }
    next.push_back(contributions.size());
    contributions.swap(merged);
    runs = std::move(next);
  }

  std::vector<std::uint64_t> shared;
  for (std::size_t i = 0; i + 1 < contributions.size(); ++i) {
    const std::uint64_t t = contributions[i];
    if (t == contributions[i + 1] && (i == 0 || contributions[i - 1] != t)) shared.push_back(t);
  }
  if (shared.empty()) return;

  // Each line walks the shared times from the start. The cursor gallops (steps of 1, 2,
  // 4, ... then a binary search in the last step), so a line whose notes are sparse among
  // the chart's shared times does not step through each of them: charts with hundreds of
  // lines made this walk cost lines x shared times.
  const auto first = shared.begin();
  const auto last = shared.end();
  std::size_t k = 0;
  for (auto& line : lines) {
    auto cursor = first;
    for (std::size_t e = starts[k]; e < starts[k + 1]; ++e) {
      const auto [key, index] = sorted[e];
      if (cursor != last && *cursor < key) {
        auto low = cursor;  // *low < key
        std::ptrdiff_t step = 1;
        while (last - low > step && low[step] < key) {
          low += step;
          step *= 2;
        }
        cursor = std::lower_bound(low + 1, last - low > step ? low + step + 1 : last, key);
      }
      if (cursor != last && *cursor == key) line.notes[index].multiple_hint = true;
    }
    ++k;
  }
}

}  // namespace quil::parse
