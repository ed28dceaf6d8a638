#pragma once
// The process-wide random generator of drawing code (hit-effect particles and the like):
// PCG-XSH-RR with 64 bits of state. Seedable, so tests see fixed sequences.

#include <cstdint>

namespace framework {

// One PCG-XSH-RR stream: 64-bit state, 32-bit outputs.
class Pcg32 {
 public:
  static constexpr std::uint64_t MULTIPLIER = 6364136223846793005ull;
  static constexpr std::uint64_t INCREMENT = 1442695040888963407ull;

  explicit constexpr Pcg32(std::uint64_t state) : state_(state) {}

  constexpr std::uint32_t next_u32() {
    const std::uint64_t old = state_;
    state_ = old * MULTIPLIER + INCREMENT;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  constexpr std::uint64_t state() const { return state_; }

 private:
  std::uint64_t state_;
};

// Sets the state of the process-wide generator. It starts from std::random_device.
void srand(std::uint64_t seed);
// A 32-bit output of the process-wide generator.
std::uint32_t rand_u32();
// A uniform float in [low, high): low + r × (high − low) in double precision, with r one
// output of the process-wide generator times 2^-32.
float gen_range(float low, float high);

}  // namespace framework
