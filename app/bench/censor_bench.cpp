// Word filter costs: checking a 2 KiB text against 20,000 words, and loading that
// automaton from its cache file. Texts hold no banned word, so every check reads to the end.

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/censor.h"
#include "support/panic.h"
#include "support/utf8.h"
#include "support/testing/temp_dir.h"

namespace {

using namespace tarvo::censor;

// Times the word filter on one shared set of data. The first call of fixture() draws the words,
// builds the automaton from them, draws a text that passes check and saves the automaton to a
// scratch file; later calls return the same object. Both benchmarks fetch it before their timed
// loop, so building and saving stay out of the figures. One then checks the text over and over,
// the other loads the saved file. A fixed seed feeds a single generator through all the steps, so
// the order of the draws decides the data.
struct Fixture {
  Automaton automaton;
  std::string text;
  std::filesystem::path cache;
};

// 16,000 Latin words of 6 to 10 letters and 4,000 words of 2 to 4 Han characters.
std::vector<std::string> word_list(std::mt19937& rng) {
  std::vector<std::string> words;
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<char32_t> han(0x4E00, 0x4E00 + 2999);
  for (int i = 0; i < 16000; ++i) {
    // Only the length matters here: the loop below overwrites every 'a'.
    std::string w(std::uniform_int_distribution<int>(6, 10)(rng), 'a');
    for (auto& c : w) c = char(letter(rng));
    words.push_back(w);
  }
  for (int i = 0; i < 4000; ++i) {
    std::string w;
    // The length is drawn once, in the loop's initialiser. Nothing removes duplicates, so the list
    // has 20,000 entries but may hold fewer distinct words.
    for (int k = std::uniform_int_distribution<int>(2, 4)(rng); k > 0; --k) support::append_utf8(w, han(rng));
    words.push_back(w);
  }
  return words;
}

// About 2 KiB: Latin words in mixed case with spaces, with runs of Han characters.
std::string sample_text(std::mt19937& rng) {
  std::string text;
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<char32_t> han(0x4E00, 0x4E00 + 2999);
  // The size is tested before a piece is added, so the text can overshoot. A Han run adds at most
  // 6 × 3 bytes and a space, so a text of 2,047 bytes can grow to 2,066.
  while (text.size() < 2048) {
    // One piece in five is a Han run.
    if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) {
      for (int k = 0; k < 6; ++k) support::append_utf8(text, han(rng));
    } else {
      for (int k = std::uniform_int_distribution<int>(2, 9)(rng); k > 0; --k) {
        const char c = char(letter(rng));
        text += std::uniform_int_distribution<int>(0, 7)(rng) == 0 ? char(c - 'a' + 'A') : c;
      }
    }
    text += ' ';
  }
  return text;
}

const Fixture& fixture() {
  static const Fixture f = [] {
    std::mt19937 rng(2026);
    auto automaton = support::must(Automaton::build(word_list(rng), MatchKind::LeftmostLongest), "build");
    // A rejected text is drawn again from the same generator, which has moved on, so each try
    // differs.
    std::string text = sample_text(rng);
    while (!check(text, automaton)) text = sample_text(rng);
    // Static, because the returned path points into this directory and both benchmarks use it
    // after the lambda has ended.
    static const support::testing::TempDir scratch;
    const auto cache = scratch / "censor.bin";
    support::must(save_cache(cache, automaton), "save");
    return Fixture{std::move(automaton), std::move(text), cache};
  }();
  return f;
}

void BM_Check2KiBAgainst20000Words(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto result = check(f.text, f.automaton);
    benchmark::DoNotOptimize(result);
  }
  // Counts only the text's bytes, so the throughput is that of the input read, whatever the size
  // of the automaton.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
}
BENCHMARK(BM_Check2KiBAgainst20000Words)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_LoadCache20000Words(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto loaded = load_cache(f.cache);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["states"] = double(f.automaton.state_count());
  state.counters["file_bytes"] = double(std::filesystem::file_size(f.cache));
}
BENCHMARK(BM_LoadCache20000Words)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
