// A count is a claim of the peer: memory must follow the bytes that really arrive. This
// file replaces the global allocation functions of the test program to watch the largest
// single request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "mp-common/commands.h"
#include "wire_cases.h"

namespace {
std::atomic<std::size_t> largest{0};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = largest.load(std::memory_order_relaxed);
  while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mp = tarvo_mp_common;
using namespace wire_test;

template <class T>
void expect_eof_with_little_memory(const Bytes& wire) {
  largest = 0;
  auto got = mp::decode_packet<T>(wire);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "unexpected EOF");
  EXPECT_LT(largest.load(), 4096u) << "an allocation followed the declared count";
}

TEST(WireAllocation, HugeCountInShortPacketAllocatesLittle) {
  // A count of 0x0FFFFFFF and what is left of ten bytes.
  expect_eof_with_little_memory<std::vector<mp::UserInfo>>(
      bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}));
  expect_eof_with_little_memory<mp::ServerCommand>(
      bytes({0x03, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}));
}
