// The log export: seven day files of 10 MiB of log lines each, the tail and a crash text,
// written as one archive, without and with two 40-byte texts to redact (the session's
// tokens, which the logs do not hold: the usual case, where every byte is searched).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/log_export.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/testing/temp_dir.h"

namespace {

using namespace std::chrono;

constexpr std::size_t kDayFileBytes = 10u << 20;

// A log folder of seven full days up to today, and the writer over it.
struct Logs {
  support::testing::TempDir dir;
  std::shared_ptr<tarvo_log::LogWriter> writer;

  Logs() {
    writer = support::must(tarvo_log::LogWriter::open(dir.path()), "log writer");
    std::mt19937 rng(7);
    const auto today = sys_days(tarvo_log::local_today());
    for (int d = 0; d < 7; ++d) {
      std::string day;
      while (day.size() < kDayFileBytes)
        day += fmt::format(
            "2026-12-15T11:{:02}:{:02}.{:06}+01:00 DEBUG tarvo::scene::song: fetched chart {} in {} ms\n",
            rng() % 60, rng() % 60, rng() % 1000000, rng() % 100000, rng() % 900);
      std::ofstream(dir.path() / tarvo_log::day_file_name(year_month_day(today - days(d))), std::ios::binary)
          << day;
    }
  }
};

Logs& logs() {
  static Logs l;
  return l;
}

void run_export(benchmark::State& state, const std::vector<std::string>& redact) {
  Logs& l = logs();
  for (auto _ : state) {
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    auto done = engine::export_logs(*l.writer, fd, "crash text", tarvo_log::local_today(), redact);
    if (!done) state.SkipWithError(done.error().one_line().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 7 * kDayFileBytes));
}

void BM_ExportLogs(benchmark::State& state) { run_export(state, {}); }

void BM_ExportLogsRedacted(benchmark::State& state) {
  // Both begin with a letter the lines are full of, so the search stops often.
  run_export(state, {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4"});
}

BENCHMARK(BM_ExportLogs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportLogsRedacted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
