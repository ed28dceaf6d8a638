#pragma once
// The step every chart reader ends with: marking the notes that share their time with
// another note, so that they are drawn with the multiple-note highlight.

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

namespace chart::parse {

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

inline std::uint64_t key_of(const KeyedNote& k) { return k.key; }
inline std::uint64_t key_of(std::uint64_t k) { return k; }

// Stable sort of `n` items by their 64-bit key, least significant byte first: one pass
// counts all eight bytes, then each byte in which the keys differ moves them once.
// `scratch` must hold n items.
template <class T>
void radix_sort(T* data, std::size_t n, T* scratch) {
  if (n < 2) return;
  std::uint32_t count[8][256] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t k = key_of(data[i]);
    for (unsigned b = 0; b < 8; ++b) ++count[b][(k >> (8 * b)) & 0xFF];
  }
  const std::uint64_t first = key_of(data[0]);
  T* from = data;
  T* to = scratch;
  for (unsigned b = 0; b < 8; ++b) {
    std::uint32_t* c = count[b];
    if (c[(first >> (8 * b)) & 0xFF] == n) continue;  // one byte value: nothing moves
    std::uint32_t sum = 0;
    for (std::size_t v = 0; v < 256; ++v) sum += std::exchange(c[v], sum);
    for (std::size_t i = 0; i < n; ++i) to[c[(key_of(from[i]) >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != data) std::copy(from, from + n, data);
}

// Stable sort of `n` entries by key. Entries usually arrive in order (a file lists a
// line's notes by time), which one pass confirms; short lists go through a comparison sort
// on (key, index), which is the same order.
inline void sort_keyed(KeyedNote* data, std::size_t n, std::vector<KeyedNote>& scratch) {
  std::size_t i = 1;
  while (i < n && data[i - 1].key <= data[i].key) ++i;
  if (i >= n) return;
  if (n < 256) {
    std::sort(data, data + n, [](const KeyedNote& a, const KeyedNote& b) {
      return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    return;
  }
  scratch.resize(n);
  radix_sort(data, n, scratch.data());
}

// Runs the body over the whole range of lines at once, on the calling thread.
struct InOrder {
  template <class Body>
  void operator()(std::size_t count, Body&& body) const {
    if (count > 0) body(std::size_t{0}, count);
  }
};

}  // namespace detail

// Sets the multiple-hint flag of every note whose exact time (no tolerance) is also held by
// another note, of the same line or of another; fake notes take part. Flags are only ever
// set, never cleared, and nothing else changes.
//
// Sort-based, without comparing notes pairwise: each line's times are sorted once (a
// stable radix sort of their bit patterns); every line contributes each of its times once,
// and a second time when two of its notes share it, so in the sorted list of all
// contributions a time that appears twice is shared. A note whose time is NaN has no equal
// and is left alone; -0 and +0 are one time.
//
// The per-line steps go through `run`: run(count, body) must call body(begin, end) for
// ranges of line indices that cover [0, count) once each, and may call them at the same
// time on several threads; each call touches only its own lines.
template <std::ranges::random_access_range Lines, class Run = detail::InOrder>
  requires LineWithNotes<std::ranges::range_value_t<Lines>>
void mark_multiple_notes(Lines& lines, const Run& run = {}) {
  using detail::KeyedNote;
  const std::size_t count = std::ranges::size(lines);
  const auto line = [&](std::size_t k) -> auto& { return std::ranges::begin(lines)[k]; };
  // Each line's region in `sorted` and `contributions` holds as many entries as it has
  // notes, which is as many as either can take.
  std::vector<std::size_t> first(count + 1, 0);
  for (std::size_t k = 0; k < count; ++k) first[k + 1] = first[k] + line(k).notes.size();
  const auto sorted = std::make_unique_for_overwrite<KeyedNote[]>(first[count]);
  const auto contributions = std::make_unique_for_overwrite<std::uint64_t[]>(first[count]);
  std::vector<std::size_t> kept(count);         // entries in each line's region of `sorted`
  std::vector<std::size_t> contributed(count);  // and of `contributions`

  run(count, [&](std::size_t begin, std::size_t end) {
    std::vector<KeyedNote> scratch;
    for (std::size_t k = begin; k < end; ++k) {
      const auto& notes = line(k).notes;
      KeyedNote* const out = sorted.get() + first[k];
      std::size_t m = 0;
      for (std::size_t i = 0; i < notes.size(); ++i) {
        const double t = static_cast<double>(notes[i].time);
        if (!std::isnan(t)) out[m++] = {detail::time_key(t), static_cast<std::uint32_t>(i)};
      }
      detail::sort_keyed(out, m, scratch);
      std::uint64_t* const c = contributions.get() + first[k];
      std::size_t q = 0;
      for (std::size_t i = 0; i < m;) {
        std::size_t j = i + 1;
        while (j < m && out[j].key == out[i].key) ++j;
        c[q++] = out[i].key;
        if (j - i >= 2) c[q++] = out[i].key;
        i = j;
      }
      kept[k] = m;
      contributed[k] = q;
    }
  });

  // The whole list sorted at once: merging the lines' sorted runs pairwise took a pass
  // over every entry per doubling, each step a branch that cannot be predicted.
  std::vector<std::uint64_t> all;
  {
    std::size_t total = 0;
    for (std::size_t q : contributed) total += q;
    all.reserve(total);
    for (std::size_t k = 0; k < count; ++k) {
      all.insert(all.end(), contributions.get() + first[k], contributions.get() + first[k] + contributed[k]);
    }
    std::vector<std::uint64_t> buffer(all.size());
    detail::radix_sort(all.data(), all.size(), buffer.data());
  }

  std::vector<std::uint64_t> shared;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    const std::uint64_t t = all[i];
    if (t == all[i + 1] && (i == 0 || all[i - 1] != t)) shared.push_back(t);
  }
  if (shared.empty()) return;

  // Each line walks the shared times from the start. The cursor gallops (steps of 1, 2,
  // 4, ... then a binary search in the last step), so a line whose notes are sparse among
  // the chart's shared times does not step through each of them: charts with hundreds of
  // lines made this walk cost lines x shared times.
  run(count, [&](std::size_t begin, std::size_t end) {
    const auto first_shared = shared.cbegin();
    const auto last = shared.cend();
    for (std::size_t k = begin; k < end; ++k) {
      auto& notes = line(k).notes;
      auto cursor = first_shared;
      for (std::size_t e = first[k]; e < first[k] + kept[k]; ++e) {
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
        if (cursor != last && *cursor == key) notes[index].multiple_hint = true;
      }
    }
  });
}

}  // namespace chart::parse
