#pragma once
// A small data-parallel loop: splits an index range into contiguous chunks, one per
// worker, so a caller that writes result i into preallocated slot i gets its results in
// index order without any locking. Each chunk is one call, so per-worker state (scratch
// buffers, plans) is made once per chunk rather than once per index.

#include <cstddef>
#include <functional>
#include <span>

namespace support {

// Calls chunk(begin, end) for disjoint ranges that together cover [0, count), on at most
// `workers` threads (the calling thread runs the first chunk itself, each other chunk runs
// on a helper thread of its own, kept between calls and started only when none is free; a
// chunk whose thread the system refuses runs on the calling thread). Returns once every
// chunk has finished. An exception thrown by a chunk is rethrown here after all chunks
// have ended; when several throw, the one of the lowest chunk wins. A count of 0 calls
// nothing; a worker count of 0 is taken as 1.
void parallel_for(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t begin, std::size_t end)>& chunk);

// The same with items of unequal cost: [0, weights.size()) is cut into at most `workers`
// contiguous ranges of about equal total weight (an item heavier than a share takes a
// range of its own), each one call of `chunk`. With one worker, or a total weight of 0,
// the whole range is one call on the calling thread.
void parallel_for_weighted(std::span<const std::size_t> weights, std::size_t workers,
                           const std::function<void(std::size_t begin, std::size_t end)>& chunk);

}  // namespace support
