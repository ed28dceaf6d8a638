// Cost of one lookup through a thread's localiser: a cache hit (plain and formatted
// messages) and a miss (the order lock, the bundle search and a cache insertion).

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "l10n/local.h"

namespace {

using namespace l10n;

struct Setup {
  std::string en;
  std::string fr;
  Catalog catalog{"bench", {}};
  std::vector<std::string> keys;

  Setup() {
    // Two hundred messages, the French catalog lacking every other one, so a miss on the
    // order [fr-FR, en-US] searches one or two bundles.
    for (int i = 0; i < 200; ++i) {
      keys.push_back(fmt::format("bench-message-number-{}", i));
      en += fmt::format("{} = English text of message {}\n", keys.back(), i);
      if (i % 2 == 0) fr += fmt::format("{} = Texte français du message {}\n", keys.back(), i);
    }
    en += "welcome = Welcome, { $user }! You have { $count } new charts.\n";
    catalog.texts[1] = en;
    catalog.texts[2] = fr;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

L10nGlobal& bench_global() {
  static L10nGlobal g([] { return std::optional<std::string>("fr-FR"); });
  return g;
}

const L10nBundles& bundles() {
  static L10nBundles b(setup().catalog);
  return b;
}

void BM_LookupHitPlain(benchmark::State& state) {
  L10nLocal local(bundles(), bench_global());
  const std::string& key = setup().keys[1];
  local.format(key);
  for (auto _ : state) {
    L10nText t = local.format(key);
    benchmark::DoNotOptimize(t.view().data());
  }
}
BENCHMARK(BM_LookupHitPlain);

void BM_LookupHitFormatted(benchmark::State& state) {
  L10nLocal local(bundles(), bench_global());
  L10nArgs args;
  args.set("user", "Ann").set("count", 3);
  local.format("welcome", args);
  for (auto _ : state) {
    L10nText t = local.format("welcome", args);
    benchmark::DoNotOptimize(t.view().data());
  }
}
BENCHMARK(BM_LookupHitFormatted);

// Cycles through 32 keys, so each lookup finds its key dropped from the 16-entry cache.
void BM_LookupMiss(benchmark::State& state) {
  L10nLocal local(bundles(), bench_global());
  const auto& keys = setup().keys;
  std::size_t i = 0;
  for (auto _ : state) {
    L10nText t = local.format(keys[i]);
    benchmark::DoNotOptimize(t.view().data());
    i = (i + 1) % 32;
  }
}
BENCHMARK(BM_LookupMiss);

}  // namespace

BENCHMARK_MAIN();
