// Loading a built-in chart, as a player starting it does: from LoadingScene::create until
// the game scene is built (the illustration and its blur, the chart, the music, the
// resource pack), for each chart of each built-in song. The GL table records instead of
// drawing and the audio goes to the fake device host, which plays nothing. The blocking
// pool does its part on other cores: pin the run to several cores, not one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/testing/fake_host.h"
#include "engine/fs.h"
#include "engine/testing/memory_fs.h"
#include "engine/time.h"
#include "framework/context.h"
#include "play/scene/loading.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

using namespace engine;
using namespace chart;
using namespace play::scene;
using namespace ui;

namespace {

const char* const SONGS[] = {"welcome", "second", "neon"};
const char* const CHARTS[] = {"ez", "hd", "ex"};

struct Screen {
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display{1280, 720};
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  Screen() {
    framework::reset_global_context_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    framework::set_assets_folder(TARVO_ASSETS_DIR);
    engine::fs::set_assets_folder(TARVO_ASSETS_DIR);
  }
  ~Screen() {
    stage.reset();
    framework::reset_global_context_for_tests();
  }
};

// The game scene's construction, noting when it is done and whether it failed.
PlaySceneTask noting_done(PlaySceneTask build, bool* done, bool* failed) {
  auto built = co_await std::move(build);
  *done = true;
  *failed = !built;
  co_return built;
}

void BM_LoadBuiltInChart(benchmark::State& state, std::string song, std::string chart) {
  Screen screen;
  auto host = std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  ChartInfo info;
  info.name = song;
  info.level = chart;
  info.chart = chart;
  info.music = "music";
  info.illustration = "cover";
  info.tip = "Tip";
  double now = 0;
  TimeManager clock = TimeManager::manual([&] { return now; });
  for (auto _ : state) {
    bool done = false, failed = false;
    GameEnv env;
    env.audio_host = host;
    env.judge_poller = false;
    PlayRequest request;
    request.info = info;
    request.fs = std::make_unique<engine::fs::AssetFileSystem>("res/song/" + song + "/");
    request.env = std::move(env);
    std::unique_ptr<LoadingScene> loading = engine::testing::run_frames(LoadingScene::create(
        std::move(request), [&](PlayRequest r, SharedTexture background, SharedTexture illustration) {
          return noting_done(
              play::scene::game_scene_factory()(std::move(r), std::move(background), std::move(illustration)),
              &done, &failed);
        }));
    support::must(loading->enter(clock, std::nullopt), "enter");
    // Polled as the frames would, without their wait.
    while (!done) {
      support::must(loading->update(clock), "loading");
      if (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (failed) {
      state.SkipWithError("the game scene was not built");
      break;
    }
    state.PauseTiming();
    loading.reset();
    screen.gl.clear();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* song : SONGS)
    for (const char* chart : CHARTS)
      benchmark::RegisterBenchmark((std::string("BM_LoadBuiltInChart/") + song + "/" + chart).c_str(),
                                   BM_LoadBuiltInChart, song, chart)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
