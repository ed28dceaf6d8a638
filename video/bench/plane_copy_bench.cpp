// The window thread's share of showing a chart video: copying the three planes of a newly
// published 1920x1080 picture into the reused upload buffers.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "video/frame.h"

namespace {

void BM_PlaneCopy1080p(benchmark::State& state) {
  auto frame = video::Frame::create();
  if (!frame) std::abort();
  (*frame)->width = 1920;
  (*frame)->height = 1080;
  (*frame)->format = AV_PIX_FMT_YUV420P;
  if (!frame->get_buffer()) std::abort();
  std::vector<std::uint8_t> planes[3];
  for (auto _ : state) {
    frame->copy_plane(0, planes[0]);
    frame->copy_half_plane(1, planes[1]);
    frame->copy_half_plane(2, planes[2]);
    benchmark::DoNotOptimize(planes[0].data());
    benchmark::DoNotOptimize(planes[2].data());
  }
}
BENCHMARK(BM_PlaneCopy1080p)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
