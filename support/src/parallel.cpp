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

}  // namespace support
