// A generated RPE chart of about 10 MB (40 lines, 20,000 notes, every kind of event, bezier
// curves among the easings): the read into records alone, next to simdjson's DOM parse of
// the same text, and the read with the whole conversion into a chart model.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "chart/parse/rpe/convert.h"
#include "chart/testing/resource.h"
#include "engine/testing/memory_fs.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/testing/simdjson_dom.h"

namespace {

struct Rng {
  // The state must not start at zero: shifts and xors of zero give zero for ever. A fixed start
  // repeats the same sequence in each run.
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return std::uint32_t(s >> 11);
  }
  // Both ends are included: range(1, 3) adds a remainder of 0 to 2 to 1. hi must not be below lo;
  // hi = lo - 1 would divide by zero.
  int range(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); }
  // The fraction stops at 0.999999, so hi itself is not drawn, though rounding can print it:
  // real(0.5, 2) reaches 1.9999985, written as 2.00 with two decimals.
  double real(double lo, double hi) { return lo + (hi - lo) * (next() % 1000000) / 1e6; }
};

// Beats advance through each list so that its events follow one another.
std::string triple(int beat, int num, int den) { return fmt::format("[{},{},{}]", beat, num, den); }

// Appends one named list without a comma around it, so callers place the commas between lists.
// value is called twice an event, for end and start, and must return finished JSON, since its text
// goes in unquoted.
template <class Value>
void events(std::string& out, Rng& r, const char* key, int count, Value&& value) {
  out += fmt::format("\"{}\":[", key);
  int beat = 0;
  for (int e = 0; e < count; ++e) {
    if (e) out += ',';
    const int len = r.range(1, 3);
    // Editors offer a few curves, so charts repeat them.
    static constexpr float kCurves[6][4] = {{0.25f, 0.1f, 0.25f, 1.0f},    {0.42f, 0.0f, 1.0f, 1.0f},
                                            {0.0f, 0.0f, 0.58f, 1.0f},     {0.42f, 0.0f, 0.58f, 1.0f},
                                            {0.68f, -0.55f, 0.27f, 1.55f}, {0.1f, 0.9f, 0.2f, 1.0f}};
    const bool bezier = r.range(0, 3) == 0;
    // A curve is drawn and written even when the bezier flag is 0; the flag is 1 for about one
    // event in four.
    const auto& c = kCurves[r.range(0, 5)];
    // The start falls up to three quarters into its beat and the end on a whole beat at least one
    // later, so each event has a positive length. With beat 4 and len 2 it runs from 4.75 at the
    // latest to 6, and the next starts between 6 and 6.75.
    out += fmt::format(
        "{{\"bezier\":{},\"bezierPoints\":[{},{},{},{}],\"easingLeft\":0.0,\"easingRight\":1.0,"
        "\"easingType\":{},\"end\":{},\"linkgroup\":0,\"start\":{},\"startTime\":{},\"endTime\":{}}}",
        bezier ? 1 : 0, c[0], c[1], c[2], c[3], r.range(1, 29), value(r), value(r),
        triple(beat, r.range(0, 3), 4), triple(beat + len, 0, 1));
    beat += len;
  }
  out += ']';
}

std::string number(Rng& r) { return fmt::format("{:.3f}", r.real(-900, 900)); }
std::string color(Rng& r) {
  return fmt::format("[{},{},{}]", r.range(0, 255), r.range(0, 255), r.range(0, 255));
}
// The quotes are part of the value, because events() inserts it as it is.
std::string text(Rng& r) { return fmt::format("\"t{}\"", r.range(0, 99)); }

// Each type gets an end time, on the next whole beat and so after the start.
void note(std::string& out, Rng& r, int beat) {
  out += fmt::format(
      "{{\"above\":{},\"alpha\":255,\"endTime\":{},\"isFake\":0,\"positionX\":{:.4f},\"size\":1.0,\"speed\":{"
      ":.2f},"
      "\"startTime\":{},\"type\":{},\"visibleTime\":999999.0,\"yOffset\":0.0}}",
      r.range(0, 1), triple(beat + 1, 0, 1), r.real(-675, 675), r.real(0.5, 2),
      triple(beat, r.range(0, 3), 4), r.range(1, 4));
}

std::string make_chart() {
  Rng r;
  std::string out = R"({"BPMList":[{"bpm":180.0,"startTime":[0,0,1]},{"bpm":90.5,"startTime":[64,0,1]}],)"
                    R"("META":{"RPEVersion":150,"background":"bg.png","charter":"c","composer":"m","id":"1",)"
                    R"("level":"IN Lv.15","name":"bench","offset":-40,"song":"song.ogg"},"judgeLineList":[)";
  // Each line has 2 x 5 lists in its layers and 6 extended ones, 60 events each: 960 events, or
  // 38,400 over 40 lines. The paint lists add 600.
  constexpr int kLines = 40, kNotes = 500, kEvents = 60;
  for (int line = 0; line < kLines; ++line) {
    if (line) out += ',';
    out += fmt::format(
        R"({{"Group":0,"Name":"line {}","Texture":"line.png","father":{},"isCover":1,"zOrder":{},)"
        R"("alphaControl":[{{"alpha":1.0,"easing":1,"x":0.0}},{{"alpha":0.5,"easing":3,"x":400.0}}],)"
        R"("posControl":[{{"easing":1,"pos":1.0,"x":0.0}}],"sizeControl":[{{"easing":1,"size":1.0,"x":0.0}}],)"
        R"("yControl":[{{"easing":1,"y":1.0,"x":0.0}}],"eventLayers":[)",
        line, line % 8 == 0 ? -1 : line - 1, line % 3);
    for (int layer = 0; layer < 2; ++layer) {
      out += layer ? ",{" : "{";
      events(out, r, "alphaEvents", kEvents, [](Rng& g) { return fmt::format("{}", g.range(0, 255)); });
      for (const char* key : {"moveXEvents", "moveYEvents", "rotateEvents", "speedEvents"}) {
        out += ',';
        events(out, r, key, kEvents, number);
      }
      out += '}';
    }
    // A null follows the two real layers, so the reader also meets an empty layer slot.
    out += R"(,null],"extended":{)";
    events(out, r, "colorEvents", kEvents, color);
    out += ',';
    events(out, r, "textEvents", kEvents, text);
    for (const char* key : {"scaleXEvents", "scaleYEvents", "inclineEvents", "gifEvents"}) {
      out += ',';
      events(out, r, key, kEvents, number);
    }
    if (line % 4 == 0) {
      out += ',';
      events(out, r, "paintEvents", kEvents, number);
    }
    out += R"(},"notes":[)";
    for (int n = 0; n < kNotes; ++n) {
      if (n) out += ',';
      // Two notes share each beat, giving beats 0 to 249. Their quarters are drawn separately, so
      // the second of a pair can start before the first.
      note(out, r, n / 2);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

const std::string& chart() {
  // Built on the first call and kept until exit, so callers may hold the reference.
  static const std::string text = make_chart();
  return text;
}

// Lines are drawn lines only, so the conversion loads nothing; textures would be ids.
chart::parse::RpeMedia media() {
  chart::parse::RpeMedia m;
  m.make_texture = [](const framework::Image& image, bool) {
    return chart::testing::fake_texture(1, image.width, image.height);
  };
  m.decode_sound = [](engine::fs::Bytes) -> support::Result<audio::AudioClip> {
    return support::fail("no sounds");
  };
  return m;
}

void RpeRead(benchmark::State& state) {
  const std::string& text = chart();
  for (auto _ : state) {
    // The records are freed at the end of each pass, inside the timed part.
    auto c = chart::parse::read_rpe_chart(text);
    if (!c) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(c.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(c->judge_line_list.size());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
  state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(RpeRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void SimdjsonDom(benchmark::State& state) { simdjson_dom_parse(state, chart()); }
BENCHMARK(SimdjsonDom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void RpeReadAndConvert(benchmark::State& state) {
  support::Runtime runtime;
  // The runtime is entered before any task is made, and being declared first, it outlives them
  // all.
  auto guard = runtime.enter();
  engine::testing::MemoryFs fs;  // an empty folder: the chart names no file
  const std::string& text = chart();
  std::size_t notes = 0;
  for (auto _ : state) {
    auto task = chart::parse::parse_rpe(text, fs, chart::core::ChartExtra(), state.range(0) != 0, media());
    // Polls without sleeping, so no wait interval is added to the measured time. The result is
    // taken only once poll() reports the end.
    while (!task.poll()) {
    }
    auto model = task.take_result();
    if (!model) {
      state.SkipWithError(model.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(model->lines.size());
    // Freeing the model is not part of building it.
    state.PauseTiming();
    // Reset each pass, so the counter shows the notes of one chart and not a sum over passes.
    notes = 0;
    for (const auto& line : model->lines) notes += line.notes.size();
    // Assigning an error destroys the model here, while the clock is stopped; left to the end of
    // the scope, it would be freed after ResumeTiming.
    model = support::fail("freed");
    state.ResumeTiming();
  }
  state.counters["notes"] = double(notes);
}
// 0: the sampled floor position, 1: per event.
BENCHMARK(RpeReadAndConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
