#pragma once
// The yardstick the JSON readers are measured against: simdjson's DOM parse of the same
// text, in the same run. A benchmark that includes this links simdjson.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <string>

inline void simdjson_dom_parse(benchmark::State& state, const std::string& text) {
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (auto e = parser.parse(text).get(doc)) {
      state.SkipWithError(simdjson::error_message(e));
      break;
    }
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
