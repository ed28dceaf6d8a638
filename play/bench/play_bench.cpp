// The play screen's frame and its construction's polls: one autoplay frame (update and
// render) of a 2,000-note chart, and the longest single poll while a 5 MB chart loads. The
// GL calls go to the recording table, emptied every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "chart/parse/load.h"
#include "chart/parse/pec/pec.h"
#include "play/scene/game.h"
#include "engine/testing/headless.h"
#include "engine/testing/memory_fs.h"
#include "chart/testing/resource.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "support/runtime.h"
#include "window/testing/recording_gl.h"
#include "ui/testing/fonts.h"

namespace {

using engine::testing::MemoryFs;

// `notes` taps spread over four lines, ten a second from 1 s.
std::string pec_chart(int notes) {
  // At 600 beats a minute a beat lasts 0.1 s, so note i at beat 10 + i falls at 1 + i / 10 s; with
  // 2,000 notes the last is at beat 2009, or 200.9 s.
  std::string text = "0\nbp 0 600\n";
  for (int l = 0; l < 4; ++l)
    text += "cp " + std::to_string(l) + " 0 " + std::to_string(300 + l * 400) + " 700\nca " +
            std::to_string(l) + " 0 255\n";
  // 37 shares no factor with 900, so x runs through 900 different values from -450 to 449 before
  // repeating: i = 25 gives 925 % 900 - 450 = -425.
  for (int i = 0; i < notes; ++i)
    text += "n1 " + std::to_string(i % 4) + " " + std::to_string(10 + i) + " " +
            std::to_string((i * 37) % 900 - 450) + " 1 0\n";
  return text;
}

void run_frames(benchmark::State& state);

// The headless context must exist before run_frames asks for the active GL table, and it outlives
// the scene and painter, which are locals of run_frames.
void BM_AutoplayFrame2000(benchmark::State& state) {
  engine::testing::HeadlessContext headless;
  run_frames(state);
}

void run_frames(benchmark::State& state) {
  window::testing::RecordingGl& gl = window::testing::RecordingGl::active();
  auto painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
  double now = 100.0;
  // The clock reads `now` by reference, so the scene advances by exactly what the loop adds,
  // however long a frame really takes.
  engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });

  engine::config::Config config;
  config.mods.insert(engine::config::Mods::AUTOPLAY);
  auto chart = support::must(chart::parse::parse_pec(pec_chart(2000), {}), "chart");
  auto res = chart::testing::test_resource(config);
  res.track_length = 210.0;
  auto music = support::must(res.create_music(), "music");
  // The judge reads the chart, so it has to be built before the chart is moved into the scene on
  // the next line.
  auto judge = play::judge::Judge::without_poller(chart);
  play::scene::GameScene scene(std::move(chart), std::move(res), std::move(music), std::move(judge));
  scene.exercise_end = 210.0;
  if (!scene.enter(clock, std::nullopt)) std::abort();

  for (auto _ : state) {
    now += 1.0 / 60.0;
    // Starts over after 200 s of play, about 12,000 frames, short of the 210 s track length.
    // Entering the scene again is kept out of the timing.
    if (now > 100.0 + 200.0) {
      state.PauseTiming();
      now = 100.0;
      if (!scene.enter(clock, std::nullopt)) std::abort();
      state.ResumeTiming();
    }
    if (!scene.update(clock)) std::abort();
    ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
    if (!scene.render(clock, ui)) std::abort();
    // Flushed inside the timed part, so that the cost of handing over batched drawing counts
    // towards the frame.
    framework::get_internal_gl().flush();
    gl.clear();
  }
}
BENCHMARK(BM_AutoplayFrame2000)->Unit(benchmark::kMicrosecond);

// The wall time of the slowest poll of one load; the reported time is that poll's.
void BM_LongestPoll5MB(benchmark::State& state) {
  engine::testing::HeadlessContext headless;
  MemoryFs fs;
  std::string text = pec_chart(1);
  // The shift binds before the comparison: the limit is 5 × 2^20 = 5,242,880 bytes. Beats wrap
  // after 20,000 notes, and as 20,000 is a multiple of 4, note i + 20,000 repeats note i on the
  // same line.
  for (int i = 0; text.size() < 5u << 20; ++i)
    text += "n1 " + std::to_string(i % 4) + " " + std::to_string(10 + i % 20000) + " 0 1 0\n";
  fs.put("chart.pec", engine::fs::Bytes(text.begin(), text.end()));
  chart::ChartInfo info;
  info.chart = "chart.pec";

  for (auto _ : state) {
    auto task = chart::parse::load_chart(fs, info);
    double longest = 0;
    for (;;) {
      // The clock is read afresh around each poll, so the sleep below, which leaves time for work
      // on other threads, is not measured.
      const auto start = std::chrono::steady_clock::now();
      const bool done = task.poll();
      longest =
          std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (done) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!task.take_result()) std::abort();
    state.SetIterationTime(longest);
    headless.gl.clear();
  }
}
// Manual time makes the library report the value given to SetIterationTime. The count is fixed
// because that value covers one poll and says little about how long a whole load takes.
BENCHMARK(BM_LongestPoll5MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
