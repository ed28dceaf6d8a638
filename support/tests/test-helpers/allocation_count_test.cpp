// The allocation counter: every form of new counts on the thread that calls it, and only
// there.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "support/testing/allocation_count.h"

namespace {

using support::testing::allocations_on_this_thread;

// Where each allocation goes, so that the compiler cannot drop a new and its delete.
void* volatile sink = nullptr;
template <class T>
T* kept(T* p) {
  sink = p;
  return p;
}

struct alignas(64) Wide {
  char bytes[64];
};

TEST(AllocationCount, EveryFormOfNewCountsOnce) {
  struct Case {
    const char* form;
    std::function<void()> allocate_and_free;
  };
  const std::vector<Case> cases = {
      {"plain", [] { delete kept(new int(1)); }},
      {"array", [] { delete[] kept(new int[3]); }},
      {"nothrow", [] { delete kept(new (std::nothrow) int(1)); }},
      {"nothrow array", [] { delete[] kept(new (std::nothrow) int[3]); }},
      {"aligned", [] { delete kept(new Wide); }},
      {"aligned array", [] { delete[] kept(new Wide[3]); }},
      {"aligned nothrow", [] { delete kept(new (std::nothrow) Wide); }},
      {"aligned nothrow array", [] { delete[] kept(new (std::nothrow) Wide[3]); }},
      {"explicit nothrow call",
       [] {
         sink = ::operator new(16, std::nothrow);
         ::operator delete(sink, std::nothrow);
       }},
      {"explicit aligned call",
       [] {
         sink = ::operator new(100, std::align_val_t{256});
         EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sink) % 256, 0u);
         ::operator delete(sink, 100, std::align_val_t{256});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const std::size_t before = allocations_on_this_thread();
    c.allocate_and_free();
    EXPECT_EQ(allocations_on_this_thread() - before, 1u);
  }
}

// The library's temporary buffer takes the nothrow form and gives it back through the plain
// delete: both must be the counter's, or the pair mismatches under a sanitizer's allocator.
TEST(AllocationCount, AStableSortsBufferIsCountedAndFreedAsAPair) {
  std::vector<int> values(1000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>((i * 7919) % 1000);
  const std::size_t before = allocations_on_this_thread();
  std::stable_sort(values.begin(), values.end());
  EXPECT_GE(allocations_on_this_thread() - before, 1u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(AllocationCount, AnotherThreadsAllocationsAreNotCounted) {
  std::atomic<int> step{0};
  std::thread other([&] {
    while (step.load() != 1) std::this_thread::yield();
    const std::size_t own_before = allocations_on_this_thread();
    for (int i = 0; i < 100; ++i) delete kept(new int(i));
    EXPECT_EQ(allocations_on_this_thread() - own_before, 100u) << "the thread's own count";
    step.store(2);
  });
  const std::size_t before = allocations_on_this_thread();
  step.store(1);
  while (step.load() != 2) std::this_thread::yield();
  EXPECT_EQ(allocations_on_this_thread() - before, 0u);
  other.join();
}

}  // namespace
