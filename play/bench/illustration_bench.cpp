// The illustration's dominant colour and blur for the loading screen, on a 1024 × 1024
// picture: the work the blocking pool does once per loading screen, at most 60 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "play/scene/loading.h"

namespace {

constexpr std::size_t kSide = 1024;

std::vector<std::uint8_t> picture() {
  std::vector<std::uint8_t> rgb(kSide * kSide * 3);
  for (std::size_t y = 0; y < kSide; ++y)
    for (std::size_t x = 0; x < kSide; ++x) {
      std::uint8_t* p = &rgb[(y * kSide + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 255 / kSide);
      p[1] = static_cast<std::uint8_t>(y * 255 / kSide);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
    }
  return rgb;
}

void BM_PaletteAndBlur(benchmark::State& state) {
  const auto source = picture();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::uint8_t> rgb = source;
    state.ResumeTiming();
    auto palette = play::scene::median_cut_palette(rgb, 2, 10);
    play::scene::blur_rgb(rgb, kSide, kSide, 50);
    benchmark::DoNotOptimize(palette);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_PaletteAndBlur)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
