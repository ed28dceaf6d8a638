// Reading (not freeing) generated charts of about 10 MB in each of the PEC, official and binary formats,
// next to simdjson's DOM parse of the same official-format text, and the marking of
// simultaneous notes over 200,000 notes. The readers use several threads on charts this
// large, so every figure is wall-clock time.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "chart/core/line.h"
#include "chart/parse/bin/binary.h"
#include "chart/parse/kvl/kvl.h"
#include "chart/parse/pec/pec.h"
#include "parse/process_lines.h"
#include "chart/testing/vbk_bytes.h"
#include "support/testing/simdjson_dom.h"

namespace {

constexpr std::size_t TARGET = 10u << 20;

struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return std::uint32_t(s >> 11);
  }
  int range(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); }
};

// Lines of 2,000 commands each: moves, turns, fades and speed changes, and a quarter of
// notes.
const std::string& pec_text() {
  static const std::string text = [] {
    Rng r;
    std::string t = "250\nbp 0 150\n";
    for (int line = 0; t.size() < TARGET; ++line) {
      int beat = 0;
      t += fmt::format("cv {} 0 7.0\ncp {} 0 1024 700\ncd {} 0 0\nca {} 0 255\n", line, line, line, line);
      for (int i = 0; i < 2000; ++i) {
        // Events of one kind follow each other without overlapping, as an editor writes them.
        beat += r.range(1, 2);
        switch (r.range(0, 11)) {
          case 0:
          case 1:
            t += fmt::format("cm {} {} {}.5 {} {} {}\n", line, beat, beat, r.range(0, 2048), r.range(0, 1400),
                             r.range(0, 29));
            break;
          case 2:
          case 3:
            t += fmt::format("cr {} {} {}.25 {} {}\n", line, beat, beat, r.range(-360, 360), r.range(0, 29));
            break;
          case 4:
          case 5:
            t += fmt::format("cf {} {} {}.5 {}\n", line, beat, beat, r.range(0, 255));
            break;
          case 6:
          case 7:
          case 8:
            t += fmt::format("cv {} {}.5 {}.25\n", line, beat, r.range(1, 12));
            break;
          case 9:
            t += fmt::format("n2 {} {} {}.5 {} {} 0\n", line, beat, beat + 1, r.range(-1024, 1024),
                             r.range(1, 2));
            break;
          default:
            t += fmt::format("n{} {} {}.{} {} {} 0 # 1.{} & 1.{}\n", "134"[r.range(0, 2)], line, beat,
                             r.range(0, 99), r.range(-1024, 1024), r.range(1, 2), r.range(0, 9),
                             r.range(1, 9));
        }
      }
    }
    return t;
  }();
  return text;
}

// Lines with event lists and notes written as objects, as the official editor saves them.
const std::string& kvl_text() {
  static const std::string text = [] {
    Rng r;
    std::string t = R"({"formatVersion":3,"offset":-0.125,"judgeLineList":[)";
    auto events = [&](std::string& out, int n, bool pair) {
      out += "[";
      int time = 0;
      for (int i = 0; i < n; ++i) {
        const int next = time + r.range(1, 64);
        out += fmt::format(R"({}{{"startTime":{},"endTime":{},"start":{}.{},"end":{}.{})", i ? "," : "", time,
                           next, r.range(0, 1), r.range(0, 999), r.range(0, 1), r.range(0, 999));
        if (pair) out += fmt::format(R"(,"start2":0.{},"end2":0.{})", r.range(0, 999), r.range(0, 999));
        out += "}";
        time = next;
      }
      out += "]";
    };
    for (int line = 0; t.size() < TARGET; ++line) {
      t += fmt::format(R"({}{{"bpm":{},"judgeLineDisappearEvents":)", line ? "," : "", r.range(100, 200));
      events(t, 1000, false);
      t += R"(,"judgeLineRotateEvents":)";
      events(t, 1000, false);
      t += R"(,"judgeLineMoveEvents":)";
      events(t, 1000, true);
      t += R"(,"speedEvents":[)";
      for (int i = 0, time = 0; i < 500; ++i) {
        const int next = time + r.range(1, 64);
        t += fmt::format(R"({}{{"startTime":{},"endTime":{},"value":{}.{}}})", i ? "," : "", time, next,
                         r.range(0, 3), r.range(0, 99));
        time = next;
      }
      for (const char* side : {R"(],"notesAbove":[)", R"(],"notesBelow":[)"}) {
        t += side;
        for (int i = 0; i < 150; ++i) {
          t += fmt::format(
              R"({}{{"type":{},"time":{},"positionX":{}.{},"holdTime":{},"speed":1.{},"floorPosition":{}.{}}})",
              i ? "," : "", r.range(1, 4), r.range(0, 20000), r.range(-9, 9), r.range(0, 999), r.range(0, 64),
              r.range(0, 9), r.range(0, 900), r.range(0, 99));
        }
      }
      t += "]}";
    }
    t += "]}";
    return t;
  }();
  return text;
}

// Lines whose six transform anims carry 1,500 keyframes each, with a floor position and 40
// plain notes: keyframe records make up most of the file, as in converted charts.
const std::string& vbk_bytes() {
  static const std::string bytes = [] {
    Rng r;
    chart::testing::VbkBytes b;
    b.f32(0.25f);
    std::string lines;
    std::uint64_t count = 0;
    for (; lines.size() < TARGET; ++count) {
      chart::testing::VbkBytes l;
      for (int a = 0; a < 6; ++a) {
        l.byte(2).uleb(1500);
        for (int k = 0; k < 1500; ++k) {
          l.uleb(r.range(0, 300)).f32(float(r.range(-100, 100)) / 7.0f).byte(std::uint8_t(r.range(0, 32)));
        }
        l.byte(0);
      }
      l.byte(0);
      l.byte(2).uleb(500);
      for (int k = 0; k < 500; ++k) l.uleb(r.range(1, 500)).f32(float(k)).byte(2);
      l.byte(0);
      l.uleb(40);
      for (int n = 0; n < 40; ++n) l.note(std::uint8_t("\0\2\3"[r.range(0, 2)]), r.range(0, 2000), float(n));
      l.line_tail();
      lines += l.bytes;
    }
    b.uleb(count);
    b.bytes += lines;
    b.settings(true, false, true, 0.5f);
    return b.bytes;
  }();
  return bytes;
}

void PecRead(benchmark::State& state) {
  const std::string& text = pec_text();
  for (auto _ : state) {
    auto chart = chart::parse::read_pec_chart(text);
    if (!chart) {
      state.SkipWithError(chart.error().one_line().c_str());
      break;
    }
    benchmark::DoNotOptimize(chart->lines.data());
    // Freeing the chart is not part of reading it.
    state.PauseTiming();
    chart = support::fail("");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(PecRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The text phase alone: tokens, numbers and beats into raw events and notes.
void PecTextPhase(benchmark::State& state) {
  const std::string& text = pec_text();
  for (auto _ : state) {
    auto pec = chart::parse::read_pec_text(text);
    if (!pec) {
      state.SkipWithError(pec.error().one_line().c_str());
      break;
    }
    benchmark::DoNotOptimize(pec->lines.data());
    state.PauseTiming();
    pec = support::fail("");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(PecTextPhase)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void KvlRead(benchmark::State& state) {
  const std::string& text = kvl_text();
  for (auto _ : state) {
    auto chart = chart::parse::read_kvl_chart_lines(text);
    if (!chart) {
      state.SkipWithError(chart.error().one_line().c_str());
      break;
    }
    benchmark::DoNotOptimize(chart->lines.data());
    // Freeing the chart is not part of reading it.
    state.PauseTiming();
    chart = support::fail("");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(KvlRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The strict reader alone: the text into the format's records, without the conversion.
void KvlRecordPhase(benchmark::State& state) {
  const std::string& text = kvl_text();
  for (auto _ : state) {
    auto chart = chart::parse::kvl::read_kvl_chart(text);
    if (!chart) {
      state.SkipWithError(chart.error().one_line().c_str());
      break;
    }
    benchmark::DoNotOptimize(chart->judge_lines.data());
    state.PauseTiming();
    chart = support::fail("");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(KvlRecordPhase)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void KvlSimdjsonDom(benchmark::State& state) { simdjson_dom_parse(state, kvl_text()); }
BENCHMARK(KvlSimdjsonDom)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void VbkRead(benchmark::State& state) {
  const std::string& bytes = vbk_bytes();
  for (auto _ : state) {
    chart::parse::BinaryReader reader(bytes);
    auto chart = chart::parse::read_binary_lines(reader);
    if (!chart) {
      state.SkipWithError(chart.error().one_line().c_str());
      break;
    }
    benchmark::DoNotOptimize(chart->lines.data());
    // Freeing the chart is not part of reading it.
    state.PauseTiming();
    chart = support::fail("");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(VbkRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// 200,000 notes on 40 lines, on a grid of 1/32 s, so that many times are shared.
void ProcessLines(benchmark::State& state) {
  Rng r;
  std::vector<chart::core::JudgeLine> lines(40);
  for (int i = 0; i < 200000; ++i) {
    chart::core::Note n;
    n.time = r.range(0, 600 * 32) / 32.0;
    lines[std::size_t(r.range(0, 39))].notes.push_back(std::move(n));
  }
  for (auto _ : state) {
    chart::parse::process_lines(lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(ProcessLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
