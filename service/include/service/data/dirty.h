#pragma once
// What the owner of the data record announces to the screens that show it: one generation
// counter per kind of change. Any thread may announce; each reader keeps the generation it
// last saw, so no reader takes a change from another.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvo::data {

enum class Change : std::uint8_t {
  LocalCharts,  // a local chart was added, changed or removed
  Collections,  // a favourites collection was created, changed or removed
  MusicVolume,  // the background-music volume setting may differ from what the music plays at
};
inline constexpr std::size_t kChangeKinds = 3;

// The counters. Announcing bumps one (release); readers load it (acquire), so what was
// written to the record before the announcement is visible to a reader that sees it.
class ChangeSignal {
 public:
  void announce(Change kind) {
    generations_[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_release);
  }
  std::uint64_t generation(Change kind) const {
    return generations_[static_cast<std::size_t>(kind)].load(std::memory_order_acquire);
  }

 private:
  std::array<std::atomic<std::uint64_t>, kChangeKinds> generations_{};
};

// One reader's view of one kind of change. It starts at the current generation, so a reader
// made after a change never sees it; a reader that starts behind sees one change at its
// first look whatever happened before (for a screen that builds its view there).
class ChangeReader {
 public:
  enum class Start : std::uint8_t { Current, Behind };

  ChangeReader(const ChangeSignal& signal, Change kind, Start start = Start::Current)
      : signal_(&signal), kind_(kind), seen_(signal.generation(kind)), behind_(start == Start::Behind) {}

  // Whether a change came since the last take, without taking it.
  bool pending() const { return behind_ || signal_->generation(kind_) != seen_; }
  // True once per change (or run of changes between two looks).
  bool take() {
    const std::uint64_t now = signal_->generation(kind_);
    const bool changed = behind_ || now != seen_;
    seen_ = now;
    behind_ = false;
    return changed;
  }

 private:
  const ChangeSignal* signal_;
  Change kind_;
  std::uint64_t seen_;
  bool behind_;
};

}  // namespace tarvo::data
