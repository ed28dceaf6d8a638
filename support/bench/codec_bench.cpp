// Reading a generated chart-shaped JSON of about 20 MB straight into records, next to
// simdjson's own DOM parse of the same bytes (which builds no records at all); and a
// service answer of about 20 MB (a page of chart records) read as a generic value.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "support/json/read.h"
#include "support/testing/chart_records.h"
#include "support/testing/simdjson_dom.h"

namespace {

// A xorshift generator with a fixed seed. Each text builder starts a new one, so repeated runs of
// one build measure the same bytes. The state must not become zero, because shifts and xors of
// zero give zero for ever.
struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    // Drops the low 11 bits and keeps the 32 above them.
    return std::uint32_t(s >> 11);
  }
  // Both ends are included: range(0, 7) takes the remainder by 8 and gives 0 to 7. hi must not be
  // below lo.
  int range(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); }
  // lo can come out, hi cannot. A remainder of 500000 in real(0.5, 2) gives 0.5 + 1.5 * 0.5 =
  // 1.25.
  double real(double lo, double hi) { return lo + (hi - lo) * (next() % 1000000) / 1e6; }
};

void triple(std::string& out, Rng& r) {
  out += fmt::format("[{},{},{}]", r.range(0, 400), r.range(0, 7), r.range(1, 8));
}

void event(std::string& out, Rng& r) {
  out += fmt::format(
      "{{\"bezier\":0,\"bezierPoints\":[0.0,0.0,0.0,0.0],\"easingLeft\":0.0,\"easingRight\":1.0,"
      "\"easingType\":{},\"end\":{:.3f},\"linkgroup\":0,\"start\":{:.3f},\"endTime\":",
      r.range(1, 28), r.real(-900, 900), r.real(-900, 900));
  triple(out, r);
  out += ",\"startTime\":";
  triple(out, r);
  out += '}';
}

void note(std::string& out, Rng& r) {
  out += fmt::format("{{\"above\":1,\"alpha\":255,\"endTime\":");
  triple(out, r);
  out += fmt::format(",\"isFake\":0,\"positionX\":{:.4f},\"size\":1.0,\"speed\":{:.2f},\"startTime\":",
                     r.real(-675, 675), r.real(0.5, 2));
  triple(out, r);
  out += fmt::format(",\"type\":{},\"visibleTime\":999999.0,\"yOffset\":0.0}}", r.range(1, 4));
}

// Adds whole judge lines until the text has reached the target, then closes the brackets. The text
// therefore ends somewhat past the target, but it is complete JSON.
std::string make_chart(std::size_t target) {
  Rng r;
  std::string out = R"({"BPMList":[{"bpm":180.0,"startTime":[0,0,1]},{"bpm":90.5,"startTime":[64,0,1]}],)"
                    R"("META":{"RPEVersion":150,"background":"bg.png","charter":"c","composer":"m","id":"1",)"
                    R"("level":"IN Lv.15","name":"bench","offset":-40,"song":"song.ogg"},"judgeLineList":[)";
  for (int line = 0; out.size() < target; ++line) {
    if (line) out += ',';
    out += fmt::format(
        R"({{"Group":0,"Name":"line {}","Texture":"line.png","alphaControl":[{{"alpha":1.0,"easing":1,"x":0.0}}],)"
        R"("bpmfactor":1.0,"eventLayers":[{{)",
        line);
    const char* lists[] = {"alphaEvents", "moveXEvents", "moveYEvents", "rotateEvents", "speedEvents"};
    // Five lists of 60 events make 300 events for each judge line.
    for (int l = 0; l < 5; ++l) {
      out += fmt::format("{}\"{}\":[", l ? "," : "", lists[l]);
      for (int e = 0; e < 60; ++e) {
        if (e) out += ',';
        event(out, r);
      }
      out += ']';
    }
    // This is appended as it stands, not formatted, so a single brace is a brace. It closes the
    // layer object opened above and adds a null second layer.
    out += R"(},null],"father":-1,"isCover":1,"notes":[)";
    // The count must agree with the numOfNotes written after the loop.
    for (int n = 0; n < 150; ++n) {
      if (n) out += ',';
      note(out, r);
    }
    out += R"(],"numOfNotes":150,"posControl":[{"easing":1,"pos":1.0,"x":0.0}],"zOrder":0})";
  }
  out += "]}";
  return out;
}

// Built on the first call and then shared, so both chart benchmarks parse identical bytes. 20u <<
// 20 is 20971520 bytes.
const std::string& chart() {
  static const std::string text = make_chart(20u << 20);
  return text;
}

void TypedRead(benchmark::State& state) {
  // Fetched before the timed loop, which keeps the generating out of the measurement.
  const std::string& text = chart();
  for (auto _ : state) {
    auto c = support::json::read<chart_test::Chart>(text);
    if (!c) {
      // After SkipWithError the loop has to be left by hand, hence the break.
      state.SkipWithError(c.error().message().c_str());
      break;
    }
    // Uses the result, so the optimiser cannot discard the read. The records are destroyed at the
    // end of the iteration, inside the measured time.
    benchmark::DoNotOptimize(c->lines.size());
  }
  // The total over all iterations, from which the library works out bytes per second.
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(TypedRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void SimdjsonDom(benchmark::State& state) { simdjson_dom_parse(state, chart()); }
BENCHMARK(SimdjsonDom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A list answer of the online service: records of names, links, times, figures and tags.
std::string make_answer(std::size_t target) {
  Rng r;
  std::string out = "{\"count\":0,\"results\":[";
  // The size is tested between records, so the last record is whole and the text may pass the
  // target a little.
  for (int i = 0; out.size() < target; ++i) {
    if (i > 0) out += ',';
    out += fmt::format(
        "{{\"id\":{},\"name\":\"Song number {}\",\"level\":\"IN Lv.{}\",\"difficulty\":{:.1f},"
        "\"charter\":\"charter-{}\",\"composer\":\"Composer {}\",\"illustrator\":\"artist {}\","
        "\"file\":\"https://files.example.org/chart/{:08x}.zip\","
        "\"illustration\":\"https://files.example.org/illu/{:08x}.png\",\"ranked\":{},\"stable\":{},"
        "\"rating\":{:.4f},\"ratingCount\":{},\"uploader\":{},\"tags\":[\"tag{}\",\"tag{}\"],"
        "\"created\":\"2024-0{}-1{}T12:34:56.789Z\",\"updated\":null}}",
        i, r.range(0, 99999), r.range(1, 16), r.real(1, 16), r.range(0, 999), r.range(0, 999),
        r.range(0, 999), r.next(), r.next(), r.range(0, 1) ? "true" : "false",
        r.range(0, 1) ? "true" : "false", r.real(0, 5), r.range(0, 5000), r.range(1, 200000), r.range(0, 50),
        r.range(0, 50), r.range(1, 9), r.range(0, 9));
  }
  out += "]}";
  return out;
}

void GenericValueAnswer(benchmark::State& state) {
  // Static, because the library may call this function several times, for its trial runs and for
  // the repetitions below.
  static const std::string text = make_answer(20u << 20);
  for (auto _ : state) {
    auto v = support::json::read_value(text);
    if (!v) {
      state.SkipWithError(v.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(v->find("results"));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
// Runs seven times and reports the aggregates, such as mean and deviation, instead of the single
// runs.
BENCHMARK(GenericValueAnswer)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
