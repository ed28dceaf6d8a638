// The frame loop's own work per frame around a stack that does nothing: the event look,
// the fault guard, the bookkeeping and the clock (budget: 5 µs, no allocation).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "support/testing/allocation_count.h"
#include "app/app_main.h"
#include "support/channel.h"

namespace {
using support::testing::allocations_on_this_thread;
}  // namespace

namespace {

// Measures FrameLoop::frame around a stack whose methods return at once, which leaves the loop's
// own work as the cost. The environment's callbacks do nothing or return fixed values, and the
// clock reads a local number moved on by 1/60 s after each frame, so real time plays no part.
// Allocations on this thread are counted over the same frames.
class NoOpStack final : public tarvo::LoopStack {
 public:
  support::Result<void> update() override { return {}; }
  support::Result<void> render() override { return {}; }
  support::Result<void> pause() override { return {}; }
  support::Result<void> resume() override { return {}; }
  bool paused() const override { return false; }
  bool exit_requested() const override { return false; }
  void replace_all(std::unique_ptr<play::scene::Scene>) override {}
};

void BM_FrameLoopOwnWork(benchmark::State& state) {
  auto events = support::channel<bool>();
  int status = 0;
  double now = 0;
  tarvo::LoopEnv env;
  // The clock holds a reference to now, so now must be declared before the loop and outlive it.
  env.clock = engine::TimeManager::manual([&] { return now; });
  env.screen_dpi = [] { return 96.0f; };
  env.show_error = [](const support::Error&) {};
  env.crash_info = [] { return std::optional<tarvo_log::CrashInfo>(); };
  env.set_crash_info = [](tarvo_log::CrashInfo) {};
  env.release_textures = [] {};
  tarvo::FrameLoop loop(std::make_unique<NoOpStack>(), std::move(events.second), status, std::move(env));
  // Read after the loop is built, so the allocations of the setup are left out.
  const std::size_t before = allocations_on_this_thread();
  for (auto _ : state) {
    auto end = loop.frame();
    benchmark::DoNotOptimize(end);
    now += 1.0 / 60;
  }
  // Divided by hand into an average: 3 allocations in 600 frames show as 0.005.
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(allocations_on_this_thread() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameLoopOwnWork);

}  // namespace

BENCHMARK_MAIN();
