// Beat timing: the tempo map that converts beats to seconds and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace chart::core {

// A beat position written as [bar, numerator, denominator].
struct Triple {
  std::int32_t bar = 0;
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 1;

  // bar + numerator / denominator in 64-bit floats (a zero denominator gives an
  // infinite or NaN beat; readers reject those).
  double beats() const {
    return static_cast<double>(bar) + static_cast<double>(numerator) / static_cast<double>(denominator);
  }

  friend bool operator==(const Triple&, const Triple&) = default;
};

struct BpmEntry {
  double beat;
  double time;  // seconds at which beat falls
  double bpm;
  friend bool operator==(const BpmEntry&, const BpmEntry&) = default;
};

// Tempo changes in the order given. Conversions move a cursor that remembers the entry
// used last, so runs of conversions in one direction cost a step or two each; results do
// not depend on where the cursor started. The entry used for a value is the one a walk
// from the first entry reaches; the cursor only shortens that walk, which it can where
// the keys (beats, or times) never fall. Where they do fall (a builder that keeps beats
// out of order, a negative tempo) every conversion walks from the first entry.
//
// Converting on an empty list is a programming error and panics: readers check empty()
// and reject such charts before they convert.
class BpmList {
 public:
  BpmList() = default;

  // (beat, bpm) pairs in order: the first starts at 0 s, each later one at the previous
  // time + 60 / previous bpm * beat difference. Nothing is sorted or checked.
  explicit BpmList(std::vector<std::pair<double, double>> changes);

  double time_at(const Triple& beat) { return time_of_beat(beat.beats()); }
  double time_of_beat(double beat);
  double beat_at(double time);

  bool empty() const { return entries_.empty(); }
  const std::vector<BpmEntry>& entries() const { return entries_; }
  std::size_t cursor() const { return cursor_; }

 private:
  std::vector<BpmEntry> entries_;
  std::size_t cursor_ = 0;
  bool beats_rise_ = true;  // no beat below the one before it, and none NaN
  bool times_rise_ = true;
};

}  // namespace chart::core
