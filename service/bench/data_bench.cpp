// Costs of the data record: a library of 5,000 charts written and read, and one whole
// save with its fsyncs (bound by the disk; reported, not held to a target).

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "service/data/data.h"
#include "support/testing/temp_dir.h"

namespace {

using tarvo::data::Data;

// Builds the record that the three benchmarks share. Every chart adds one entry to charts and one
// key with an empty value to local_records, so both containers grow with the count. Nothing is
// random or read from the clock, so the same count gives equal content on each run.
Data library(int charts) {
  Data d;
  d.language = "en-US";
  d.tokens = tarvo::client::TokenPair{std::string(40, 'a'), std::string(40, 'r')};
  for (int i = 0; i < charts; ++i) {
    tarvo::data::LocalChart c;
    c.info.id = i;
    c.info.name = fmt::format("Chart number {}", i);
    c.info.level = "IN 14";
    c.info.difficulty = tarvo::F32(14.5f);
    c.info.intro = "An introduction of a sentence or two, as most charts carry.";
    c.info.charter = "charter";
    c.info.composer = "composer";
    c.info.illustrator = "illustrator";
    c.info.updated = support::UtcTime::from_civil(2024, 8, 5, 17, 32, 41);
    c.local_path = fmt::format("download/{}", i);
    c.record = tarvo::data::SimpleRecord{987654, tarvo::F32(0.9876f), false};
    d.charts.push_back(std::move(c));
    d.local_records.emplace(fmt::format("custom/{}", i), std::nullopt);
  }
  return d;
}

void BM_Serialize5000(benchmark::State& state) {
  const Data d = library(5000);
  std::string out;
  for (auto _ : state) {
    // Emptied each pass so that out ends up holding the text of one record only; the size taken
    // after the loop relies on that.
    out.clear();
    if (!Data::serialize(d, out)) state.SkipWithError("serialize failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Every pass writes the same d, so the last text's size times the passes is the total.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}
BENCHMARK(BM_Serialize5000)->Unit(benchmark::kMillisecond);

void BM_Deserialize5000(benchmark::State& state) {
  std::string text;
  (void)Data::serialize(library(5000), text);
  for (auto _ : state) {
    // The parsed record is destroyed at the end of each pass, so freeing its 5,000 charts is part
    // of the measured time.
    auto d = Data::deserialize(text);
    if (!d) state.SkipWithError("deserialize failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_Deserialize5000)->Unit(benchmark::kMillisecond);

void BM_SaveData5000(benchmark::State& state) {
  // One folder serves all passes, so passes after the first save where an earlier save already put
  // its data.
  const support::testing::TempDir dir;
  const Data d = library(5000);
  for (auto _ : state) {
    if (!tarvo::data::write_data_file(dir.path(), d)) state.SkipWithError("save failed");
  }
}
// Waiting for the disk uses little CPU time, so wall time is what counts here.
BENCHMARK(BM_SaveData5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
