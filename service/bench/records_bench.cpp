// Reading a large answer: a collection of 2,000 whole charts, about 1.5 MB of JSON.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "service/client/model/collection.h"
#include "service/client/model/read.h"

namespace {

// Makes the same text on every call. The fields vary with the index, so the reader meets empty and
// long strings, escapes, both boolean values and three date forms.
std::string collection_json() {
  std::string charts;
  for (int i = 0; i < 2000; ++i) {
    if (i) charts += ',';
    // For i = 37, {1} is 5 and {2} is 7: level "IN Lv.5", difficulty 5.7, rating 0.75, uploader
    // 100037, created at 12:37, and file names with 00000025, the index in hex. Every third chart,
    // from 0 on, has an empty description. Doubled braces come out as single ones.
    charts += fmt::format(
        R"({{"id":{0},"name":"Chart number {0}","level":"IN Lv.{1}","difficulty":{1}.{2},)"
        R"("charter":"Charter \"{2}\"","composer":"Composer of song {0}","illustrator":"Illustrator {1}",)"
        R"("description":"{3}","ranked":{4},"reviewed":true,"stable":{4},"stableRequest":false,)"
        R"("illustration":"https://files.example.test/illustration/{0:08x}.png",)"
        R"("preview":"https://files.example.test/preview/{0:08x}.ogg",)"
        R"("file":"https://files.example.test/chart/{0:08x}.zip","uploader":{5},)"
        R"("created":"2024-03-01T12:{6:02}:00Z","updated":"2024-03-02T12:00:00.250+08:00",)"
        R"("chartUpdated":"2024-03-02 10:00:00 UTC","tags":["tag{1}","tag{2}","long tag {6}"],"rating":0.{2}{1}}})",
        i, i % 16, i % 10,
        i % 3 ? "A description with a few words in it and \\u00e9 one escape, then a second sentence that "
                "runs on to give the text a more usual length."
              : "",
        i % 2 ? "true" : "false", 100000 + i, i % 60);
  }
  return R"({"id":4,"cover":"https://files.example.test/cover.png","owner":9,"name":"Everything",)"
         R"("description":"A large collection","created":"2024-01-01T00:00:00Z",)"
         R"("updated":"2024-01-02T00:00:00Z","charts":[)" +
         charts + R"(],"public":true})";
}

void BM_ReadCollection(benchmark::State& state) {
  // Built before the loop, so formatting the text is not timed.
  const std::string body = collection_json();
  for (auto _ : state) {
    auto c = tarvo::client::read<tarvo::client::Collection>(body);
    // The count is checked too, since a read that succeeds but drops charts would look faster than
    // it is.
    if (!c || c->charts.size() != 2000) {
      state.SkipWithError("the collection did not read");
      break;
    }
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
  // A plain counter, shown as the size of one body, next to the throughput set above.
  state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ReadCollection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
