#pragma once
// Counts heap allocations per thread, for the tests and benchmarks that check a path
// allocates nothing. Including this header replaces the program's global operator new and
// delete, so exactly one source file of a program includes it.
//
// Each thread counts its own: the log writer, the runtime's workers and the sanitizers'
// threads allocate whenever they like, and none of that is the path under test.
//
// Every form of new and delete is replaced as one set (plain, sized, nothrow, aligned, array):
// a form left out would come from the runtime's or a sanitizer's own allocator and reach a
// replaced delete, which frees it with the wrong call.
//
// g++ takes the replaced pair for a mismatch; a program that includes this header is named
// in tarvo_quiet_mismatched_new_delete (cmake/Tarvo.cmake).

#include <cstddef>
#include <cstdlib>
#include <new>

namespace support::testing {

namespace detail {
// Constant-initialised, so reading it from operator new needs no thread-local set-up.
inline thread_local std::size_t thread_allocations = 0;

inline void* counted_alloc(std::size_t n) noexcept {
  ++thread_allocations;
  return std::malloc(n ? n : 1);
}
inline void* counted_alloc(std::size_t n, std::align_val_t align) noexcept {
  ++thread_allocations;
  const auto a = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a whole number of alignments.
  const std::size_t size = n == 0 ? a : (n + a - 1) / a * a;
  return std::aligned_alloc(a, size);
}
}  // namespace detail

// Allocations the calling thread has made since it started.
inline std::size_t allocations_on_this_thread() { return detail::thread_allocations; }

}  // namespace support::testing

void* operator new(std::size_t n) {
  if (void* p = support::testing::detail::counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = support::testing::detail::counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return support::testing::detail::counted_alloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return support::testing::detail::counted_alloc(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = support::testing::detail::counted_alloc(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = support::testing::detail::counted_alloc(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return support::testing::detail::counted_alloc(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return support::testing::detail::counted_alloc(n, a);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
