#pragma once
// Process-wide signals that the local library changed on disk, for the screens that show
// it. Any thread may raise them.

#include <atomic>
#include <cstdint>

namespace tarvo::data {

// A local chart was added, changed or removed. Raised with a release store; its one
// reader, the library page's update, takes it with exchange(false, acquire).
inline std::atomic<bool> LOCAL_CHARTS_DIRTY{false};

// The favourites collections changed: a generation counter, bumped by every change
// (fetch_add, release). Each reader keeps the last value it saw and reloads when the
// counter differs, so no reader takes the signal from another.
inline std::atomic<std::uint64_t> COLLECTIONS_DIRTY{0};

inline void mark_collections_dirty() { COLLECTIONS_DIRTY.fetch_add(1, std::memory_order_release); }

// One reader's view of COLLECTIONS_DIRTY: it starts at the current generation, so it
// reports only later changes.
class CollectionsSeen {
 public:
  CollectionsSeen() : seen_(COLLECTIONS_DIRTY.load(std::memory_order_acquire)) {}
  // True once per change (or run of changes) since the last call.
  bool changed() {
    const std::uint64_t now = COLLECTIONS_DIRTY.load(std::memory_order_acquire);
    if (now == seen_) return false;
    seen_ = now;
    return true;
  }

 private:
  std::uint64_t seen_;
};

}  // namespace tarvo::data
