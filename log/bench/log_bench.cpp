// Cost of one log call that passes the filter: two lines formatted, the console write,
// the tail append and the channel send. Standard error goes to /dev/null so the terminal
// does not dominate.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "log/log.h"
#include "support/testing/temp_dir.h"

namespace {

void setup_once() {
  static bool done = [] {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    static const support::testing::TempDir scratch;
    const auto& dir = scratch.path();
    setenv("TARVO_LOG", "debug", 1);
    tarvo_log::init_logging(dir);
    return true;
  }();
  (void)done;
}

void BM_LogEvent(benchmark::State& state) {
  setup_once();
  int i = 0;
  for (auto _ : state) {
    QUIL_INFO("quil::bench", {tarvo_log::field("frame", i)}, "judged note {} at {:.3f}", i, 1.25);
    ++i;
  }
  if (state.thread_index() == 0) tarvo_log::global_log_writer()->flush();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEvent)->Threads(1)->Threads(4)->UseRealTime();

// A call whose level the filter drops: only the check.
void BM_LogFiltered(benchmark::State& state) {
  setup_once();
  for (auto _ : state) QUIL_TRACE("quil::bench", "never {}", 1);
}
BENCHMARK(BM_LogFiltered);

}  // namespace

BENCHMARK_MAIN();
