#pragma once
// Counts the program's heap allocations, for the tests and benchmarks that check a path
// allocates nothing. Including this header replaces the program's global operator new and
// delete, so exactly one source file of a program includes it.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Counting replaces the global operator new, which g++ then sees freed by the free() of the
// matching delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace support::testing {
// Allocations since the program started.
inline std::atomic<std::size_t> allocation_count{0};
}  // namespace support::testing

void* operator new(std::size_t n) {
  support::testing::allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
