// Cost of one frame of ChartModel::update on a chart of 40 lines with 20,000 notes, beside
// a plain loop that only moves the same notes' animations to the frame's time.
#include <benchmark/benchmark.h>

#include <vector>

#include "chart/core/chart.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"

using namespace chart::core;

namespace {

constexpr int LINES = 40;
constexpr int NOTES_PER_LINE = 500;
constexpr double LENGTH = 120.0;

AnimFloat keyframes(double step, float scale, int salt) {
  std::vector<Keyframe<float>> k;
  for (double t = 0; t <= LENGTH; t += step) {
    k.emplace_back(t, scale * static_cast<float>((static_cast<int>(t) * 7 + salt) % 11), Easing::Linear);
  }
  return AnimFloat(std::move(k));
}

// Lines move and turn every second, every fourth line starts a chain of three children.
// With `moving_notes`, every note slides along its line until the chart ends, so none ever
// leaves the update list (the worst case); otherwise notes have no animations of their own.
ChartModel make_chart(bool moving_notes) {
  std::vector<JudgeLine> lines;
  for (int l = 0; l < LINES; ++l) {
    JudgeLine line;
    line.object.rotation = keyframes(1.0, 10.0f, l);
    line.object.translation_x = keyframes(1.0, 0.05f, l + 3);
    line.object.translation_y = keyframes(1.0, 0.05f, l + 5);
    line.height = keyframes(0.5, 1.0f, l);
    if (l % 4 != 0) {
      line.parent = static_cast<std::uint32_t>(l - 1);
      line.rotate_with_parent = l % 2 == 0;
    }
    for (int i = 0; i < NOTES_PER_LINE; ++i) {
      Note n;
      n.time = LENGTH * i / NOTES_PER_LINE;
      n.height = n.time;
      n.above = i % 3 != 0;
      n.kind = i % 50 == 0 ? NoteKind::hold(n.time + 0.5, n.time + 0.5) : NoteKind::click();
      if (moving_notes) n.object.translation_x = keyframes(LENGTH / 4, 0.1f, i);
      line.notes.push_back(std::move(n));
    }
    line.cache = JudgeLineCache::create(line.notes);
    lines.push_back(std::move(line));
  }
  return ChartModel(0.0f, std::move(lines), BpmList({{0.0, 120.0}}), ChartSettings{}, ChartExtra(),
                    HitSoundMap());
}

double advance(double t) {
  t += 1.0 / 60.0;
  return t > LENGTH ? 0.0 : t;
}

void BM_ChartUpdate(benchmark::State& state) {
  ChartModel chart = make_chart(state.range(0) != 0);
  Resource res = chart::testing::test_resource();
  res.aspect_ratio = 16.0f / 9.0f;
  double t = 0.0;
  for (auto _ : state) {
    t = advance(t);
    res.time = t;
    chart.update(res);
    benchmark::ClobberMemory();
  }
  std::size_t live = 0;
  for (const JudgeLine& l : chart.lines) live += l.cache.live_notes.size();
  state.counters["live_notes"] = static_cast<double>(live);
}
BENCHMARK(BM_ChartUpdate)->Arg(1)->Arg(0)->ArgName("moving_notes");

// The floor: only the notes' animations, every note every frame.
void BM_PlainNoteLoop(benchmark::State& state) {
  ChartModel chart = make_chart(true);
  double t = 0.0;
  for (auto _ : state) {
    t = advance(t);
    for (JudgeLine& l : chart.lines) {
      for (Note& n : l.notes) n.object.set_time(t);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainNoteLoop);

}  // namespace
BENCHMARK_MAIN();
