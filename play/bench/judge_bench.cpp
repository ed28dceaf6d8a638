// The judge's per-frame update with ten pointers down, on charts of 2,000 and 20,000 notes
// of the same density: the work must follow the notes near the current time, not the
// chart's length.
#include <benchmark/benchmark.h>

#include <vector>

#include "chart/core/chart.h"
#include "play/judge/judge.h"

using namespace engine;
using namespace chart;
using namespace chart::core;

namespace {

constexpr float kW = 1600, kH = 900;
constexpr int kLines = 4;
constexpr double kNotesPerSecond = 10;

struct View final : play::judge::PlayView {
  engine::config::Config cfg;
  double t = 0;
  const engine::config::Config& config() const override { return cfg; }
  double time() const override { return t; }
  float aspect_ratio() const override { return kW / kH; }
  bool uniform_note_scale() const override { return false; }
  void play_hit_sound(const HitSound&) override {}
  void hit_effect(const Matrix&, float, framework::Color) override {}
  framework::Color pack_hit_color(play::judge::Judgement) const override { return framework::WHITE; }
};

// Taps, drags, flicks and short holds in turn, spread over four lines, all at x = 0.
ChartModel chart_of(int notes) {
  std::vector<JudgeLine> lines(kLines);
  for (int i = 0; i < notes; ++i) {
    Note n;
    n.time = i / kNotesPerSecond;
    n.height = n.time;
    switch (i % 4) {
      case 0:
        n.kind = NoteKind::click();
        break;
      case 1:
        n.kind = NoteKind::drag();
        break;
      case 2:
        n.kind = NoteKind::flick();
        break;
      default:
        n.kind = NoteKind::hold(n.time + 0.3, n.time + 0.3);
    }
    lines[static_cast<std::size_t>(i % kLines)].notes.push_back(n);
  }
  return ChartModel(0.0f, std::move(lines), BpmList(), ChartSettings{}, ChartExtra(), HitSoundMap());
}

void BM_JudgeUpdate(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  ChartModel chart = chart_of(notes);
  play::judge::Judge judge = play::judge::Judge::without_poller(chart);
  View view;
  // Halfway through the chart; what lies before is already decided.
  view.t = notes / kNotesPerSecond / 2 + 0.05;
  judge.fast_forward(chart, view.t - 0.3);
  play::judge::JudgeInput in;
  in.now = 100;
  in.viewport = {0, 0, static_cast<int>(kW), static_cast<int>(kH)};
  in.screen_width = kW;
  in.screen_height = kH;
  // Ten fingers down away from the notes' column: every start is searched, none hits.
  for (std::uint64_t id = 0; id < 10; ++id) {
    const float x = kW / 2 + (0.4f + 0.05f * static_cast<float>(id)) * kW / 2;
    in.touches.push_back({id, framework::TouchPhase::Started, {x, kH / 2}, 100 - 0.004});
    in.frame_touches.push_back({id, framework::TouchPhase::Moved, {x, kH / 2}, 100 - 0.004});
  }
  std::vector<BadNote> bad;
  judge.update(view, chart, bad, in);  // settles the misses behind the current time
  for (auto _ : state) {
    judge.update(view, chart, bad, in);
    benchmark::DoNotOptimize(judge.counts);
  }
}
BENCHMARK(BM_JudgeUpdate)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
