#include "chart/core/bpm.h"

#include <cmath>

#include "support/panic.h"

namespace chart::core {

BpmList::BpmList(std::vector<std::pair<double, double>> changes) {
  entries_.reserve(changes.size());
  for (const auto& [beat, bpm] : changes) {
    if (entries_.empty()) {
      entries_.push_back({beat, 0.0, bpm});
    } else {
      const BpmEntry& prev = entries_.back();
      entries_.push_back({beat, prev.time + 60.0 / prev.bpm * (beat - prev.beat), bpm});
    }
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const bool first = i == 0;
    if (!(first || entries_[i - 1].beat <= entries_[i].beat) || std::isnan(entries_[i].beat))
      beats_rise_ = false;
    if (!(first || entries_[i - 1].time <= entries_[i].time) || std::isnan(entries_[i].time))
      times_rise_ = false;
  }
}

namespace {

// Moves cursor to the last entry whose key is at most v (or the first entry when v lies
// before them all). NaN compares false everywhere, so it leaves the cursor in place. Over
// keys that fall somewhere the walk starts at the first entry, so the cursor left by an
// earlier conversion cannot change the answer.
template <double BpmEntry::* Key>
void seek(const std::vector<BpmEntry>& entries, std::size_t& cursor, double v, bool keys_rise) {
  support::check(!entries.empty(), "conversion on an empty tempo list");
  const std::size_t n = entries.size();
  if (!keys_rise) cursor = 0;
  while (cursor + 1 < n && entries[cursor + 1].*Key <= v) ++cursor;
  while (cursor > 0 && entries[cursor].*Key > v) --cursor;
}

}  // namespace

double BpmList::time_of_beat(double beat) {
  seek<&BpmEntry::beat>(entries_, cursor_, beat, beats_rise_);
  const BpmEntry& e = entries_[cursor_];
  return 60.0 / e.bpm * (beat - e.beat) + e.time;
}

double BpmList::beat_at(double time) {
  seek<&BpmEntry::time>(entries_, cursor_, time, times_rise_);
  const BpmEntry& e = entries_[cursor_];
  return (time - e.time) / (60.0 / e.bpm) + e.beat;
}

}  // namespace chart::core
