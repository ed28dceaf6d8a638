/*
 * Draws random numbers from one process-wide 64-bit state, which srand overwrites and which each
 * draw steps through a local Pcg32.
 */
#include "framework/rand.h"

#include <atomic>
#include <random>

namespace framework {

namespace {

std::uint64_t initial_seed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) | device();
}

// The state is advanced with compare-and-swap, so two threads never draw the same output.
std::atomic<std::uint64_t>& global_state() {
  // Seeded on first use, even when that use is srand.
  static std::atomic<std::uint64_t> state{initial_seed()};
  return state;
}

}  // namespace

void srand(std::uint64_t seed) { global_state().store(seed, std::memory_order_relaxed); }

std::uint32_t rand_u32() {
  auto& state = global_state();
  std::uint64_t old = state.load(std::memory_order_relaxed);
  for (;;) {
    Pcg32 pcg(old);
    const std::uint32_t out = pcg.next_u32();
    // A failed exchange reloads old, so the next pass recomputes from the newer state.
    if (state.compare_exchange_weak(old, pcg.state(), std::memory_order_relaxed)) return out;
  }
}

float gen_range(float low, float high) {
  // r stays below 1, but narrowing to float can still round up to high.
  const double r = static_cast<double>(rand_u32()) * (1.0 / 4294967296.0);
  const double lo = low;
  return static_cast<float>(lo + r * (static_cast<double>(high) - lo));
}

}  // namespace framework
