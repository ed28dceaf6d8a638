#include "support/parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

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
    std::vector<std::jthread> threads;
    threads.reserve(n - 1);
    for (std::size_t c = 1; c < n; ++c) threads.emplace_back(run, c);
    run(0);
  }  // the jthreads join here
  for (auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace support
