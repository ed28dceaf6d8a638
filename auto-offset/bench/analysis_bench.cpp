// The offset analysis of a three-minute 44.1 kHz song with 1,500 notes, stage by stage:
//
//   superflux/<workers>:  the onset signal (spectra on 1 and on 4 workers)
//   note_signal:          weighted_gaussian of the notes
//   estimate:             estimate_offset (the note signal sampled on the 5 ms grid and
//                         the cross-correlation over ±0.3 s)
//   analysis/<workers>:   all three, as the offset overlay's worker runs them
//
// Target: the whole analysis within 1.5 s on 4 workers. Run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "auto-offset/estimate.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr double kSeconds = 180.0;

const std::vector<float>& song() {
  static const std::vector<float> x = [] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(kSeconds * kRate));
    for (auto& s : v) s = 0.05f * d(rng);
    // A click every 0.12 s, as loud as a drum over the noise.
    for (std::size_t at = kRate; at + 1000 < v.size(); at += kRate * 12 / 100)
      for (std::size_t i = 0; i < 1000; ++i) v[at + i] += 0.7f * d(rng) * (1.0f - i / 1000.0f);
    return v;
  }();
  return x;
}

std::vector<auto_offset::AnalysisNote> notes() {
  std::vector<auto_offset::AnalysisNote> n;
  for (int i = 0; i < 1500; ++i) {
    const auto kind = i % 4 == 3 ? auto_offset::NoteKind::Drag : auto_offset::NoteKind::Click;
    n.push_back({1.0 + 0.118 * i, kind});
  }
  return n;
}

void BM_Superflux(benchmark::State& state) {
  const auto& x = song();
  const auto workers = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(auto_offset::superflux(x, kRate, 2048, 1024, workers));
}

void BM_NoteSignal(benchmark::State& state) {
  const auto n = notes();
  for (auto _ : state) benchmark::DoNotOptimize(auto_offset::weighted_gaussian(n, 0.02));
}

void BM_Estimate(benchmark::State& state) {
  const auto onset = auto_offset::superflux(song(), kRate, 2048, 1024);
  const auto signal = auto_offset::weighted_gaussian(notes(), 0.02);
  for (auto _ : state)
    benchmark::DoNotOptimize(auto_offset::estimate_offset(onset, signal, kSeconds, {0.3, 0.005, 0.0}));
}

void BM_Analysis(benchmark::State& state) {
  const auto& x = song();
  const auto n = notes();
  const auto workers = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const auto onset = auto_offset::superflux(x, kRate, 2048, 1024, workers);
    const auto signal = auto_offset::weighted_gaussian(n, 0.02);
    benchmark::DoNotOptimize(auto_offset::estimate_offset(onset, signal, kSeconds, {0.3, 0.005, 0.0}));
  }
}

BENCHMARK(BM_Superflux)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoteSignal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Estimate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
