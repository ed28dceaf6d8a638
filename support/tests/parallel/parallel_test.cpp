#include <gtest/gtest.h>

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

}  // namespace
