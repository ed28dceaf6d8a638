#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "support/parallel.h"

namespace {

struct Split {
  std::size_t count;
  std::size_t workers;
  std::size_t threads;  // distinct threads expected to run chunks
};

TEST(ParallelFor, CoversEveryIndexOnceInContiguousChunks) {
  const Split splits[] = {{0, 4, 0}, {1, 4, 1}, {3, 4, 3}, {10, 4, 4}, {10, 1, 1}, {10, 0, 1}, {1001, 7, 7}};
  for (const auto& s : splits) {
    SCOPED_TRACE(testing::Message() << "count " << s.count << " workers " << s.workers);
    std::vector<int> hits(s.count, 0);
    std::mutex m;
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    std::set<std::thread::id> ids;
    support::parallel_for(s.count, s.workers, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) ++hits[i];  // disjoint slots, no lock needed
      std::lock_guard lock(m);
      chunks.emplace_back(begin, end);
      ids.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(hits, std::vector<int>(s.count, 1));
    EXPECT_EQ(ids.size(), s.threads);
    for (const auto& [begin, end] : chunks) {
      EXPECT_LT(begin, end);
      // Balanced: no chunk is more than one index longer than an even share.
      EXPECT_LE(end - begin, s.count / s.threads + 1);
    }
  }
}

TEST(ParallelFor, RethrowsAfterEveryChunkEnded) {
  std::atomic<int> finished = 0;
  auto body = [&](std::size_t begin, std::size_t) {
    if (begin == 0) throw std::runtime_error("first chunk failed");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++finished;
  };
  try {
    support::parallel_for(8, 4, body);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first chunk failed");
  }
  EXPECT_EQ(finished.load(), 3);
}

TEST(ParallelFor, KeepsItsHelperThreadsBetweenCalls) {
  // Kernel thread ids are handed out in sequence, so a thread started per chunk would show
  // as a new id in every call: 20 calls of four chunks would see 61 of them.
  std::mutex m;
  std::set<pid_t> tids;
  for (int call = 0; call < 20; ++call) {
    support::parallel_for(4, 4, [&](std::size_t, std::size_t) {
      std::lock_guard lock(m);
      tids.insert(::gettid());
    });
  }
  // The caller and the helpers this process has started, which earlier calls may have
  // grown past three.
  EXPECT_LE(tids.size(), 8u);
}

TEST(ParallelFor, RunsNestedCallsWithoutWaitingOnTheirCallers) {
  // Every chunk of the outer call blocks on an inner call: each needs helpers of its own.
  std::atomic<int> inner = 0;
  support::parallel_for(6, 6, [&](std::size_t, std::size_t) {
    support::parallel_for(6, 6, [&](std::size_t, std::size_t) { ++inner; });
  });
  EXPECT_EQ(inner.load(), 36);
}

TEST(ParallelForWeighted, CutsContiguousRangesOfAboutEqualWeight) {
  using Ranges = std::set<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::vector<std::size_t> weights;
    std::size_t workers;
    Ranges ranges;
  };
  const Case cases[] = {
      {{}, 4, {}},
      {{3, 3}, 1, {{0, 2}}},
      {{1, 1, 1, 1}, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {{1, 1, 1, 1}, 9, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {{100, 1, 1, 1}, 2, {{0, 1}, {1, 4}}},  // the heavy item alone
      {{100, 1, 1, 1}, 4, {{0, 1}, {1, 4}}},  // it covers three shares
      {{0, 0, 5}, 2, {{0, 3}}},               // nothing to cut before the weight
      {{0, 0, 0}, 3, {{0, 3}}},               // no weight: one range
      {{1, 2, 3, 4, 5, 6, 7, 8}, 3, {{0, 5}, {5, 7}, {7, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weights.size() << " items, " << c.workers << " workers");
    std::mutex m;
    Ranges ranges;
    std::size_t calls = 0;
    support::parallel_for_weighted(c.weights, c.workers, [&](std::size_t begin, std::size_t end) {
      std::lock_guard lock(m);
      ranges.emplace(begin, end);
      ++calls;
    });
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_EQ(calls, c.ranges.size());
  }
}

TEST(ParallelForWeighted, RethrowsTheFirstRangesException) {
  const std::vector<std::size_t> weights(6, 1);
  try {
    support::parallel_for_weighted(weights, 3, [](std::size_t begin, std::size_t) {
      if (begin >= 2) throw std::runtime_error(begin == 2 ? "second" : "third");
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "second");
  }
}

}  // namespace
