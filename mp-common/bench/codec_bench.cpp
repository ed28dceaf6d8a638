// The heaviest traffic of a room game: a relayed Touches command of 1,000 frames of ten
// points each (about 55 KB), decoded and encoded, and the binary16 conversion that builds
// every point.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "mp-common/commands.h"

namespace mp = tarvo_mp_common;

namespace {

// The seed is fixed, so repeated calls give the same values and runs of one build measure the same
// input.
std::vector<float> coordinates(std::size_t n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
  std::vector<float> out(n);
  for (auto& v : out) v = d(rng);
  return out;
}

mp::ServerCommand touches() {
  const auto xy = coordinates(20'000);
  std::vector<mp::TouchFrame> frames(1000);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    frames[f].time = static_cast<float>(f) / 60.0f;
    for (std::size_t p = 0; p < 10; ++p) {
      // Coordinates lie in x, y pairs, ten pairs per frame: frame 2, point 3 starts at (20 + 3) *
      // 2 = 46. The last point starts at 19,998, so the 20,000 values are used exactly.
      const std::size_t i = (f * 10 + p) * 2;
      frames[f].points.emplace_back(static_cast<std::int8_t>(p), mp::CompactPos(xy[i], xy[i + 1]));
    }
  }
  return mp::ServerCommand::Touches{3,
                                    std::make_shared<const std::vector<mp::TouchFrame>>(std::move(frames))};
}

void BM_DecodeTouches(benchmark::State& state) {
  mp::WireBuffer wire;
  // Encoded once before the loop, so building the command and writing it stay out of the timing.
  mp::encode(touches(), wire);
  for (auto _ : state) {
    auto got = mp::decode_packet<mp::ServerCommand>(wire);
    if (!got) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
  state.counters["packet_bytes"] = static_cast<double>(wire.size());
}
BENCHMARK(BM_DecodeTouches);

// The send task reuses one buffer for every frame.
void BM_EncodeTouches(benchmark::State& state) {
  const mp::ServerCommand command = touches();
  mp::WireBuffer wire;
  for (auto _ : state) {
    // Encoding appends, so without this the buffer would grow with each pass and its size below
    // would no longer be that of one packet.
    wire.clear();
    mp::encode(command, wire);
    // Together these two make the compiler treat the written bytes as read, so it can't drop the
    // encoding.
    benchmark::DoNotOptimize(wire.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_EncodeTouches);

void BM_CompactPosNew(benchmark::State& state) {
  const auto xy = coordinates(20'000);
  std::vector<mp::CompactPos> points(10'000);
  for (auto _ : state) {
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = mp::CompactPos(xy[2 * i], xy[2 * i + 1]);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  // Time per item is the time per point.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
  // An inverted rate is elapsed time divided by the count, in seconds: 100,000 points in 1 ms give
  // 1e-8, or 10 ns.
  state.counters["ns_per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations() * points.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompactPosNew);

}  // namespace

BENCHMARK_MAIN();
