#include "support/parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "support/thread.h"

namespace support {

void parallel_for(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t begin, std::size_t end)>& chunk) {
  if (count == 0) return;
  const std::size_t n = std::clamp<std::size_t>(workers, 1, count);
  // Chunk sizes differ by at most one: the first `extra` chunks take one more index.
  const std::size_t base = count / n;
  const std::size_t extra = count % n;
  auto bounds = [&](std::size_t c) {
    const std::size_t begin = c * base + std::min(c, extra);
    return std::pair{begin, begin + base + (c < extra ? 1 : 0)};
  };

  std::vector<std::exception_ptr> errors(n);
  auto run = [&](std::size_t c) {
    try {
      const auto [begin, end] = bounds(c);
      chunk(begin, end);
    } catch (...) {
      errors[c] = std::current_exception();
    }
  };
  {
    // Reserved up front, so nothing below throws while threads are running (run() catches).
    std::vector<std::thread> threads;
    threads.reserve(n - 1);
    // A chunk whose thread the system refuses runs on the calling thread: slower, but
    // every result still lands in its slot.
    std::vector<std::size_t> here;
    here.reserve(n);
    here.push_back(0);
    for (std::size_t c = 1; c < n; ++c) {
      auto thread = spawn_thread([&run, c] { run(c); });
      if (thread) {
        threads.emplace_back(std::move(*thread));
      } else {
        here.push_back(c);
      }
    }
    for (std::size_t c : here) run(c);
    for (auto& t : threads) t.join();
  }
  for (auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

void parallel_for_weighted(std::span<const std::size_t> weights, std::size_t workers,
                           const std::function<void(std::size_t begin, std::size_t end)>& chunk) {
  const std::size_t count = weights.size();
  if (count == 0) return;
  std::size_t total = 0;
  for (std::size_t w : weights) total += w;
  const std::size_t n = std::clamp<std::size_t>(workers, 1, count);
  if (n == 1 || total == 0) {
    chunk(0, count);
    return;
  }
  // Range r ends at the first item whose preceding weight reaches r + 1 shares.
  std::vector<std::size_t> bounds{0};
  std::size_t before = 0;  // weight of the items before i
  for (std::size_t i = 0, r = 1; i < count && r < n; ++i) {
    before += weights[i];
    // Compared in 128 bits: before * n cannot overflow, total * r neither.
    if (static_cast<unsigned __int128>(before) * n >= static_cast<unsigned __int128>(total) * r) {
      if (i + 1 < count) bounds.push_back(i + 1);
      while (r < n && static_cast<unsigned __int128>(before) * n >= static_cast<unsigned __int128>(total) * r)
        ++r;
    }
  }
  bounds.push_back(count);
  const std::size_t ranges = bounds.size() - 1;
  parallel_for(ranges, ranges, [&](std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) chunk(bounds[r], bounds[r + 1]);
  });
}

}  // namespace support
